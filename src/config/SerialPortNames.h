#pragma once

#include <QStringList>

// The serial port names the system reports, sorted by text.
QStringList enumeratePorts();

// The items of a port list: the enumerated names or, when there are none, the
// fallback names (COM0..COM49 on Windows, ttyS0..ttyS49 elsewhere), sorted by
// text as a sorted combo box shows them (COM0, COM1, COM10, ...).
QStringList portComboItems(const QStringList &enumerated);

#pragma once

#include "charts/files/CsvTable.h"

#include <QByteArray>

// Everything a read table holds as text, its values as their bits, so two reads
// compare to the bit.
QByteArray tableFingerprint(const CsvTable &table);

#pragma once

#include <QString>

// Lines for the system journal on standard error: each starts with its
// priority as systemd reads it ("<3>" error ... "<6>" information), so that
// journalctl shows the level. A text of several lines gives one journal line
// for each line that is not empty.
enum class JournalLevel { Error = 3, Warning = 4, Notice = 5, Info = 6 };

void writeJournal(JournalLevel level, const QString &text);

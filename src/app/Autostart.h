#pragma once

#include <QString>

#include <optional>

// The entry that starts the program at logon: the Run value "Kestrova" of the
// current user on Windows, the autostart entry Kestrova.desktop elsewhere.
// Failures are silent; callers leave their controls as they are.
namespace Autostart {

// Whether the entry exists; nothing when its place cannot be read.
std::optional<bool> isEnabled();
// Creates or replaces the entry so it starts the given program file.
bool enable(const QString &programPath);
// Removes the entry; an absent entry is not an error.
bool disable();

#ifndef Q_OS_WIN
// The autostart entry's file in the user's configuration folder.
QString entryPath();
// The Exec value that runs exactly this file, quoted and escaped so that no
// character of the path can add arguments or commands.
QString execValue(const QString &programPath);
#endif

} // namespace Autostart

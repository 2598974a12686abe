#pragma once

#include <QString>

#include <optional>

// The fixed folder layout below the base folder. Every folder path ends with
// the platform's separator.
namespace KestrovaPaths {

// Windows: C:\Kestrova\; elsewhere Kestrova/ in the home folder. The
// environment variable KESTROVA_HOME overrides both (tests, portable installs).
QString baseFolder();
QString channelsFolder();
QString confFile();
QString logFolder();

// Channel names are file names in the Channels folder and items of the
// semicolon lists in conf.ini. Returns why a name cannot be used, or an empty
// text when it can.
QString channelNameProblem(const QString &name);
// The channel file of a name; nullopt for a name channelNameProblem refuses.
std::optional<QString> channelFilePath(const QString &name);

} // namespace KestrovaPaths

// kestrova-logger: the channels stored in the base folder, polled and logged
// without windows, for a service; --check lists what the start-up would not load.
#include "tools/kestrova-logger/JournalLine.h"
#include "tools/kestrova-logger/JournalSeam.h"
#include "tools/kestrova-logger/LoggerService.h"

#include "acquisition/polling/PortRegistry.h"
#include "config/BaseFolderLock.h"
#include "config/KestrovaPaths.h"
#include "service/StoredChannelLoader.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

const char *const Usage =
    "Usage: kestrova-logger [--check]\n"
    "Polls and logs the channels stored in the base folder (KESTROVA_HOME, else the default),\n"
    "as the desktop program does, without windows. Messages go to standard error.\n"
    "  --check   read the configuration, print every problem the start-up would find,\n"
    "            one per line, and exit: 0 when there is none, 1 otherwise.\n"
    "Signals: SIGTERM and SIGINT stop and write out every channel; SIGHUP reads the\n"
    "configuration again.\n";

void nameTheProgram()
{
    QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));
    QCoreApplication::setOrganizationName(QStringLiteral("Orvi"));
}

int check()
{
    nameTheProgram();
    PortRegistry registry;
    StoredChannelLoader loader(registry, nullptr, LoadMode::Check);
    loader.loadStoredChannels();
    QTextStream out(stdout);
    for (const QString &problem : loader.problems())
        out << problem << '\n';
    return loader.problems().isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments == QStringList{QStringLiteral("--check")})
        return check();
    if (!arguments.isEmpty()) {
        const bool help = arguments == QStringList{QStringLiteral("--help")};
        std::fputs(Usage, help ? stdout : stderr);
        return help ? 0 : 2;
    }

    // One writer per base folder. Taken while the application name is still the
    // program's file name: the lock file records it, and a holder is recognised
    // as alive by it.
    BaseFolderLock baseFolderLock(KestrovaPaths::baseFolder());
    if (!baseFolderLock.tryAcquire()) {
        writeJournal(JournalLevel::Error, baseFolderLock.refusalText());
        return 1;
    }
    nameTheProgram();
    JournalSeam journal;
    MessageSeam::install(&journal);

    LoggerService service;
    const int exitCode = service.start() ? app.exec() : 1;
    MessageSeam::install(nullptr);
    return exitCode;
}

#include "tools/kestrova-soak/ProcessFigures.h"

#include <QDir>
#include <QFile>

ProcessFigures currentProcessFigures()
{
    ProcessFigures figures;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            const QByteArray value = line.mid(line.indexOf(':') + 1).trimmed();
            if (line.startsWith("VmRSS:"))
                figures.residentKiB = value.split(' ').value(0).toLongLong();
            else if (line.startsWith("Threads:"))
                figures.threads = value.toInt();
        }
    }
    figures.openDescriptors = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
    return figures;
}

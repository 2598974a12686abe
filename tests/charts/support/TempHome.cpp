#include "tests/charts/support/TempHome.h"

#include "config/KestrovaPaths.h"

#include <QDir>
#include <QFile>

TempHome::TempHome() : previous(qgetenv("KESTROVA_HOME"))
{
    qputenv("KESTROVA_HOME", dir.path().toLocal8Bit());
    QDir().mkpath(KestrovaPaths::channelsFolder());
}

TempHome::~TempHome()
{
    qputenv("KESTROVA_HOME", previous);
}

QString TempHome::writeChannelFile(const QString &channelName, const QString &text) const
{
    const QString path = *KestrovaPaths::channelFilePath(channelName);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toLocal8Bit());
    return path;
}

QString TempHome::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(file.readAll());
}

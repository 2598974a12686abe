#include "TTempHome.h"

#include "KestrovaPaths.h"

#include <QDir>
#include <QFile>

TTempHome::TTempHome() : previous(qgetenv("KESTROVA_HOME"))
{
    qputenv("KESTROVA_HOME", dir.path().toLocal8Bit());
    QDir().mkpath(KestrovaPaths::ChannelsFolder());
}

TTempHome::~TTempHome()
{
    qputenv("KESTROVA_HOME", previous);
}

QString TTempHome::WriteChannelFile(const QString &channelName, const QString &text) const
{
    const QString path = *KestrovaPaths::ChannelFilePath(channelName);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toLocal8Bit());
    return path;
}

QString TTempHome::ReadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(file.readAll());
}

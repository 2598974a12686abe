#include "config/PublishSettings.h"

#include "config/KestrovaPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>

#include <filesystem>

namespace {

constexpr auto OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QSettings optionsStore()
{
    return QSettings(QStringLiteral("Orvi"), QStringLiteral("Kestrova"));
}

QString hostName()
{
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? QStringLiteral("localhost") : name;
}

void readInt(const QSettings &store, const QString &key, int low, int high, int &target)
{
    bool isNumber = false;
    const int value = store.value(key).toInt(&isNumber);
    if (isNumber && value >= low && value <= high)
        target = value;
}

void readFlag(const QSettings &store, const QString &key, bool &target)
{
    bool isNumber = false;
    const int value = store.value(key).toInt(&isNumber);
    if (isNumber)
        target = value != 0;
}

void readText(const QSettings &store, const QString &key, QString &target)
{
    if (store.contains(key))
        target = store.value(key).toString();
}

} // namespace

QString PublishSettings::defaultClientId()
{
    return QStringLiteral("kestrova-") + hostName();
}

QString PublishSettings::defaultTopicPrefix()
{
    return QStringLiteral("kestrova/") + hostName();
}

PublishSettings readPublishSettings()
{
    PublishSettings settings;
    QSettings store = optionsStore();
    store.beginGroup(PublishKey::Group);
    readFlag(store, PublishKey::Enabled, settings.enabled);
    readText(store, PublishKey::Host, settings.host);
    readInt(store, PublishKey::Port, 1, 65535, settings.port);
    readText(store, PublishKey::ClientId, settings.clientId);
    readText(store, PublishKey::TopicPrefix, settings.topicPrefix);
    readInt(store, PublishKey::QoS, 0, 1, settings.qos);
    readFlag(store, PublishKey::Tls, settings.tls);
    readText(store, PublishKey::CaFile, settings.caFile);
    readText(store, PublishKey::CertFile, settings.certFile);
    readText(store, PublishKey::KeyFile, settings.keyFile);
    readText(store, PublishKey::User, settings.user);
    readInt(store, PublishKey::QueueLimitMB, 1, PublishSettings::MaxQueueLimitMB, settings.queueLimitMB);
    store.endGroup();
    settings.password = readPublishPassword();
    return settings;
}

bool writePublishSettings(const PublishSettings &settings)
{
    QSettings store = optionsStore();
    store.beginGroup(PublishKey::Group);
    store.setValue(PublishKey::Enabled, settings.enabled ? 1 : 0);
    store.setValue(PublishKey::Host, settings.host);
    store.setValue(PublishKey::Port, settings.port);
    store.setValue(PublishKey::ClientId, settings.clientId);
    store.setValue(PublishKey::TopicPrefix, settings.topicPrefix);
    store.setValue(PublishKey::QoS, settings.qos);
    store.setValue(PublishKey::Tls, settings.tls ? 1 : 0);
    store.setValue(PublishKey::CaFile, settings.caFile);
    store.setValue(PublishKey::CertFile, settings.certFile);
    store.setValue(PublishKey::KeyFile, settings.keyFile);
    store.setValue(PublishKey::User, settings.user);
    store.setValue(PublishKey::QueueLimitMB, settings.queueLimitMB);
    store.endGroup();
    store.sync();
    const bool stored = store.status() == QSettings::NoError;
    return writePublishPassword(settings.password) && stored;
}

QString publishPasswordFile()
{
    QString folder;
#ifdef Q_OS_WIN
    // The options live in the registry there; the file goes to the user's own settings folder.
    folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
#else
    folder = QFileInfo(optionsStore().fileName()).absolutePath();
#endif
    return QDir(folder).filePath(QStringLiteral("publish-password"));
}

QString readPublishPassword()
{
    QFile file(publishPasswordFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

bool writePublishPassword(const QString &password)
{
    const QString path = publishPasswordFile();
    if (password.isEmpty())
        return !QFile::exists(path) || QFile::remove(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;

    // The new file is made with the owner's rights alone before anything is
    // written into it, then moved over the old one.
    const QString fresh = path + QStringLiteral(".new");
    QFile::remove(fresh);
    QFile file(fresh);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly))
        return false;
    const QByteArray bytes = password.toUtf8();
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    std::error_code error;
    if (written)
        std::filesystem::rename(QFile::encodeName(fresh).toStdString(), QFile::encodeName(path).toStdString(), error);
    if (!written || error) {
        QFile::remove(fresh);
        return false;
    }
    return QFile::setPermissions(path, OwnerOnly);
}

QString publishQueueFolder()
{
    return KestrovaPaths::baseFolder() + QStringLiteral("Publish") + QDir::separator();
}

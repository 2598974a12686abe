#include "config/PublishSettings.h"

#include "config/FlagText.h"
#include "config/KestrovaPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QVariant>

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

void noteUnusable(PublishSettings &settings, const QString &key, const QVariant &value, const QString &expected)
{
    settings.unreadable.append(QStringLiteral("%1/%2=\"%3\" cannot be used: %4 is expected.")
                                   .arg(PublishKey::Group, key, value.toString(), expected));
}

void readInt(const QSettings &store, const QString &key, int low, int high, int &target, PublishSettings &settings)
{
    if (!store.contains(key))
        return;
    const QVariant stored = store.value(key);
    bool isNumber = false;
    const int value = stored.toString().trimmed().toInt(&isNumber);
    if (isNumber && value >= low && value <= high)
        target = value;
    else
        noteUnusable(settings, key, stored, QStringLiteral("a number from %1 to %2").arg(low).arg(high));
}

void readFlag(const QSettings &store, const QString &key, bool &target, PublishSettings &settings)
{
    if (!store.contains(key))
        return;
    const QVariant stored = store.value(key);
    if (const std::optional<bool> flag = flagFromText(stored.toString()))
        target = *flag;
    else
        noteUnusable(settings, key, stored, QStringLiteral("1 or 0 (true or false)"));
}

void readText(const QSettings &store, const QString &key, QString &target)
{
    if (store.contains(key))
        target = store.value(key).toString();
}

// The password file: kept to its owner, as writePublishPassword makes it.
void readPassword(PublishSettings &settings)
{
    const QString path = publishPasswordFile();
    if (!QFile::exists(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        settings.unreadable.append(QStringLiteral("The password file \"%1\" cannot be read (%2).")
                                       .arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    file.close();
    settings.password = readPublishPassword();
#ifndef Q_OS_WIN
    constexpr auto Others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther;
    if (file.permissions() & Others)
        settings.cautions.append(QStringLiteral("The password file \"%1\" can be read by other users: "
                                                "store the password again (Options, OK) or make the file the user's alone.")
                                     .arg(QDir::toNativeSeparators(path)));
#endif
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
    readFlag(store, PublishKey::Enabled, settings.enabled, settings);
    readText(store, PublishKey::Host, settings.host);
    readInt(store, PublishKey::Port, 1, 65535, settings.port, settings);
    readText(store, PublishKey::ClientId, settings.clientId);
    readText(store, PublishKey::TopicPrefix, settings.topicPrefix);
    readInt(store, PublishKey::QoS, 0, PublishSettings::MaxQoS, settings.qos, settings);
    readFlag(store, PublishKey::Tls, settings.tls, settings);
    readText(store, PublishKey::CaFile, settings.caFile);
    readText(store, PublishKey::CertFile, settings.certFile);
    readText(store, PublishKey::KeyFile, settings.keyFile);
    readText(store, PublishKey::User, settings.user);
    readInt(store, PublishKey::QueueLimitMB, 1, PublishSettings::MaxQueueLimitMB, settings.queueLimitMB, settings);
    store.endGroup();
    readPassword(settings);
    return settings;
}

QString publishSettingsProblem(const PublishSettings &settings)
{
    if (!settings.unreadable.isEmpty())
        return settings.unreadable.first();
    if (settings.host.trimmed().isEmpty())
        return QStringLiteral("No broker is set: enter the host name or address of the MQTT broker.");
    if (settings.port < 1 || settings.port > 65535)
        return QStringLiteral("Port %1 is no TCP port: enter a number from 1 to 65535.").arg(settings.port);
    if (settings.qos < 0 || settings.qos > PublishSettings::MaxQoS)
        return QStringLiteral("QoS %1 is no MQTT QoS: choose 0, 1 or 2.").arg(settings.qos);
    if (settings.topicPrefix.trimmed().isEmpty())
        return QStringLiteral("No topic prefix is set: enter one, for example kestrova/line1.");
    if (settings.topicPrefix.contains(QLatin1Char('+')) || settings.topicPrefix.contains(QLatin1Char('#')))
        return QStringLiteral("A topic prefix cannot hold \"+\" or \"#\".");
    if (settings.tls && settings.certFile.isEmpty() != settings.keyFile.isEmpty())
        return QStringLiteral("A client certificate needs its key file, and a key file its certificate.");
    return {};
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
    QByteArray bytes = file.readAll();
    if (bytes.endsWith("\r\n"))
        bytes.chop(2);
    else if (bytes.endsWith('\n'))
        bytes.chop(1);
    return QString::fromUtf8(bytes);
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

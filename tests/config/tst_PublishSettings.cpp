#include "config/PublishSettings.h"

#include "tests/support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

class TestPublishSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void defaultsWhenNothingIsStored();
    void everyOptionIsStoredUnderItsKey();
    void passwordLivesInAFileOnlyTheUserReads();
    void unusableStoredValuesKeepTheirDefaultsAndAreNamed_data();
    void unusableStoredValuesKeepTheirDefaultsAndAreNamed();
    void flagsAreReadInEitherForm_data();
    void flagsAreReadInEitherForm();
    void oneLineEndOfAScriptedPasswordIsLeftOff_data();
    void oneLineEndOfAScriptedPasswordIsLeftOff();
    void aPasswordFileOthersCanReadIsUsedWithACaution();
    void aPasswordFileThatCannotBeReadIsNamed();

private:
    // The options store's folder is fixed at its first use: one for the whole run.
    QTemporaryDir home;
};

void TestPublishSettings::initTestCase()
{
    QVERIFY(home.isValid());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    qputenv("KESTROVA_HOME", home.filePath("base").toLocal8Bit());
}

void TestPublishSettings::init()
{
    QSettings("Orvi", "Kestrova").clear();
    QFile::remove(publishPasswordFile());
    QDir(home.filePath("base")).removeRecursively();
}

void TestPublishSettings::cleanupTestCase()
{
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("KESTROVA_HOME");
}

void TestPublishSettings::defaultsWhenNothingIsStored()
{
    const PublishSettings settings = readPublishSettings();
    QVERIFY(!settings.enabled);
    QCOMPARE(settings.port, 1883);
    QCOMPARE(settings.qos, 1);
    QCOMPARE(settings.clientId, "kestrova-" + QSysInfo::machineHostName());
    QCOMPARE(settings.topicPrefix, "kestrova/" + QSysInfo::machineHostName());
    QCOMPARE(settings.queueLimitMB, 100);
    QVERIFY(settings.password.isEmpty());
    QVERIFY(publishQueueFolder().startsWith(QDir::toNativeSeparators(home.filePath("base"))));
}

void TestPublishSettings::everyOptionIsStoredUnderItsKey()
{
    PublishSettings settings;
    settings.enabled = true;
    settings.host = "broker.plant";
    settings.port = 8883;
    settings.clientId = "logger-7";
    settings.topicPrefix = "site/line7";
    settings.qos = 0;
    settings.tls = true;
    settings.caFile = "/etc/plant/ca.crt";
    settings.certFile = "/etc/plant/logger.crt";
    settings.keyFile = "/etc/plant/logger.key";
    settings.user = "logger";
    settings.password = "s3cret pass";
    settings.queueLimitMB = 250;
    QVERIFY(writePublishSettings(settings));
    QCOMPARE(readPublishSettings(), settings);

    // What a fleet's set-up script writes.
    QSettings store("Orvi", "Kestrova");
    store.beginGroup("Publish");
    const QStringList keys = {"Enabled", "Host", "Port", "ClientId", "TopicPrefix", "QoS", "Tls",
                              "CaFile",  "CertFile", "KeyFile", "User", "QueueLimitMB"};
    QCOMPARE(store.childKeys().size(), keys.size());
    for (const QString &key : keys)
        QVERIFY2(store.contains(key), qPrintable(key));
    QCOMPARE(store.value("Host").toString(), QString("broker.plant"));
    QCOMPARE(store.value("Port").toInt(), 8883);
    QCOMPARE(store.value("Enabled").toInt(), 1);
}

void TestPublishSettings::passwordLivesInAFileOnlyTheUserReads()
{
    PublishSettings settings;
    settings.password = "s3cret pass";
    QVERIFY(writePublishSettings(settings));
    const QString path = publishPasswordFile();
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(QSettings("Orvi", "Kestrova").fileName()).absolutePath());
    QCOMPARE(QFileInfo(path).fileName(), QString("publish-password"));
    QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile settingsFile(QSettings("Orvi", "Kestrova").fileName());
    QVERIFY(settingsFile.open(QIODevice::ReadOnly));
    QVERIFY(!settingsFile.readAll().contains("s3cret"));

    // A file made readable by others by hand is closed again at the next write.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    settings.password = "another";
    QVERIFY(writePublishSettings(settings));
    QCOMPARE(readPublishPassword(), QString("another"));
    QVERIFY(!(QFile::permissions(path) & QFileDevice::ReadOther));

    settings.password.clear();
    QVERIFY(writePublishSettings(settings));
    QVERIFY(!QFile::exists(path));
}

void TestPublishSettings::unusableStoredValuesKeepTheirDefaultsAndAreNamed_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");
    const QString port = "a number from 1 to 65535 is expected.";
    QTest::newRow("port 0") << "Port" << QVariant(0) << "Publish/Port=\"0\" cannot be used: " + port;
    QTest::newRow("port beyond 65535") << "Port" << QVariant(70000) << "Publish/Port=\"70000\" cannot be used: " + port;
    QTest::newRow("port as text") << "Port" << QVariant("broker") << "Publish/Port=\"broker\" cannot be used: " + port;
    QTest::newRow("QoS 3") << "QoS" << QVariant(3)
                           << "Publish/QoS=\"3\" cannot be used: a number from 0 to 2 is expected.";
    QTest::newRow("queue limit 0") << "QueueLimitMB" << QVariant(0)
                                   << "Publish/QueueLimitMB=\"0\" cannot be used: a number from 1 to 100000 is expected.";
    QTest::newRow("TLS neither on nor off") << "Tls" << QVariant("maybe")
                                            << "Publish/Tls=\"maybe\" cannot be used: 1 or 0 (true or false) is expected.";
    QTest::newRow("Enabled in another language") << "Enabled" << QVariant("ja")
                                                  << "Publish/Enabled=\"ja\" cannot be used: 1 or 0 (true or false) is expected.";
}

void TestPublishSettings::unusableStoredValuesKeepTheirDefaultsAndAreNamed()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    {
        QSettings store("Orvi", "Kestrova");
        store.setValue("Publish/" + key, value);
    }
    PublishSettings settings = readPublishSettings();
    QCOMPARE(settings.unreadable, QStringList{message});
    QCOMPARE(publishSettingsProblem(settings), message);
    settings.unreadable.clear();
    QCOMPARE(settings, PublishSettings());
}

void TestPublishSettings::flagsAreReadInEitherForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("on");
    QTest::newRow("1") << "1" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("true") << "true" << true;
    QTest::newRow("False") << "False" << false;
    QTest::newRow("yes") << "yes" << true;
    QTest::newRow("no") << "no" << false;
    QTest::newRow("ON with blanks") << " ON " << true;
    QTest::newRow("off") << "off" << false;
}

void TestPublishSettings::flagsAreReadInEitherForm()
{
    QFETCH(QString, text);
    QFETCH(bool, on);
    {
        QSettings store("Orvi", "Kestrova");
        store.setValue("Publish/Tls", text);
        store.setValue("Publish/Enabled", text);
    }
    const PublishSettings settings = readPublishSettings();
    QVERIFY2(settings.unreadable.isEmpty(), qPrintable(settings.unreadable.join('\n')));
    QCOMPARE(settings.tls, on);
    QCOMPARE(settings.enabled, on);
}

void TestPublishSettings::oneLineEndOfAScriptedPasswordIsLeftOff_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("password");
    QTest::newRow("as Kestrova writes it") << QByteArray("s3cret") << "s3cret";
    QTest::newRow("echo") << QByteArray("s3cret\n") << "s3cret";
    QTest::newRow("a Windows line end") << QByteArray("s3cret\r\n") << "s3cret";
    QTest::newRow("only one line end") << QByteArray("s3cret\n\n") << "s3cret\n";
    QTest::newRow("blanks are the password's") << QByteArray(" s3cret \n") << " s3cret ";
}

void TestPublishSettings::oneLineEndOfAScriptedPasswordIsLeftOff()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, password);
    QVERIFY(QDir().mkpath(QFileInfo(publishPasswordFile()).absolutePath()));
    QFile file(publishPasswordFile());
    QVERIFY(file.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    file.write(content);
    file.close();
    const PublishSettings settings = readPublishSettings();
    QCOMPARE(settings.password, password);
    QVERIFY(settings.cautions.isEmpty());
}

void TestPublishSettings::aPasswordFileOthersCanReadIsUsedWithACaution()
{
    PublishSettings stored;
    stored.password = "s3cret";
    QVERIFY(writePublishSettings(stored));
    QFile::setPermissions(publishPasswordFile(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const PublishSettings settings = readPublishSettings();
    QCOMPARE(settings.password, QString("s3cret"));
    QCOMPARE(settings.cautions.size(), 1);
    QVERIFY2(settings.cautions.first().contains("can be read by other users"), qPrintable(settings.cautions.first()));
    QVERIFY(publishSettingsProblem(settings).isEmpty());
}

void TestPublishSettings::aPasswordFileThatCannotBeReadIsNamed()
{
    KESTROVA_RUN_AS_UNPRIVILEGED_USER();
    PublishSettings stored;
    stored.user = "logger";
    stored.password = "s3cret";
    QVERIFY(writePublishSettings(stored));
    QVERIFY(QFile::setPermissions(publishPasswordFile(), QFileDevice::WriteOwner));
    const PublishSettings settings = readPublishSettings();
    QVERIFY(settings.password.isEmpty());
    QCOMPARE(settings.unreadable.size(), 1);
    QVERIFY2(settings.unreadable.first().startsWith(
                 QString("The password file \"%1\" cannot be read").arg(QDir::toNativeSeparators(publishPasswordFile()))),
             qPrintable(settings.unreadable.first()));
    QCOMPARE(publishSettingsProblem(settings), settings.unreadable.first());
}

QTEST_GUILESS_MAIN(TestPublishSettings)
#include "tst_PublishSettings.moc"

#include "config/PublishSettings.h"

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
    void unusableStoredValuesKeepTheirDefaults_data();
    void unusableStoredValuesKeepTheirDefaults();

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

void TestPublishSettings::unusableStoredValuesKeepTheirDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("port 0") << "Port" << QVariant(0);
    QTest::newRow("port beyond 65535") << "Port" << QVariant(70000);
    QTest::newRow("port as text") << "Port" << QVariant("broker");
    QTest::newRow("QoS 2") << "QoS" << QVariant(2);
    QTest::newRow("queue limit 0") << "QueueLimitMB" << QVariant(0);
}

void TestPublishSettings::unusableStoredValuesKeepTheirDefaults()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    {
        QSettings store("Orvi", "Kestrova");
        store.setValue("Publish/" + key, value);
    }
    QCOMPARE(readPublishSettings(), PublishSettings());
}

QTEST_GUILESS_MAIN(TestPublishSettings)
#include "tst_PublishSettings.moc"

// The "Publish" page of the options dialog and the broker state in the status
// bar, driven through the real widgets.
#include "acquisition/polling/PortRegistry.h"
#include "acquisition/publish/MqttPublisher.h"
#include "app/CommStatusBar.h"
#include "app/InstallPublishing.h"
#include "app/MainWindow.h"
#include "app/OptionsDialog.h"
#include "app/PublishOptionsPage.h"
#include "app/PublishStatusLabel.h"
#include "config/MessageSeam.h"
#include "tests/peers/MqttBroker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

class KeptMessages : public MessageSeam {
public:
    KeptMessages() { MessageSeam::install(this); }
    ~KeptMessages() override { MessageSeam::install(nullptr); }
    void show(const QString &caption, const QString &text) override { messages << caption + ": " + text; }
    bool ask(const QString &caption, const QString &text) override
    {
        questions << caption + ": " + text;
        return answer;
    }
    QStringList messages;
    QStringList questions;
    bool answer = false;
};

void type(QLineEdit *edit, const QString &text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

// The main window with publishing installed as main() does, and its status panel.
struct PublishingWindow {
    PublishingWindow() : publisher(publishQueueFolder()), registry(&mainWindow)
    {
        mainWindow.setPortRegistry(&registry);
        installPublishing(mainWindow, dialog, registry, publisher);
        mainWindow.show();
        label = mainWindow.commStatusBar()->findChild<PublishStatusLabel *>("publishStatusLabel");
    }

    // Publishing on, to a broker on 127.0.0.1, through the options page's OK.
    void publishTo(int port, const QString &prefix = {})
    {
        dialog.show();
        PublishOptionsPage *page = dialog.publishPage();
        page->enabledBox()->setChecked(true);
        type(page->hostEdit(), "127.0.0.1");
        page->portSpin()->setValue(port);
        if (!prefix.isEmpty())
            type(page->topicPrefixEdit(), prefix);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    }

    MainWindow mainWindow;
    MqttPublisher publisher;
    PortRegistry registry;
    OptionsDialog dialog;
    PublishStatusLabel *label = nullptr;
};

} // namespace

class TestPublishOptions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void pageShowsTheStoredSettings();
    void okStoresAndAppliesOnlyAChange();
    void aPasswordWithoutTlsIsStoredOnlyWhenConfirmed();
    void storedValuesThatCannotBeReadAreReplacedOnlyWhenConfirmed();
    void cancelDropsTheChanges();
    void unusableSettingsKeepTheDialogOpen_data();
    void unusableSettingsKeepTheDialogOpen();
    void statusBarShowsTheBrokerAndTheQueue();
    void aRefusalShowsInTheBarAndItsTooltip();

private:
    // The options store's folder is fixed at its first use: one for the whole run.
    QTemporaryDir home;
};

void TestPublishOptions::initTestCase()
{
    QVERIFY(home.isValid());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    qputenv("KESTROVA_HOME", home.filePath("base").toLocal8Bit());
}

void TestPublishOptions::init()
{
    QSettings("Orvi", "Kestrova").clear();
    QFile::remove(publishPasswordFile());
    QDir(home.filePath("base")).removeRecursively();
}

void TestPublishOptions::cleanupTestCase()
{
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("KESTROVA_HOME");
}

void TestPublishOptions::pageShowsTheStoredSettings()
{
    PublishSettings stored;
    stored.enabled = true;
    stored.host = "broker.plant";
    stored.port = 8883;
    stored.qos = 0;
    stored.tls = true;
    stored.caFile = "/etc/plant/ca.crt";
    stored.user = "logger";
    stored.password = "s3cret";
    QVERIFY(writePublishSettings(stored));

    OptionsDialog dialog;
    dialog.show();
    PublishOptionsPage *page = dialog.publishPage();
    QCOMPARE(dialog.pageTabs()->indexOf(page), 2);
    QCOMPARE(page->hostEdit()->text(), QString("broker.plant"));
    QCOMPARE(page->portSpin()->value(), 8883);
    QCOMPARE(page->qosCombo()->currentIndex(), 0);
    QVERIFY(page->tlsBox()->isChecked());
    QCOMPARE(page->caFileEdit()->text(), QString("/etc/plant/ca.crt"));
    QCOMPARE(page->userEdit()->text(), QString("logger"));
    // The password is there to keep, never to read.
    QCOMPARE(page->passwordEdit()->echoMode(), QLineEdit::Password);
    QCOMPARE(page->passwordEdit()->displayText().size(), 6);
    QVERIFY(!page->passwordEdit()->displayText().contains("s3cret"));
    QCOMPARE(page->shownSettings(), stored);

    // Switched off, the fields rest; without TLS, its files do too.
    page->enabledBox()->setChecked(false);
    QVERIFY(!page->hostEdit()->isEnabled());
    page->enabledBox()->setChecked(true);
    QVERIFY(page->hostEdit()->isEnabled());
    QVERIFY(page->caFileEdit()->isEnabled());
    page->tlsBox()->setChecked(false);
    QVERIFY(!page->caFileEdit()->isEnabled());
}

void TestPublishOptions::okStoresAndAppliesOnlyAChange()
{
    OptionsDialog dialog;
    dialog.show();
    PublishOptionsPage *page = dialog.publishPage();
    QSignalSpy applied(page, &PublishOptionsPage::settingsApplied);
    dialog.pageTabs()->setCurrentWidget(page);
    page->enabledBox()->setChecked(true);
    type(page->hostEdit(), "10.0.0.5");
    page->portSpin()->setValue(1884);
    type(page->topicPrefixEdit(), "site/line7");
    type(page->userEdit(), "logger");
    type(page->passwordEdit(), "pa ss");
    QCOMPARE(page->qosCombo()->count(), 3);
    page->qosCombo()->setCurrentIndex(2);
    KeptMessages seam;
    seam.answer = true;
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(applied.size(), 1);
    const auto settings = applied.at(0).at(0).value<PublishSettings>();
    QCOMPARE(settings.host, QString("10.0.0.5"));
    QCOMPARE(settings.password, QString("pa ss"));
    QCOMPARE(readPublishSettings(), settings);
    QSettings store("Orvi", "Kestrova");
    QCOMPARE(store.value("Publish/Host").toString(), QString("10.0.0.5"));
    QCOMPARE(store.value("Publish/TopicPrefix").toString(), QString("site/line7"));
    QCOMPARE(store.value("Publish/Enabled").toInt(), 1);
    QCOMPARE(store.value("Publish/QoS").toInt(), 2);

    // OK again without a change applies nothing anew.
    dialog.show();
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(applied.size(), 1);
}

void TestPublishOptions::aPasswordWithoutTlsIsStoredOnlyWhenConfirmed()
{
    KeptMessages seam;
    OptionsDialog dialog;
    dialog.show();
    dialog.pageTabs()->setCurrentIndex(0);
    PublishOptionsPage *page = dialog.publishPage();
    page->enabledBox()->setChecked(true);
    type(page->userEdit(), "logger");
    type(page->passwordEdit(), "pa ss");
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(seam.questions.size(), 1);
    QVERIFY2(seam.questions.first().startsWith("Warning: Without TLS the password goes to the broker unencrypted"),
             qPrintable(seam.questions.first()));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.pageTabs()->currentWidget(), page);
    QVERIFY(!QSettings("Orvi", "Kestrova").contains("Publish/Host"));
    QVERIFY(!QFile::exists(publishPasswordFile()));

    // With TLS nothing is asked.
    page->tlsBox()->setChecked(true);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(seam.questions.size(), 1);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(readPublishPassword(), QString("pa ss"));
}

void TestPublishOptions::storedValuesThatCannotBeReadAreReplacedOnlyWhenConfirmed()
{
    {
        QSettings store("Orvi", "Kestrova");
        store.setValue("Publish/Enabled", 1);
        store.setValue("Publish/Tls", "maybe");
    }
    KeptMessages seam;
    OptionsDialog dialog;
    dialog.show();
    dialog.pageTabs()->setCurrentIndex(0);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(seam.questions.size(), 1);
    QVERIFY2(seam.questions.first().startsWith("Warning: Publish/Tls=\"maybe\" cannot be used"),
             qPrintable(seam.questions.first()));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.pageTabs()->currentWidget(), dialog.publishPage());
    QCOMPARE(QSettings("Orvi", "Kestrova").value("Publish/Tls").toString(), QString("maybe"));

    // Confirmed, what the page shows is stored.
    seam.answer = true;
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(QSettings("Orvi", "Kestrova").value("Publish/Tls").toInt(), 0);
    QVERIFY(readPublishSettings().unreadable.isEmpty());
}

void TestPublishOptions::cancelDropsTheChanges()
{
    OptionsDialog dialog;
    dialog.show();
    PublishOptionsPage *page = dialog.publishPage();
    QSignalSpy applied(page, &PublishOptionsPage::settingsApplied);
    page->enabledBox()->setChecked(true);
    type(page->hostEdit(), "elsewhere");
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    QCOMPARE(applied.size(), 0);
    QVERIFY(!QSettings("Orvi", "Kestrova").contains("Publish/Host"));
    dialog.show();
    QVERIFY(!page->enabledBox()->isChecked());
    QCOMPARE(page->hostEdit()->text(), PublishSettings().host);
}

void TestPublishOptions::unusableSettingsKeepTheDialogOpen_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("certFile");
    QTest::addColumn<QString>("caFile");
    QTest::addColumn<QString>("message");
    QTest::newRow("no host") << "" << "k/h" << "" << ""
                             << "Warning: No broker is set: enter the host name or address of the MQTT broker.";
    QTest::newRow("wildcard in the prefix") << "b" << "k/#" << "" << ""
                                            << "Warning: A topic prefix cannot hold \"+\" or \"#\".";
    QTest::newRow("certificate without key")
        << "b" << "k/h" << "/c.crt" << ""
        << "Warning: A client certificate needs its key file, and a key file its certificate.";
    QTest::newRow("a CA file that is no certificate")
        << "b" << "k/h" << "" << "{junk}" << "Warning: The CA file \"{junk}\" holds no certificate (PEM).";
    QTest::newRow("a CA file that is not there")
        << "b" << "k/h" << "" << "/nowhere/ca.crt" << "Warning: The CA file \"/nowhere/ca.crt\" cannot be read.";
}

void TestPublishOptions::unusableSettingsKeepTheDialogOpen()
{
    QFETCH(QString, host);
    QFETCH(QString, prefix);
    QFETCH(QString, certFile);
    QFETCH(QString, caFile);
    QFETCH(QString, message);
    QFile junk(home.filePath("junk.pem"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("no certificate\n");
    junk.close();
    caFile.replace("{junk}", junk.fileName());
    message.replace("{junk}", junk.fileName());
    KeptMessages seam;
    OptionsDialog dialog;
    dialog.show();
    dialog.pageTabs()->setCurrentIndex(0);
    PublishOptionsPage *page = dialog.publishPage();
    page->enabledBox()->setChecked(true);
    page->tlsBox()->setChecked(true);
    type(page->hostEdit(), host);
    type(page->topicPrefixEdit(), prefix);
    type(page->certFileEdit(), certFile);
    type(page->caFileEdit(), caFile);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(seam.messages, QStringList{message});
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.pageTabs()->currentWidget(), page);
    QVERIFY(!QSettings("Orvi", "Kestrova").contains("Publish/Host"));
}

void TestPublishOptions::statusBarShowsTheBrokerAndTheQueue()
{
    auto broker = MqttBroker::start();
    QVERIFY2(broker->isReady(), qPrintable(broker->errorText()));
    PublishingWindow window;
    PublishStatusLabel *label = window.label;
    QVERIFY(label);
    QVERIFY(!label->isVisible());

    window.publishTo(broker->port());
    QTRY_COMPARE_WITH_TIMEOUT(label->text(), QString("MQTT: connected · 0 queued"), 5000);
    QVERIFY(label->isVisible());

    // Values of the workers wait while the broker is away, and the bar says so.
    broker->stop();
    QTRY_VERIFY_WITH_TIMEOUT(label->text().startsWith("MQTT: broker away"), 5000);
    for (int i = 0; i < 25; ++i)
        window.registry.valueSink()->takeValue("Boiler", "Flow", Sample{46000.5 + i / 86400.0, 23.5, "23.5"});
    QTRY_VERIFY_WITH_TIMEOUT(label->text().endsWith("· 25 queued"), 5000);
    QVERIFY2(label->toolTip().contains(", retry in "), qPrintable(label->toolTip()));

    QVERIFY(broker->restart());
    QTRY_COMPARE_WITH_TIMEOUT(label->text(), QString("MQTT: connected · 0 queued"), 15000);
    window.publisher.finish();
    QTRY_VERIFY_WITH_TIMEOUT(!label->isVisible(), 2000);
}

void TestPublishOptions::aRefusalShowsInTheBarAndItsTooltip()
{
    BrokerOptions options;
    options.acl = QStringList{"topic deny site/line7/Boiler/Flow", "topic readwrite #"};
    auto broker = MqttBroker::start(options);
    QVERIFY2(broker->isReady(), qPrintable(broker->errorText()));
    PublishingWindow window;
    PublishStatusLabel *label = window.label;
    QVERIFY(label);

    window.publishTo(broker->port(), "site/line7");
    QTRY_COMPARE_WITH_TIMEOUT(label->text(), QString("MQTT: connected · 0 queued"), 5000);
    for (int i = 0; i < 3; ++i)
        window.registry.valueSink()->takeValue("Boiler", "Flow", Sample{46000.5 + i / 86400.0, 23.5, "23.5"});
    QTRY_COMPARE_WITH_TIMEOUT(label->text(), QString("MQTT: connected · 0 queued · 3 dropped (3 refused)"), 5000);
    QVERIFY2(label->toolTip().endsWith("\nRefused: site/line7/Boiler/Flow (Not authorized, code 135)"),
             qPrintable(label->toolTip()));
    QVERIFY(label->styleSheet().contains("color: rgb(255, 0, 0)"));
    window.publisher.finish();
}

QTEST_MAIN(TestPublishOptions)
#include "tst_publishoptions.moc"

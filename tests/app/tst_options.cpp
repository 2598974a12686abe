#include "Autostart.h"
#include "InstallOptionsAndAbout.h"
#include "StartupOptions.h"
#include "TAboutBox.h"
#include "TFormOptions.h"
#include "TMainForm.h"
#include "TTrayIcon.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QStringList AllValues = {OptionValue::ShowSplash,  OptionValue::HideIconTray, OptionValue::AutoSaveSettings,
                               OptionValue::OpenFile,    OptionValue::OpenFolder,   OptionValue::GraphStartup};

QSettings storedOptions()
{
    return QSettings(QStringLiteral("Orvi"), QStringLiteral("Kestrova"));
}

void store(const QVariantMap &values)
{
    QSettings settings(QStringLiteral("Orvi"), QStringLiteral("Kestrova"));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
    settings.sync();
}

QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestOptions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void firstRunWithNothingStored();
    void dialogLayout();
    void readStartupOptions_data();
    void readStartupOptions();
    void okWritesEveryValue_data();
    void okWritesEveryValue();
    void cancelWritesNothingAndReopenShowsStored();
    void cancelDropsChangesWhenNothingIsStored();
    void mainWindowFirstShowLoadsOptions();
    void commandsOpenTheWindows();
    void startAtLogonCreatesAndRemovesEntry();
    void cancelLeavesLogonEntry();
    void execValueQuotesThePath_data();
    void execValueQuotesThePath();
    void unwritableStoreKeepsControlsAndStillSwitches();

private:
    QTemporaryDir home;
    QString settingsDir;
};

void TestOptions::initTestCase()
{
    QVERIFY(home.isValid());
    settingsDir = home.filePath("settings");
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir);
    // Never touch the real settings of whoever runs the tests.
    QVERIFY(storedOptions().fileName().startsWith(home.path()));
    QVERIFY(Autostart::EntryPath().startsWith(home.path()));
}

void TestOptions::init()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir);
    QSettings settings = storedOptions();
    settings.clear();
    settings.sync();
    QFile::remove(Autostart::EntryPath());
}

void TestOptions::cleanupTestCase()
{
    qunsetenv("XDG_CONFIG_HOME");
}

void TestOptions::firstRunWithNothingStored()
{
    const StartupOptions options = ReadStartupOptions();
    QVERIFY(!options.ShowSplash);
    QVERIFY(!options.HideIconTray);
    QVERIFY(!options.GraphStartup);

    TFormOptions dialog;
    dialog.LoadMainFormSettings();
    QVERIFY(!dialog.AutoSaveSettings()); // the exit asks "Are you sure to exit?"
    QVERIFY(dialog.RadioButton1()->isChecked());
    QVERIFY(!dialog.RadioButton2()->isChecked());

    dialog.show();
    for (QCheckBox *box : dialog.findChildren<QCheckBox *>())
        QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
    QVERIFY(dialog.RadioButton1()->isChecked());
    dialog.Button2Click();
    QVERIFY(storedOptions().allKeys().isEmpty());
}

void TestOptions::dialogLayout()
{
    TFormOptions dialog;
    QCOMPARE(dialog.windowTitle(), QString("Edit Chart"));
    QCOMPARE(dialog.size(), QSize(252, 210));
    QCOMPARE(dialog.PageControl1()->count(), 2);
    QCOMPARE(dialog.PageControl1()->tabText(0), QString("Startup"));
    QCOMPARE(dialog.PageControl1()->tabText(1), QString("Log Files"));
    QCOMPARE(dialog.CheckStartLogon()->text(), QString("Start at logon"));
    QCOMPARE(dialog.CheckShowSplash()->text(), QString("Show the splash screen"));
    QCOMPARE(dialog.CheckHideIconTray()->text(), QString("Show Icon on System Tray"));
    QCOMPARE(dialog.CkExitWarning()->text(), QString("Ask to save settings on exit"));
    QCOMPARE(dialog.CheckBox1()->text(), QString("Do not load chart on startup"));
    QCOMPARE(dialog.RadioButton1()->text(), QString("Open file"));
    QCOMPARE(dialog.RadioButton2()->text(), QString("Open folders"));
    QCOMPARE(dialog.Button1()->text(), QString("OK"));
    QCOMPARE(dialog.Button2()->text(), QString("Cancel"));
}

void TestOptions::readStartupOptions_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<bool>("showSplash");
    QTest::addColumn<bool>("hideIconTray");
    QTest::addColumn<bool>("graphStartup");

    QTest::newRow("all on") << QVariantMap{{"ShowSplash", 1}, {"HideIconTray", 1}, {"GraphStartup", 1}} << true
                            << true << true;
    QTest::newRow("all off") << QVariantMap{{"ShowSplash", 0}, {"HideIconTray", 0}, {"GraphStartup", 0}} << false
                             << false << false;
    QTest::newRow("any non-zero is true") << QVariantMap{{"ShowSplash", 7}, {"GraphStartup", -1}} << true << false
                                          << true;
    QTest::newRow("only the tray") << QVariantMap{{"HideIconTray", 1}} << false << true << false;
    QTest::newRow("text is not a number") << QVariantMap{{"ShowSplash", "yes"}} << false << false << false;
    QTest::newRow("others ignored") << QVariantMap{{"AutoSaveSettings", 1}, {"OpenFolder", 1}} << false << false
                                    << false;
}

void TestOptions::readStartupOptions()
{
    QFETCH(QVariantMap, stored);
    QFETCH(bool, showSplash);
    QFETCH(bool, hideIconTray);
    QFETCH(bool, graphStartup);
    store(stored);
    const StartupOptions options = ReadStartupOptions();
    QCOMPARE(options.ShowSplash, showSplash);
    QCOMPARE(options.HideIconTray, hideIconTray);
    QCOMPARE(options.GraphStartup, graphStartup);
}

void TestOptions::okWritesEveryValue_data()
{
    // Control states: splash, tray, exit question, no chart, 'Open folders'.
    QTest::addColumn<QList<bool>>("controls");

    QTest::newRow("all off, open file") << QList<bool>{false, false, false, false, false};
    QTest::newRow("all on, open folders") << QList<bool>{true, true, true, true, true};
    QTest::newRow("splash and folders") << QList<bool>{true, false, false, false, true};
    QTest::newRow("tray and exit question") << QList<bool>{false, true, true, false, false};
    QTest::newRow("no chart only") << QList<bool>{false, false, false, true, false};
}

void TestOptions::okWritesEveryValue()
{
    QFETCH(QList<bool>, controls);
    {
        TFormOptions dialog;
        dialog.show();
        dialog.CheckShowSplash()->setChecked(controls[0]);
        dialog.CheckHideIconTray()->setChecked(controls[1]);
        dialog.CkExitWarning()->setChecked(controls[2]);
        dialog.CheckBox1()->setChecked(controls[3]);
        (controls[4] ? dialog.RadioButton2() : dialog.RadioButton1())->setChecked(true);
        QSignalSpy trayChosen(&dialog, &TFormOptions::TrayIconChosen);
        QTest::mouseClick(dialog.Button1(), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.AutoSaveSettings(), controls[2]);
        QCOMPARE(trayChosen.size(), 1);
        QCOMPARE(trayChosen.first().first().toBool(), controls[1]);
    }

    const QSettings settings = storedOptions();
    const QList<int> expected = {controls[0], controls[1], controls[2], !controls[4], controls[4], controls[3]};
    for (int i = 0; i < AllValues.size(); ++i) {
        QVERIFY2(settings.contains(AllValues[i]), qPrintable(AllValues[i]));
        QCOMPARE(settings.value(AllValues[i]).toString(), QString::number(expected[i]));
    }

    // A fresh dialog shows what was stored.
    TFormOptions reopened;
    reopened.show();
    QCOMPARE(reopened.CheckShowSplash()->isChecked(), controls[0]);
    QCOMPARE(reopened.CheckHideIconTray()->isChecked(), controls[1]);
    QCOMPARE(reopened.CkExitWarning()->isChecked(), controls[2]);
    QCOMPARE(reopened.CheckBox1()->isChecked(), controls[3]);
    QCOMPARE(reopened.RadioButton2()->isChecked(), controls[4]);
    QCOMPARE(reopened.RadioButton1()->isChecked(), !controls[4]);
    QCOMPARE(reopened.AutoSaveSettings(), controls[2]);
}

void TestOptions::cancelWritesNothingAndReopenShowsStored()
{
    store({{"ShowSplash", 1}, {"HideIconTray", 0}, {"AutoSaveSettings", 0}, {"OpenFile", 1}, {"OpenFolder", 0},
           {"GraphStartup", 0}});
    TFormOptions dialog;
    dialog.show();
    QVERIFY(dialog.CheckShowSplash()->isChecked());
    dialog.CheckShowSplash()->setChecked(false);
    dialog.CheckHideIconTray()->setChecked(true);
    dialog.CkExitWarning()->setChecked(true);
    dialog.RadioButton2()->setChecked(true);
    QSignalSpy trayChosen(&dialog, &TFormOptions::TrayIconChosen);
    QTest::mouseClick(dialog.Button2(), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(trayChosen.size(), 0);

    const QSettings settings = storedOptions();
    QCOMPARE(settings.value("ShowSplash").toInt(), 1);
    QCOMPARE(settings.value("HideIconTray").toInt(), 0);
    QCOMPARE(settings.value("AutoSaveSettings").toInt(), 0);
    QCOMPARE(settings.value("OpenFolder").toInt(), 0);

    dialog.show();
    QVERIFY(dialog.CheckShowSplash()->isChecked());
    QVERIFY(!dialog.CheckHideIconTray()->isChecked());
    QVERIFY(!dialog.CkExitWarning()->isChecked());
    QVERIFY(dialog.RadioButton1()->isChecked());
    QVERIFY(!dialog.AutoSaveSettings());
}

void TestOptions::cancelDropsChangesWhenNothingIsStored()
{
    TFormOptions dialog;
    dialog.show();
    dialog.CheckBox1()->setChecked(true);
    dialog.CkExitWarning()->setChecked(true);
    dialog.RadioButton2()->setChecked(true);
    dialog.Button2Click();
    QVERIFY(storedOptions().allKeys().isEmpty());

    dialog.show();
    QVERIFY(!dialog.CheckBox1()->isChecked());
    QVERIFY(!dialog.CkExitWarning()->isChecked());
    QVERIFY(dialog.RadioButton1()->isChecked());
    QVERIFY(!dialog.AutoSaveSettings());
}

void TestOptions::mainWindowFirstShowLoadsOptions()
{
    store({{"AutoSaveSettings", 1}, {"OpenFile", 0}, {"OpenFolder", 1}, {"ShowSplash", 1}});
    TMainForm mainForm;
    TTrayIcon trayIcon(mainForm);
    TFormOptions formOptions;
    TAboutBox aboutBox;
    InstallOptionsAndAbout(mainForm, formOptions, aboutBox, trayIcon);
    QVERIFY(!formOptions.AutoSaveSettings());

    mainForm.show();
    QVERIFY(formOptions.AutoSaveSettings());
    QVERIFY(formOptions.RadioButton2()->isChecked());
    QVERIFY(!formOptions.RadioButton1()->isChecked());
    // Only those three act before the dialog is opened.
    QVERIFY(!formOptions.CheckShowSplash()->isChecked());
    QVERIFY(!formOptions.isVisible());
}

void TestOptions::commandsOpenTheWindows()
{
    TMainForm mainForm;
    TTrayIcon trayIcon(mainForm);
    TFormOptions formOptions;
    TAboutBox aboutBox;
    InstallOptionsAndAbout(mainForm, formOptions, aboutBox, trayIcon);
    mainForm.show();

    QAction *options = mainForm.CommandAction(TMainCommand::Options);
    QVERIFY(options->isVisible());
    options->trigger();
    QVERIFY(formOptions.isVisible());
    QVERIFY(!formOptions.isModal());

    QAction *about = mainForm.CommandAction(TMainCommand::About);
    QVERIFY(about->isVisible());
    about->trigger();
    QVERIFY(aboutBox.isVisible());
    QVERIFY(mainForm.isVisible());
}

void TestOptions::startAtLogonCreatesAndRemovesEntry()
{
    const QString entry = Autostart::EntryPath();
    TFormOptions dialog;
    dialog.show();
    QVERIFY(!dialog.CheckStartLogon()->isChecked());
    dialog.CheckStartLogon()->setChecked(true);
    dialog.Button1Click();

    QVERIFY(QFile::exists(entry));
    QCOMPARE(QFileInfo(entry).dir().dirName(), QString("autostart"));
    const QString text = readFile(entry);
    QVERIFY(text.startsWith("[Desktop Entry]\n"));
    QVERIFY(text.contains("\nType=Application\n"));
    const QString program = QCoreApplication::applicationFilePath();
    QVERIFY(QFileInfo(program).isAbsolute());
    QVERIFY2(text.contains("\nExec=" + Autostart::ExecValue(program) + "\n"), qPrintable(text));

    dialog.show();
    QVERIFY(dialog.CheckStartLogon()->isChecked());
    dialog.CheckStartLogon()->setChecked(false);
    dialog.Button1Click();
    QVERIFY(!QFile::exists(entry));

    // Removing an absent entry is silent and leaves nothing behind.
    dialog.show();
    QVERIFY(!dialog.CheckStartLogon()->isChecked());
    dialog.Button1Click();
    QVERIFY(!QFile::exists(entry));
}

void TestOptions::cancelLeavesLogonEntry()
{
    TFormOptions dialog;
    dialog.show();
    dialog.CheckStartLogon()->setChecked(true);
    dialog.Button2Click();
    QVERIFY(!QFile::exists(Autostart::EntryPath()));

    QVERIFY(Autostart::Enable("/opt/kestrova/kestrova"));
    dialog.show();
    QVERIFY(dialog.CheckStartLogon()->isChecked());
    dialog.CheckStartLogon()->setChecked(false);
    dialog.Button2Click();
    QVERIFY(QFile::exists(Autostart::EntryPath()));
}

void TestOptions::execValueQuotesThePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("exec");

    QTest::newRow("plain") << "/usr/bin/kestrova" << R"("/usr/bin/kestrova")";
    QTest::newRow("blank") << "/home/op/my apps/kestrova" << R"("/home/op/my apps/kestrova")";
    QTest::newRow("semicolon and pipe") << "/tmp/a;b|c/kestrova" << R"("/tmp/a;b|c/kestrova")";
    QTest::newRow("double quote") << R"(/tmp/a"b/kestrova)" << R"("/tmp/a\\"b/kestrova")";
    QTest::newRow("dollar and backtick") << "/tmp/$(x)`y`/k" << R"("/tmp/\\$(x)\\`y\\`/k")";
    QTest::newRow("backslash") << R"(/tmp/a\b/k)" << R"("/tmp/a\\\\b/k")";
    QTest::newRow("percent") << "/tmp/100%u/k" << R"("/tmp/100%%u/k")";
    QTest::newRow("line feed") << "/tmp/a\nb/k" << R"("/tmp/a\nb/k")";
}

void TestOptions::execValueQuotesThePath()
{
    QFETCH(QString, path);
    QFETCH(QString, exec);
    QCOMPARE(Autostart::ExecValue(path), exec);
    QVERIFY(!Autostart::ExecValue(path).contains('\n'));
}

void TestOptions::unwritableStoreKeepsControlsAndStillSwitches()
{
    store({{"ShowSplash", 1}, {"AutoSaveSettings", 1}, {"OpenFolder", 1}});
    // A settings folder below a plain file can never be created, whoever runs the test.
    const QString blocker = home.filePath("blocker");
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocker + "/settings");
    QVERIFY(!TOptionsKey().IsOpen());

    QVERIFY(!ReadStartupOptions().ShowSplash);
    TFormOptions dialog;
    dialog.LoadMainFormSettings();
    QVERIFY(!dialog.AutoSaveSettings());
    QVERIFY(dialog.RadioButton1()->isChecked());

    dialog.show();
    dialog.CkExitWarning()->setChecked(true);
    dialog.CheckHideIconTray()->setChecked(true);
    dialog.CheckStartLogon()->setChecked(true);
    QSignalSpy trayChosen(&dialog, &TFormOptions::TrayIconChosen);
    dialog.Button1Click();
    QVERIFY(dialog.AutoSaveSettings());
    QCOMPARE(trayChosen.size(), 1);
    QVERIFY(trayChosen.first().first().toBool());
    QVERIFY(QFile::exists(Autostart::EntryPath()));
    QVERIFY(!QFile::exists(blocker + "/settings"));

    // The reachable store was left alone.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir);
    const QSettings settings = storedOptions();
    QCOMPARE(settings.allKeys().size(), 3);
    QVERIFY(!settings.contains("HideIconTray"));
}

QTEST_MAIN(TestOptions)
#include "tst_options.moc"

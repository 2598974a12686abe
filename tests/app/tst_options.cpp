#include "app/AboutDialog.h"
#include "app/Autostart.h"
#include "app/InstallOptionsAndAbout.h"
#include "app/MainWindow.h"
#include "app/OptionsDialog.h"
#include "app/TrayIcon.h"
#include "config/StartupOptions.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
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
    void dialogFitsItsPages();
    void readStartupOptions_data();
    void readStartupOptions();
    void unreadableOptionsAreNamed();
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
    QVERIFY(Autostart::entryPath().startsWith(home.path()));
}

void TestOptions::init()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir);
    QSettings settings = storedOptions();
    settings.clear();
    settings.sync();
    QFile::remove(Autostart::entryPath());
}

void TestOptions::cleanupTestCase()
{
    qunsetenv("XDG_CONFIG_HOME");
}

void TestOptions::firstRunWithNothingStored()
{
    const StartupOptions options = ::readStartupOptions();
    QVERIFY(!options.showSplash);
    QVERIFY(!options.hideIconTray);
    QVERIFY(!options.graphStartup);

    OptionsDialog dialog;
    dialog.loadMainWindowSettings();
    QVERIFY(!dialog.autoSaveSettings()); // the exit asks "Are you sure to exit?"
    QVERIFY(dialog.openFileButton()->isChecked());
    QVERIFY(!dialog.openFoldersButton()->isChecked());

    dialog.show();
    for (QCheckBox *box : dialog.findChildren<QCheckBox *>())
        QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
    QVERIFY(dialog.openFileButton()->isChecked());
    dialog.onCancelButtonClicked();
    QVERIFY(storedOptions().allKeys().isEmpty());
}

namespace {

// A field or a button, not a part of one.
bool isControl(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget)
           || qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QComboBox *>(widget);
}

} // namespace

// Every page shows all its controls without scrolling, at the font in use, and the
// dialog can be made larger.
void TestOptions::dialogFitsItsPages()
{
    OptionsDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.findChildren<QScrollArea *>().isEmpty());
    for (int page = 0; page < dialog.pageTabs()->count(); ++page) {
        dialog.pageTabs()->setCurrentIndex(page);
        QWidget *shown = dialog.pageTabs()->currentWidget();
        QApplication::processEvents();
        for (QWidget *control : shown->findChildren<QWidget *>()) {
            if (!control->isVisibleTo(shown) || !isControl(control) || isControl(control->parentWidget()))
                continue;
            const QRect place(control->mapTo(shown, QPoint(0, 0)), control->size());
            QVERIFY2(shown->rect().contains(place), qPrintable(control->objectName() + " lies outside its page"));
            QVERIFY2(control->height() >= control->minimumSizeHint().height(), qPrintable(control->objectName()));
        }
    }
    QVERIFY(dialog.maximumWidth() > dialog.width());
    QVERIFY(dialog.maximumHeight() > dialog.height());
    const QSize larger = dialog.size() + QSize(120, 80);
    dialog.resize(larger);
    QApplication::processEvents();
    QCOMPARE(dialog.size(), larger);
}

void TestOptions::dialogLayout()
{
    OptionsDialog dialog;
    QCOMPARE(dialog.windowTitle(), QString("Edit Chart"));
    QCOMPARE(dialog.pageTabs()->count(), 3);
    QCOMPARE(dialog.pageTabs()->tabText(0), QString("Startup"));
    QCOMPARE(dialog.pageTabs()->tabText(1), QString("Log Files"));
    QCOMPARE(dialog.pageTabs()->tabText(2), QString("Publish"));
    QCOMPARE(dialog.startAtLogonBox()->text(), QString("Start at logon"));
    QCOMPARE(dialog.showSplashBox()->text(), QString("Show the splash screen"));
    QCOMPARE(dialog.showTrayIconBox()->text(), QString("Show Icon on System Tray"));
    QCOMPARE(dialog.askSaveOnExitBox()->text(), QString("Ask to save settings on exit"));
    QCOMPARE(dialog.noChartOnStartupBox()->text(), QString("Do not load chart on startup"));
    QCOMPARE(dialog.openFileButton()->text(), QString("Open file"));
    QCOMPARE(dialog.openFoldersButton()->text(), QString("Open folders"));
    QCOMPARE(dialog.okButton()->text(), QString("OK"));
    QCOMPARE(dialog.cancelButton()->text(), QString("Cancel"));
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
    QTest::newRow("true and false as the settings write a boolean")
        << QVariantMap{{"ShowSplash", true}, {"HideIconTray", false}, {"GraphStartup", "TRUE"}} << true << false
        << true;
    QTest::newRow("true as a text") << QVariantMap{{"HideIconTray", "true"}} << false << true << false;
    QTest::newRow("text that is no flag") << QVariantMap{{"ShowSplash", "maybe"}} << false << false << false;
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
    const StartupOptions options = ::readStartupOptions();
    QCOMPARE(options.showSplash, showSplash);
    QCOMPARE(options.hideIconTray, hideIconTray);
    QCOMPARE(options.graphStartup, graphStartup);
}

void TestOptions::unreadableOptionsAreNamed()
{
    QVERIFY(unreadableOptionsMessage().isEmpty());
    store({{"ShowSplash", "true"}, {"OpenFolder", 1}});
    QVERIFY(unreadableOptionsMessage().isEmpty());
    store({{"ShowSplash", "maybe"}, {"GraphStartup", "2x"}, {"OpenFile", "false"}});
    const QString message = unreadableOptionsMessage();
    QVERIFY2(message.contains("ShowSplash=\"maybe\"") && message.contains("GraphStartup=\"2x\""), qPrintable(message));
    QVERIFY2(!message.contains("OpenFile"), qPrintable(message));
    QVERIFY(message.contains("true or false"));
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
        OptionsDialog dialog;
        dialog.show();
        dialog.showSplashBox()->setChecked(controls[0]);
        dialog.showTrayIconBox()->setChecked(controls[1]);
        dialog.askSaveOnExitBox()->setChecked(controls[2]);
        dialog.noChartOnStartupBox()->setChecked(controls[3]);
        (controls[4] ? dialog.openFoldersButton() : dialog.openFileButton())->setChecked(true);
        QSignalSpy trayChosen(&dialog, &OptionsDialog::trayIconChosen);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.autoSaveSettings(), controls[2]);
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
    OptionsDialog reopened;
    reopened.show();
    QCOMPARE(reopened.showSplashBox()->isChecked(), controls[0]);
    QCOMPARE(reopened.showTrayIconBox()->isChecked(), controls[1]);
    QCOMPARE(reopened.askSaveOnExitBox()->isChecked(), controls[2]);
    QCOMPARE(reopened.noChartOnStartupBox()->isChecked(), controls[3]);
    QCOMPARE(reopened.openFoldersButton()->isChecked(), controls[4]);
    QCOMPARE(reopened.openFileButton()->isChecked(), !controls[4]);
    QCOMPARE(reopened.autoSaveSettings(), controls[2]);
}

void TestOptions::cancelWritesNothingAndReopenShowsStored()
{
    store({{"ShowSplash", 1}, {"HideIconTray", 0}, {"AutoSaveSettings", 0}, {"OpenFile", 1}, {"OpenFolder", 0},
           {"GraphStartup", 0}});
    OptionsDialog dialog;
    dialog.show();
    QVERIFY(dialog.showSplashBox()->isChecked());
    dialog.showSplashBox()->setChecked(false);
    dialog.showTrayIconBox()->setChecked(true);
    dialog.askSaveOnExitBox()->setChecked(true);
    dialog.openFoldersButton()->setChecked(true);
    QSignalSpy trayChosen(&dialog, &OptionsDialog::trayIconChosen);
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(trayChosen.size(), 0);

    const QSettings settings = storedOptions();
    QCOMPARE(settings.value("ShowSplash").toInt(), 1);
    QCOMPARE(settings.value("HideIconTray").toInt(), 0);
    QCOMPARE(settings.value("AutoSaveSettings").toInt(), 0);
    QCOMPARE(settings.value("OpenFolder").toInt(), 0);

    dialog.show();
    QVERIFY(dialog.showSplashBox()->isChecked());
    QVERIFY(!dialog.showTrayIconBox()->isChecked());
    QVERIFY(!dialog.askSaveOnExitBox()->isChecked());
    QVERIFY(dialog.openFileButton()->isChecked());
    QVERIFY(!dialog.autoSaveSettings());
}

void TestOptions::cancelDropsChangesWhenNothingIsStored()
{
    OptionsDialog dialog;
    dialog.show();
    dialog.noChartOnStartupBox()->setChecked(true);
    dialog.askSaveOnExitBox()->setChecked(true);
    dialog.openFoldersButton()->setChecked(true);
    dialog.onCancelButtonClicked();
    QVERIFY(storedOptions().allKeys().isEmpty());

    dialog.show();
    QVERIFY(!dialog.noChartOnStartupBox()->isChecked());
    QVERIFY(!dialog.askSaveOnExitBox()->isChecked());
    QVERIFY(dialog.openFileButton()->isChecked());
    QVERIFY(!dialog.autoSaveSettings());
}

void TestOptions::mainWindowFirstShowLoadsOptions()
{
    store({{"AutoSaveSettings", 1}, {"OpenFile", 0}, {"OpenFolder", 1}, {"ShowSplash", 1}});
    MainWindow mainWindow;
    TrayIcon trayIcon(mainWindow);
    OptionsDialog formOptions;
    AboutDialog aboutBox;
    installOptionsAndAbout(mainWindow, formOptions, aboutBox, trayIcon);
    QVERIFY(!formOptions.autoSaveSettings());

    mainWindow.show();
    QVERIFY(formOptions.autoSaveSettings());
    QVERIFY(formOptions.openFoldersButton()->isChecked());
    QVERIFY(!formOptions.openFileButton()->isChecked());
    // Only those three act before the dialog is opened.
    QVERIFY(!formOptions.showSplashBox()->isChecked());
    QVERIFY(!formOptions.isVisible());
}

void TestOptions::commandsOpenTheWindows()
{
    MainWindow mainWindow;
    TrayIcon trayIcon(mainWindow);
    OptionsDialog formOptions;
    AboutDialog aboutBox;
    installOptionsAndAbout(mainWindow, formOptions, aboutBox, trayIcon);
    mainWindow.show();

    QAction *options = mainWindow.commandAction(MainCommand::Options);
    QVERIFY(options->isVisible());
    options->trigger();
    QVERIFY(formOptions.isVisible());
    QVERIFY(!formOptions.isModal());

    QAction *about = mainWindow.commandAction(MainCommand::About);
    QVERIFY(about->isVisible());
    about->trigger();
    QVERIFY(aboutBox.isVisible());
    QVERIFY(mainWindow.isVisible());
}

void TestOptions::startAtLogonCreatesAndRemovesEntry()
{
    const QString entry = Autostart::entryPath();
    OptionsDialog dialog;
    dialog.show();
    QVERIFY(!dialog.startAtLogonBox()->isChecked());
    dialog.startAtLogonBox()->setChecked(true);
    dialog.onOkButtonClicked();

    QVERIFY(QFile::exists(entry));
    QCOMPARE(QFileInfo(entry).dir().dirName(), QString("autostart"));
    const QString text = readFile(entry);
    QVERIFY(text.startsWith("[Desktop Entry]\n"));
    QVERIFY(text.contains("\nType=Application\n"));
    const QString program = QCoreApplication::applicationFilePath();
    QVERIFY(QFileInfo(program).isAbsolute());
    QVERIFY2(text.contains("\nExec=" + Autostart::execValue(program) + "\n"), qPrintable(text));

    dialog.show();
    QVERIFY(dialog.startAtLogonBox()->isChecked());
    dialog.startAtLogonBox()->setChecked(false);
    dialog.onOkButtonClicked();
    QVERIFY(!QFile::exists(entry));

    // Removing an absent entry is silent and leaves nothing behind.
    dialog.show();
    QVERIFY(!dialog.startAtLogonBox()->isChecked());
    dialog.onOkButtonClicked();
    QVERIFY(!QFile::exists(entry));
}

void TestOptions::cancelLeavesLogonEntry()
{
    OptionsDialog dialog;
    dialog.show();
    dialog.startAtLogonBox()->setChecked(true);
    dialog.onCancelButtonClicked();
    QVERIFY(!QFile::exists(Autostart::entryPath()));

    QVERIFY(Autostart::enable("/opt/kestrova/kestrova"));
    dialog.show();
    QVERIFY(dialog.startAtLogonBox()->isChecked());
    dialog.startAtLogonBox()->setChecked(false);
    dialog.onCancelButtonClicked();
    QVERIFY(QFile::exists(Autostart::entryPath()));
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
    QCOMPARE(Autostart::execValue(path), exec);
    QVERIFY(!Autostart::execValue(path).contains('\n'));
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
    QVERIFY(!OptionsKey().isOpen());

    QVERIFY(!::readStartupOptions().showSplash);
    OptionsDialog dialog;
    dialog.loadMainWindowSettings();
    QVERIFY(!dialog.autoSaveSettings());
    QVERIFY(dialog.openFileButton()->isChecked());

    dialog.show();
    dialog.askSaveOnExitBox()->setChecked(true);
    dialog.showTrayIconBox()->setChecked(true);
    dialog.startAtLogonBox()->setChecked(true);
    QSignalSpy trayChosen(&dialog, &OptionsDialog::trayIconChosen);
    dialog.onOkButtonClicked();
    QVERIFY(dialog.autoSaveSettings());
    QCOMPARE(trayChosen.size(), 1);
    QVERIFY(trayChosen.first().first().toBool());
    QVERIFY(QFile::exists(Autostart::entryPath()));
    QVERIFY(!QFile::exists(blocker + "/settings"));

    // The reachable store was left alone.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir);
    const QSettings settings = storedOptions();
    QCOMPARE(settings.allKeys().size(), 3);
    QVERIFY(!settings.contains("HideIconTray"));
}

QTEST_MAIN(TestOptions)
#include "tst_options.moc"

// The main window's menu: its captions, "Exit" with Ctrl+Q, and "Help → Quick Guide".
#include "app/MainWindow.h"
#include "app/QuickGuide.h"
#include "tests/support/RecordingSeam.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

QStringList menuTexts(const QList<QAction *> &actions)
{
    QStringList texts;
    for (const QAction *action : actions)
        texts << action->text();
    return texts;
}

QAction *menuEntry(MainWindow &window, const QString &menu, const QString &entry)
{
    for (QAction *top : window.menuBar()->actions()) {
        if (top->text() != menu || !top->menu())
            continue;
        for (QAction *action : top->menu()->actions())
            if (action->text() == entry)
                return action;
    }
    return nullptr;
}

// Takes the URLs that the program hands to the desktop, in place of the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

} // namespace

class TestMenu : public QObject {
    Q_OBJECT

private slots:
    void menuCaptions();
    void exitRunsTheCloseQuestion_data();
    void exitRunsTheCloseQuestion();
    void quickGuideFound_data();
    void quickGuideFound();
    void quickGuideOpensFromTheHelpMenu();
};

void TestMenu::menuCaptions()
{
    MainWindow window;
    window.connectCommand(MainCommand::WriteSingleRegister, [] {});
    window.connectCommand(MainCommand::ComPortSettings, [] {});
    window.connectCommand(MainCommand::Options, [] {});
    window.connectCommand(MainCommand::About, [] {});
    window.connectCommand(MainCommand::PortStatistics, [] {});
    QCOMPARE(menuTexts(window.menuBar()->actions()),
             QStringList({"File", "Write Single Register", "View", "Settings", "Help"}));
    QVERIFY(menuEntry(window, "View", "Port Statistics"));
    QVERIFY(menuEntry(window, "File", "Exit"));
    QVERIFY(menuEntry(window, "Settings", "ComPort Settings"));
    QVERIFY(menuEntry(window, "Settings", "Options"));
    QVERIFY(menuEntry(window, "Help", "Quick Guide"));
    QVERIFY(menuEntry(window, "Help", "About"));
}

void TestMenu::exitRunsTheCloseQuestion_data()
{
    QTest::addColumn<bool>("byShortcut");
    QTest::addColumn<bool>("answer");
    QTest::newRow("menu, confirmed") << false << true;
    QTest::newRow("menu, cancelled") << false << false;
    QTest::newRow("Ctrl+Q, confirmed") << true << true;
    QTest::newRow("Ctrl+Q, cancelled") << true << false;
}

void TestMenu::exitRunsTheCloseQuestion()
{
    QFETCH(bool, byShortcut);
    QFETCH(bool, answer);
    MainWindow window;
    int asked = 0;
    window.setCloseQuery([&] {
        ++asked;
        return answer;
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QAction *exit = menuEntry(window, "File", "Exit");
    QVERIFY(exit);
    QCOMPARE(exit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    if (byShortcut)
        QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    else
        exit->trigger();
    QCOMPARE(asked, 1);
    QCOMPARE(window.isVisible(), !answer);
}

void TestMenu::quickGuideFound_data()
{
    QTest::addColumn<QString>("guideAt");
    QTest::addColumn<QString>("expected");
    QTest::newRow("beside the program") << "bin/QuickGuide.pdf" << "bin/QuickGuide.pdf";
    QTest::newRow("installed layout") << "share/kestrova/QuickGuide.pdf" << "share/kestrova/QuickGuide.pdf";
    QTest::newRow("none") << QString() << QString();
    QTest::newRow("a folder of that name is no guide") << "bin/QuickGuide.pdf/" << QString();
}

void TestMenu::quickGuideFound()
{
    QFETCH(QString, guideAt);
    QFETCH(QString, expected);
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    QDir(prefix.path()).mkpath("bin");
    if (guideAt.endsWith('/')) {
        QDir(prefix.path()).mkpath(guideAt);
    } else if (!guideAt.isEmpty()) {
        QDir(prefix.path()).mkpath(QFileInfo(guideAt).path());
        QFile guide(prefix.filePath(guideAt));
        QVERIFY(guide.open(QIODevice::WriteOnly));
        guide.write("%PDF-1.4\n");
    }
    const QString found = quickGuidePath(prefix.filePath("bin"));
    QCOMPARE(found, expected.isEmpty() ? QString() : prefix.filePath(expected));
}

void TestMenu::quickGuideOpensFromTheHelpMenu()
{
    // The guide made by the build, put beside this program for the time of the test.
    const QString built = QStringLiteral(KESTROVA_BINARY_DIR "/src/app/QuickGuide.pdf");
    QVERIFY2(QFileInfo(built).size() > 1000, "the build made no Quick Guide");
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath("QuickGuide.pdf");
    QFile::remove(beside);

    MainWindow window;
    UrlCatcher catcher;
    QAction *guide = menuEntry(window, "Help", "Quick Guide");
    QVERIFY(guide);
    guide->trigger(); // no guide: nothing is opened, nothing is said
    QVERIFY(catcher.urls.isEmpty());

    QVERIFY(QFile::copy(built, beside));
    guide->trigger();
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(beside)});

    // Nothing that opens a PDF: the operator is told where the guide is.
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QTemporaryDir emptyPath;
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", emptyPath.path().toLocal8Bit());
        RecordingSeam seam;
        guide->trigger();
        qputenv("PATH", path);
        QCOMPARE(seam.messages.size(), 1);
        QVERIFY2(seam.messages.first().startsWith("Error: No program here opens PDF files")
                     && seam.messages.first().contains(QDir::toNativeSeparators(beside)),
                 qPrintable(seam.messages.first()));
    }
    QFile::remove(beside);
}

QTEST_MAIN(TestMenu)
#include "tst_menu.moc"

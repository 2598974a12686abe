/*
 * Checks which icon, buttons, caption and text the real message boxes show. A modal box blocks its
 * caller, so runBox() starts a BoxWatcher whose timer fires inside the box's own event loop,
 * copies what is on screen into a SeenBox and dismisses the box, which lets the call return. The
 * tests then compare that record. One test calls the MessageBoxSeam directly, the other reaches it
 * through a ChartsPage, which needs the seam installed beforehand.
 */
#include "app/MessageBoxSeam.h"
#include "charts/windows/ChartsPage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// What the box on screen showed, read while it is open; the box is then answered
// with its escape button.
struct SeenBox {
    // Boxes seen during one call. The other fields hold the last box, so tests check for 1 before
    // relying on them.
    int shown = 0;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QString caption;
    QString text;
};

class BoxWatcher : public QObject {
public:
    explicit BoxWatcher(SeenBox &seen) : seen(seen)
    {
        // The timer repeats, so a tick without a visible message box does nothing and the next one
        // looks again. The cast gives null when no modal widget is open or it is of another class.
        connect(&poll, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // Written with this-> because the constructor's parameter has the same name and is not
            // captured by the lambda.
            ++this->seen.shown;
            this->seen.icon = box->icon();
            this->seen.buttons = box->standardButtons();
            this->seen.caption = box->windowTitle();
            this->seen.text = box->text();
            // Comes after the reading: it closes the box and lets the blocked call go on.
            box->reject();
        });
        poll.start(10);
    }

private:
    // Refers to the caller's record, which has to outlive the watcher.
    SeenBox &seen;
    QTimer poll;
};

// The record is declared before the watcher and so outlives it. If the call opens no box, shown
// stays 0.
SeenBox runBox(const std::function<void()> &call)
{
    SeenBox seen;
    BoxWatcher watcher(seen);
    call();
    return seen;
}

} // namespace

class TestMessageIcons : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void iconOfEachBox_data();
    void iconOfEachBox();
    void fileWithoutDataShowsTheErrorIcon();
    void cleanupTestCase();

private:
    MessageBoxSeam seam;
    QTemporaryDir home;
};

void TestMessageIcons::initTestCase()
{
    qunsetenv("KESTROVA_NONINTERACTIVE");
    qputenv("KESTROVA_HOME", home.path().toLocal8Bit());
    // The seam is installed by pointer, so cleanupTestCase() takes it out again before this object
    // and its member are destroyed.
    MessageSeam::install(&seam);
}

void TestMessageIcons::cleanupTestCase()
{
    MessageSeam::install(nullptr);
}

void TestMessageIcons::iconOfEachBox_data()
{
    // Number of the seam method to call, decoded by the switch in iconOfEachBox().
    QTest::addColumn<int>("call");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("buttons");
    const int yesNo = QMessageBox::Yes | QMessageBox::No;
    QTest::newRow("error message") << 0 << "Error" << int(QMessageBox::Critical) << int(QMessageBox::Ok);
    // Same call as the row above with another caption: show() takes no icon, so the icon has to
    // follow from the caption.
    QTest::newRow("warning message") << 0 << "Warning" << int(QMessageBox::Warning) << int(QMessageBox::Ok);
    // The caption alone would give the warning icon here, so this row shows that the explicit
    // variant overrides it.
    QTest::newRow("refusal under Warning") << 1 << "Warning" << int(QMessageBox::Critical) << int(QMessageBox::Ok);
    QTest::newRow("question") << 2 << "Warning" << int(QMessageBox::Question) << yesNo;
    QTest::newRow("question with the error icon") << 3 << "Warning" << int(QMessageBox::Critical) << yesNo;
    QTest::newRow("OK or Cancel with the error icon")
        << 4 << "Kestrova" << int(QMessageBox::Critical) << int(QMessageBox::Ok | QMessageBox::Cancel);
}

void TestMessageIcons::iconOfEachBox()
{
    QFETCH(int, call);
    QFETCH(QString, caption);
    QFETCH(int, icon);
    QFETCH(int, buttons);
    const QString text = QStringLiteral("Something to say");
    const SeenBox seen = runBox([&] {
        switch (call) {
        case 0: seam.show(caption, text); break;
        case 1: seam.showWithErrorIcon(caption, text); break;
        case 2: seam.ask(caption, text); break;
        case 3: seam.askWithErrorIcon(caption, text); break;
        // Takes call 4, the one row with OK and Cancel.
        default: seam.askCancellableWithErrorIcon(caption, text, false); break;
        }
    });
    QCOMPARE(seen.shown, 1);
    QCOMPARE(int(seen.icon), icon);
    QCOMPARE(int(seen.buttons), buttons);
    QCOMPARE(seen.caption, caption);
    QCOMPARE(seen.text, text);
}

// A table without rows is a fault of the file: the box offering another one shows
// the error icon, not a question mark.
void TestMessageIcons::fileWithoutDataShowsTheErrorIcon()
{
    // The file gets a heading row and nothing else, and is closed before the page reads it.
    const QString path = QDir(home.path()).filePath("empty.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Time\tDate\tFlow\r\n");
    file.close();
    ChartsPage page;
    // Goes through the installed seam. Dismissing the box declines the offer of another file, so
    // openFile() returns.
    const SeenBox seen = runBox([&] { page.openFile(path); });
    QCOMPARE(seen.shown, 1);
    QCOMPARE(seen.text, QStringLiteral("File has no data! Select a new file.."));
    QCOMPARE(seen.caption, QStringLiteral("Kestrova"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons, QMessageBox::Ok | QMessageBox::Cancel);
}

QTEST_MAIN(TestMessageIcons)
#include "tst_messageicons.moc"

// What screen readers and other accessibility clients (AT-SPI on Linux) see of
// Kestrova: a name for every control, the cells of the lists and grids, captions
// that fit, and dialogs that work from the keyboard.
#include "acquisition/polling/PortRegistry.h"
#include "app/AboutDialog.h"
#include "app/ChannelList.h"
#include "app/GroupsTree.h"
#include "app/InstallChartsPage.h"
#include "app/MainWindow.h"
#include "app/OptionsDialog.h"
#include "app/PortStatisticsFeed.h"
#include "app/PortStatisticsWindow.h"
#include "app/SplashWindow.h"
#include "channels/ChannelDialog.h"
#include "channels/ChannelDialogPages.h"
#include "channels/EthernetNodeDialog.h"
#include "channels/RegisterWriteDialog.h"
#include "channels/SerialPortDialog.h"
#include "charts/windows/ChartsPage.h"
#include "charts/windows/GraphWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// The windows of a running program, made as the entry sequence makes them.
struct Program {
    // The initializers pass members to one another, so the declaration order below matters: the
    // registry takes the main window, the dialogs take the registry, and the statistics window
    // takes its feed.
    Program()
        : registry(&mainWindow), channelDialog(registry), serialPortDialog(registry), registerWriteDialog(registry),
          ethernetDialog(registry), statisticsFeed(registry), statisticsWindow(statisticsFeed)
    {
        mainWindow.setPortRegistry(&registry);
        // The handlers are empty: these commands count as connected, but triggering one opens
        // nothing.
        for (MainCommand command : {MainCommand::AddNewChannel, MainCommand::WriteSingleRegister,
                                    MainCommand::ComPortSettings, MainCommand::Options, MainCommand::About,
                                    MainCommand::PortStatistics})
            mainWindow.connectCommand(command, [] {});
        installChartsPage(mainWindow, chartsPage, optionsDialog);
        // The graph window is not in windows(); a test that needs it goes through this pointer.
        graphWindow = mainWindow.createChannelGraphWindow(QStringLiteral("Flow"), {0, 0});
        graphWindow->setDialogButtonsVisible(true);
    }

    QList<QWidget *> windows()
    {
        return {&mainWindow,          &optionsDialog,  &channelDialog, &aboutDialog, &serialPortDialog,
                &registerWriteDialog, &ethernetDialog, &splashWindow, &statisticsWindow};
    }

    // Nothing of the operator's is read or written.
    struct Home {
        // Home is the first member, so the variable points into the temporary folder before any
        // window is constructed, and it is unset only after the last window is destroyed.
        Home() { qputenv("KESTROVA_HOME", dir.path().toLocal8Bit()); }
        ~Home() { qunsetenv("KESTROVA_HOME"); }
        QTemporaryDir dir;
    } home;
    MainWindow mainWindow;
    PortRegistry registry;
    OptionsDialog optionsDialog;
    ChannelDialog channelDialog;
    AboutDialog aboutDialog;
    SerialPortDialog serialPortDialog;
    RegisterWriteDialog registerWriteDialog;
    EthernetNodeDialog ethernetDialog;
    PortStatisticsFeed statisticsFeed;
    PortStatisticsWindow statisticsWindow;
    SplashWindow splashWindow;
    ChartsPage chartsPage;
    GraphWindow *graphWindow = nullptr;
};

// A control the operator works with: it takes the keyboard focus or is a button.
bool isControl(const QWidget *widget)
{
    // Qt's own parts (scroll and extension buttons, headers, a combo's popup) speak for themselves.
    if (widget->objectName().startsWith(QLatin1String("qt_")) || widget->inherits("QHeaderView")
        || widget->inherits("QTableCornerButton") || widget->inherits("QComboBoxListView"))
        return false;
    // Labels, frames and other widgets that match none of these types fall through to false and
    // need no name.
    if (qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractItemView *>(widget))
        return !qobject_cast<const QComboBox *>(widget->parentWidget()); // a combo's own line edit is the combo
    return false;
}

// Identifies a widget in a failure message. An object name may be empty, so the class, the
// parent's object name (the "beside" part) and the window title are added to help find it.
QString describe(const QWidget *widget)
{
    const QWidget *besideIt = widget->parentWidget();
    return QStringLiteral("%1 '%2' beside '%3' in %4")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
             besideIt ? besideIt->objectName() : QString(), widget->window()->windowTitle());
}

} // namespace

// Qt Test runs the slots in the order declared here. Each builds its own widgets, so a slot can be
// moved or run alone; enterPressesTheMainButton runs once for each row of its _data slot.
class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void everyControlHasAName();
    void channelListExposesItsCells();
    void valueGridExposesItsCells();
    void groupsTreeExposesItsNodes();
    void captionsFit();
    void dialogsCloseWithEscape();
    void enterPressesTheMainButton_data();
    void enterPressesTheMainButton();
};

// Nameless controls are gathered over all the windows and reported together at the end, so one run
// lists every one of them instead of stopping at the first.
void TestAccessibility::everyControlHasAName()
{
    Program program;
    QStringList unnamed;
    for (QWidget *window : program.windows()) {
        window->show();
        // findChildren does not look at visibility, so controls on hidden tab pages are checked
        // too.
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            if (!isControl(widget))
                continue;
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(accessible);
            // A name made of blanks counts as no name, since a screen reader would have nothing to
            // say.
            if (accessible->text(QAccessible::Name).trimmed().isEmpty())
                unnamed << describe(widget);
        }
        window->hide();
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));

    // Buttons that show a sign are named by their hint; fields by their caption.
    const auto nameOf = [](QWidget *widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    };
    QCOMPARE(nameOf(program.graphWindow->findChild<QToolButton *>("zoomOutButton")), QString("Zoom Out"));
    QCOMPARE(nameOf(program.channelDialog.modbusPage()->slaveIdEdit), QString("Slave ID"));
}

void TestAccessibility::channelListExposesItsCells()
{
    ChannelList list;
    // The nine texts fill columns 0 to 8. The value has a column of its own, filled by the next
    // call.
    list.addRow({"Flow", "Plant", "1000", "50", "500", "COM3", "1", "3", "0"});
    list.showChannelValue("Flow", "23.5");
    list.show();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&list);
    QVERIFY(accessible);
    QAccessibleTableInterface *table = accessible->tableInterface();
    QVERIFY(table);
    // One row was added, so a count of 1 also shows that the header is not counted as a row.
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->columnCount(), ChannelList::ColumnCount);
    QCOMPARE(table->cellAt(0, 0)->text(QAccessible::Name), QString("Flow"));
    QCOMPARE(table->cellAt(0, ChannelList::ValueColumn)->text(QAccessible::Name), QString("23.5"));
    QCOMPARE(table->columnDescription(2), QString("Read Interval (ms)"));
}

void TestAccessibility::valueGridExposesItsCells()
{
    GraphWindow window;
    window.feedChartPoint("Flow", Sample{44986.5, 23.5, "23.5"}, 0xFF);
    window.show();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(window.grid());
    QVERIFY(accessible && accessible->tableInterface());
    QAccessibleTableInterface *table = accessible->tableInterface();
    // The fed point need not be in the grid at once. The macro keeps the event loop running and
    // tries again until the row is there or its time limit ends the test.
    QTRY_COMPARE(table->rowCount(), 1);
    QVERIFY(table->columnCount() >= 2);
    QVERIFY(!table->cellAt(0, 0)->text(QAccessible::Name).isEmpty());
    // Compared with the model's own text and not with a literal, so the check holds whatever
    // format the grid gives the number.
    QCOMPARE(table->cellAt(0, 1)->text(QAccessible::Name), window.grid()->model()->index(0, 1).data().toString());
}

void TestAccessibility::groupsTreeExposesItsNodes()
{
    MainWindow window;
    window.addChannelNode({0, 0}, "Plant", "Flow");
    // Only rows laid out in the view become accessible children. Without expanding, "Plant" and
    // "Flow" could stay hidden below "Groups".
    window.groupsTree()->expandAll();
    window.show();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(window.groupsTree());
    QVERIFY(accessible);
    QStringList texts;
    // The children form one flat list that may hold header cells as well, so the test looks for
    // the three texts and does not compare the whole list.
    for (int i = 0; i < accessible->childCount(); ++i)
        texts << accessible->child(i)->text(QAccessible::Name);
    QVERIFY2(texts.contains("Groups") && texts.contains("Plant") && texts.contains("Flow"), qPrintable(texts.join(',')));
}

// Measures texts against the width their widgets really got, and collects every cut one before
// failing, as everyControlHasAName does with names.
void TestAccessibility::captionsFit()
{
    Program program;
    QStringList cut;
    for (QWidget *window : program.windows()) {
        window->show();
        // Widths are final only after the layouts have run, so the window must be on screen before
        // anything is measured.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The title bar needs the caption's width and room for its buttons.
        QFont titleFont = QApplication::font();
        // The caption is measured in the bold application font with 96 px added. A title 200 px
        // wide therefore needs a window of at least 296 px; frameless windows have no title bar
        // and are left out.
        titleFont.setBold(true);
        if (!(window->windowFlags() & Qt::FramelessWindowHint)
            && window->width() < QFontMetrics(titleFont).horizontalAdvance(window->windowTitle()) + 96)
            cut << QStringLiteral("the caption of %1 (%2 px)").arg(window->windowTitle()).arg(window->width());
        for (const QWidget *widget : window->findChildren<QWidget *>()) {
            // Widgets on pages behind the current tab are not visible, and their sizes may not be
            // laid out yet.
            if (!widget->isVisible())
                continue;
            QString text;
            // A label that wraps its words matches no branch here, so its text stays empty and it
            // is skipped below: it grows in height, not in width.
            if (const auto *label = qobject_cast<const QLabel *>(widget); label && !label->wordWrap())
                text = label->text();
            else if (const auto *tool = qobject_cast<const QToolButton *>(widget);
                     tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
                continue; // its text is a name for screen readers, not a caption
            else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
                text = button->text();
            // The mnemonic mark is not drawn; counting it would make "&Close" look wider than it
            // is.
            text.remove(QLatin1Char('&'));
            // Measured as one plain line, markup would count its tags and a text of several lines
            // would count them end to end.
            if (text.isEmpty() || text.contains(QLatin1Char('<')) || text.contains(QLatin1Char('\n')))
                continue;
            if (widget->fontMetrics().horizontalAdvance(text) > widget->contentsRect().width())
                cut << QStringLiteral("'%1' in %2").arg(text, describe(widget));
        }
        window->hide();
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void TestAccessibility::dialogsCloseWithEscape()
{
    Program program;
    // Listed by hand as QDialog pointers, because windows() also holds the main window, the splash
    // window and others that this test does not close with Escape.
    for (QDialog *dialog : std::initializer_list<QDialog *>{&program.optionsDialog, &program.channelDialog,
                                                            &program.serialPortDialog, &program.registerWriteDialog,
                                                            &program.ethernetDialog}) {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // The key goes where a real key press would go. A field that does not use Escape passes it
        // up to its dialog, so a field that swallows the key makes the test fail.
        QWidget *focus = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        QTest::keyClick(focus, Qt::Key_Escape);
        QVERIFY2(!dialog->isVisible(), qPrintable(dialog->windowTitle()));
    }
}

void TestAccessibility::enterPressesTheMainButton_data()
{
    // The first column is matched against window titles, the second against the text of the
    // default button.
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("button");
    QTest::newRow("options") << "Edit Chart" << "OK";
    QTest::newRow("Ethernet node") << "Ethernet Settings" << "OK";
    // Not the serial port and register write dialogs: there Enter in the port
    // field takes the typed port, and must not also press OK or write a register.
}

void TestAccessibility::enterPressesTheMainButton()
{
    QFETCH(QString, dialog);
    QFETCH(QString, button);
    Program program;
    for (QWidget *window : program.windows()) {
        if (window->windowTitle() != dialog)
            continue;
        // The whole list is compared, so a window without a default button fails, and so does one
        // with two. No key is sent: the default flag is what makes a dialog press the button on
        // Enter.
        QStringList defaults;
        for (const QPushButton *push : window->findChildren<QPushButton *>())
            if (push->isDefault())
                defaults << push->text();
        QCOMPARE(defaults, QStringList{button});
        return;
    }
    // Reached when no title matches, so a renamed window fails here and does not pass unchecked.
    QFAIL("no such dialog");
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"

#include "ChannelDialogPages.h"

#include "ColourSquare.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Names end up in semicolon lists, so ";" can never be typed into them.
const QRegularExpression NameCharacters(QStringLiteral("[^;]*"));
const QRegularExpression DigitCharacters(QStringLiteral("[0-9]*"));
const QRegularExpression SecondsCharacters(QStringLiteral("[0-9.,]*"));

QLineEdit *NewEdit(QWidget *parent, const QRegularExpression &accepted, int maxLength = 0)
{
    auto *edit = new QLineEdit(parent);
    edit->setValidator(new QRegularExpressionValidator(accepted, edit));
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

QComboBox *NewListCombo(QWidget *parent, const QStringList &items)
{
    auto *combo = new QComboBox(parent);
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    return combo;
}

QGroupBox *NewPageGroup(QWidget *page, const QString &title = {})
{
    auto *group = new QGroupBox(title, page);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(4, 4, 4, 4);
    pageLayout->addWidget(group);
    return group;
}

void AddRow(QGridLayout *grid, const QString &caption, QWidget *field, const QString &note = {})
{
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(caption), row, 0);
    grid->addWidget(field, row, 1);
    if (!note.isEmpty())
        grid->addWidget(new QLabel(note), row, 2);
}

} // namespace

TChannelPage::TChannelPage(QWidget *parent) : QWidget(parent)
{
    Group = NewPageGroup(this);
    auto *grid = new QGridLayout(Group);
    ChannelName_Edit = NewEdit(Group, NameCharacters);
    GroupNamesCombo = NewEdit(Group, NameCharacters);
    ReadInterval_Edit = NewEdit(Group, SecondsCharacters, 7);
    ResponseTime_Edit = NewEdit(Group, DigitCharacters, 3);
    TimeOut_Edit = NewEdit(Group, DigitCharacters, 4);
    AddRow(grid, QStringLiteral("Channel Name  :"), ChannelName_Edit);
    AddRow(grid, QStringLiteral("Group Name      :"), GroupNamesCombo);
    AddRow(grid, QStringLiteral("Read Interval    :"), ReadInterval_Edit, QStringLiteral("(0.010 - 9999999 sec)"));
    AddRow(grid, QStringLiteral("Response Time  :"), ResponseTime_Edit, QStringLiteral("(1 - 999 msec)"));
    AddRow(grid, QStringLiteral("Timeout               :"), TimeOut_Edit, QStringLiteral("(1 - 9999 msec)"));
    grid->setRowStretch(grid->rowCount(), 1);
}

const QStringList TModbusPage::CommTypeItems = {
    QStringLiteral("Serial"),
    QStringLiteral("Over TCP/IP"),
    QStringLiteral("Modbus TCP/IP"),
};

// Sorted by text, as the list shows them; index 0, 1, 2 = function 1, 3, 4.
const QStringList TModbusPage::FunctionItems = {
    QStringLiteral("Read Coils (0xxxx)"),
    QStringLiteral("Read Holding Registers (4XXXX)"),
    QStringLiteral("Read Input Registers (3XXXX)"),
};

// Index = IOType; the inner spaces line the type codes up and are part of the items.
const QStringList TModbusPage::IOTypeItems = {
    QStringLiteral("Signed Integer                 S16"),
    QStringLiteral("Unsigned Integer             U16"),
    QStringLiteral("Signed Long                    L32"),
    QStringLiteral("Unsigned Long                UL32"),
    QStringLiteral("Float                                F32"),
    QStringLiteral("Reverse Unsigned Long  RUL32"),
    QStringLiteral("Reverse Long                  RL32"),
};

TModbusPage::TModbusPage(QWidget *parent) : QWidget(parent)
{
    Group = NewPageGroup(this);
    auto *grid = new QGridLayout(Group);
    grid->setVerticalSpacing(3);

    auto *kindRow = new QWidget(Group);
    auto *kindLayout = new QHBoxLayout(kindRow);
    kindLayout->setContentsMargins(0, 0, 0, 0);
    RadioGroup1 = new QButtonGroup(this);
    for (int kind = 0; kind < CommTypeItems.size(); ++kind) {
        auto *button = new QRadioButton(CommTypeItems[kind], kindRow);
        RadioGroup1->addButton(button, kind);
        kindLayout->addWidget(button);
    }
    RadioGroup1->button(0)->setChecked(true);
    connect(RadioGroup1, &QButtonGroup::idToggled, this, [this](int kind, bool checked) {
        if (checked)
            emit CommTypeChanged(kind);
    });
    grid->addWidget(kindRow, 0, 0, 1, 4);

    COMPort_ComboBox = new QComboBox(Group);
#ifndef Q_OS_WIN
    // Pseudo-terminals and device links are not listed by the system, so a path may be typed.
    COMPort_ComboBox->setEditable(true);
    COMPort_ComboBox->setInsertPolicy(QComboBox::NoInsert);
#endif
    Configure_Button = new QPushButton(QStringLiteral("Configure"), Group);
    grid->addWidget(new QLabel(QStringLiteral("COM Port :")), 1, 0);
    grid->addWidget(COMPort_ComboBox, 1, 1);
    grid->addWidget(Configure_Button, 1, 2);

    ComboBox1 = new QLineEdit(Group);
    ComboBox1->setReadOnly(true);
    ConfNode_Button = new QPushButton(QStringLiteral("Conf."), Group);
    AddNode_Button = new QPushButton(QStringLiteral("Add New"), Group);
    grid->addWidget(new QLabel(QStringLiteral("Ethernet Node")), 2, 0);
    grid->addWidget(ComboBox1, 2, 1);
    grid->addWidget(ConfNode_Button, 2, 2);
    grid->addWidget(AddNode_Button, 2, 3);

    SlaveID_Edit = NewEdit(Group, DigitCharacters, 3);
    Function_Edit = NewListCombo(Group, FunctionItems);
    Offset_Edit = NewEdit(Group, DigitCharacters, 6);
    IOType_ComboBox = NewListCombo(Group, IOTypeItems);
    const struct {
        const char *caption;
        QWidget *field;
        const char *note;
    } rows[] = {
        {"Slave ID  :", SlaveID_Edit, "(1 - 274)"},
        {"Function  :", Function_Edit, ""},
        {"Offset      :", Offset_Edit, "(0 - 65535)"},
        {"I/O Type :", IOType_ComboBox, ""},
    };
    for (const auto &row : rows) {
        const int line = grid->rowCount();
        grid->addWidget(new QLabel(QString::fromLatin1(row.caption)), line, 0);
        if (*row.note) {
            grid->addWidget(row.field, line, 1);
            grid->addWidget(new QLabel(QString::fromLatin1(row.note)), line, 2, 1, 2);
        } else {
            grid->addWidget(row.field, line, 1, 1, 3); // the list items are long
        }
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(grid->rowCount(), 1);
}

int TModbusPage::CommType() const
{
    return RadioGroup1->checkedId();
}

void TModbusPage::SetCommType(int kind)
{
    if (QAbstractButton *button = RadioGroup1->button(kind))
        button->setChecked(true);
}

void TModbusPage::SetPortItems(const QStringList &names)
{
    COMPort_ComboBox->clear();
    COMPort_ComboBox->addItems(names);
    COMPort_ComboBox->setCurrentIndex(-1);
}

TChartPage::TChartPage(QWidget *parent) : QWidget(parent)
{
    auto *pageLayout = new QHBoxLayout(this);
    pageLayout->setContentsMargins(4, 4, 4, 4);
    Group = new QGroupBox(this);
    pageLayout->addWidget(Group);
    auto *grid = new QGridLayout(Group);
    const struct {
        const char *caption;
        QPushButton **button;
        ColourSquare **shape;
    } rows[] = {
        {"Channel Color", &ChannelColor_Button, &ChannelColor_Shape},
        {"Background Color", &BackgroundColor_Button, &BackgroundColor_Shape},
        {"Grid Color", &GridColor_Button, &GridColor_Shape},
        {"Axis Color", &AxisColor_Button, &AxisColor_Shape},
    };
    for (const auto &row : rows) {
        const int line = grid->rowCount();
        *row.button = new QPushButton(QString::fromLatin1(row.caption), Group);
        *row.shape = new ColourSquare(Group);
        grid->addWidget(*row.button, line, 0);
        grid->addWidget(*row.shape, line, 1);
    }
    grid->setRowStretch(grid->rowCount(), 1);

    // Outside the group: the dialog enables the list on its own.
    ChannelsListView = new QTreeWidget(this);
    ChannelsListView->setColumnCount(1);
    ChannelsListView->setHeaderLabels({QStringLiteral("Channel Name")});
    ChannelsListView->setRootIsDecorated(false);
    ChannelsListView->setUniformRowHeights(true);
    ChannelsListView->setToolTip(QStringLiteral("Select channels to observe in graph panel"));
    pageLayout->addWidget(ChannelsListView, 1);
}

const QStringList TLoggingPage::ValueFormatItems = {
    QStringLiteral("0"),     QStringLiteral("0.0"),     QStringLiteral("0.00"),     QStringLiteral("0.000"),
    QStringLiteral("0.0000"), QStringLiteral("0.00000"), QStringLiteral("0.000000"),
};

TLoggingPage::TLoggingPage(QWidget *parent) : QWidget(parent)
{
    Group = NewPageGroup(this);
    auto *layout = new QHBoxLayout(Group);

    auto *folderGroup = new QGroupBox(QStringLiteral("Logging Directory"), Group);
    auto *folderLayout = new QVBoxLayout(folderGroup);
    folderLayout->setContentsMargins(2, 2, 2, 2);
    DirectoryModel = new QFileSystemModel(this);
    DirectoryModel->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    DirectoryModel->setRootPath(QDir::rootPath());
    DirectoryListBox1 = new QTreeView(folderGroup);
    DirectoryListBox1->setModel(DirectoryModel);
    DirectoryListBox1->setHeaderHidden(true);
    DirectoryListBox1->setIndentation(10);
    DirectoryListBox1->header()->setStretchLastSection(false);
    DirectoryListBox1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    for (int column = 1; column < DirectoryModel->columnCount(); ++column)
        DirectoryListBox1->hideColumn(column);
    DirectoryListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    folderMenu = new QMenu(DirectoryListBox1);
    CreateFolder_Action = folderMenu->addAction(QStringLiteral("Create New Folder"));
    connect(DirectoryListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { folderMenu->popup(DirectoryListBox1->viewport()->mapToGlobal(at)); });
    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    currentFolder = QDir::toNativeSeparators(DirectoryModel->filePath(current));
            });
    folderLayout->addWidget(DirectoryListBox1);
    layout->addWidget(folderGroup, 3);

    auto *fields = new QWidget(Group);
    auto *grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    ComboValueFormat = NewListCombo(fields, ValueFormatItems);
    EditFileInterval = NewEdit(fields, DigitCharacters, 6);
    EditFolderInterval = NewEdit(fields, DigitCharacters, 4);
    EditTitleName = new QLineEdit(fields);
    logChangesOnly = new QCheckBox(QStringLiteral("Log Changes Only"), fields);
    AddRow(grid, QStringLiteral("Value Format :"), ComboValueFormat);
    AddRow(grid, QStringLiteral("New File Interval :"), EditFileInterval, QStringLiteral("min."));
    AddRow(grid, QStringLiteral("New Folder Interval :"), EditFolderInterval, QStringLiteral("hr."));
    AddRow(grid, QStringLiteral("Title :"), EditTitleName);
    grid->addWidget(logChangesOnly, grid->rowCount(), 0, 1, 3);
    grid->setRowStretch(grid->rowCount(), 1);
    layout->addWidget(fields, 2);
}

void TLoggingPage::ShowFolder(const QString &path)
{
    currentFolder = QDir::toNativeSeparators(QDir::cleanPath(path));
    const QModelIndex shown = DirectoryModel->index(QDir::fromNativeSeparators(currentFolder));
    if (!shown.isValid())
        return;
    DirectoryListBox1->setCurrentIndex(shown);
    DirectoryListBox1->expand(shown);
    DirectoryListBox1->scrollTo(shown);
}

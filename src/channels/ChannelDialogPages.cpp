#include "channels/ChannelDialogPages.h"

#include "channels/AccessibleCaption.h"
#include "channels/ColourSquare.h"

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

QLineEdit *newNameEdit(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setValidator(new QRegularExpressionValidator(NameCharacters, edit));
    return edit;
}

QComboBox *newListCombo(QWidget *parent, const QStringList &items)
{
    auto *combo = new QComboBox(parent);
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    return combo;
}

QGroupBox *newPageGroup(QWidget *page, const QString &title = {})
{
    auto *group = new QGroupBox(title, page);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(4, 4, 4, 4);
    pageLayout->addWidget(group);
    return group;
}

void addRow(QGridLayout *grid, const QString &caption, QWidget *field, const QString &note = {})
{
    const int row = grid->rowCount();
    auto *label = new QLabel(caption);
    nameAfterLabel(field, label);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    if (!note.isEmpty())
        grid->addWidget(new QLabel(note), row, 2);
}

void addCaptionedField(QGridLayout *grid, int row, int column, const QString &caption, QWidget *field)
{
    auto *label = new QLabel(caption);
    nameAfterLabel(field, label);
    grid->addWidget(label, row, column);
    grid->addWidget(field, row, column + 1);
}

} // namespace

ChannelPage::ChannelPage(QWidget *parent) : QWidget(parent)
{
    group = newPageGroup(this);
    auto *grid = new QGridLayout(group);
    channelNameEdit = newNameEdit(group);
    groupNameEdit = newNameEdit(group);
    readIntervalEdit = new QLineEdit(group);
    responseTimeEdit = new QLineEdit(group);
    timeOutEdit = new QLineEdit(group);
    addRow(grid, QStringLiteral("Channel Name  :"), channelNameEdit);
    addRow(grid, QStringLiteral("Group Name      :"), groupNameEdit);
    addRow(grid, QStringLiteral("Read Interval    :"), readIntervalEdit, QStringLiteral("(0.010 - 9999999 sec)"));
    addRow(grid, QStringLiteral("Response Time  :"), responseTimeEdit, QStringLiteral("(1 - 999 msec)"));
    addRow(grid, QStringLiteral("Timeout               :"), timeOutEdit, QStringLiteral("(1 - 9999 msec)"));

    auto *scaling = new QGroupBox(QStringLiteral("Scaling (value = raw × Scale + Scale Offset)"), group);
    auto *scalingGrid = new QGridLayout(scaling);
    scaleEdit = new QLineEdit(scaling);
    scaleEdit->setObjectName(QStringLiteral("scaleEdit"));
    scaleOffsetEdit = new QLineEdit(scaling);
    scaleOffsetEdit->setObjectName(QStringLiteral("scaleOffsetEdit"));
    unitEdit = newNameEdit(scaling);
    unitEdit->setObjectName(QStringLiteral("unitEdit"));
    scalingPreview = new QLabel(scaling);
    scalingPreview->setObjectName(QStringLiteral("scalingPreview"));
    // Two rows: the numbers, then the unit with the preview beside it.
    addCaptionedField(scalingGrid, 0, 0, QStringLiteral("Scale :"), scaleEdit);
    addCaptionedField(scalingGrid, 0, 2, QStringLiteral("Scale Offset :"), scaleOffsetEdit);
    addCaptionedField(scalingGrid, 1, 0, QStringLiteral("Unit :"), unitEdit);
    scalingGrid->addWidget(scalingPreview, 1, 2, 1, 2);
    grid->addWidget(scaling, grid->rowCount(), 0, 1, 3);
    grid->setRowStretch(grid->rowCount(), 1);
}

const QStringList ModbusPage::CommTypeItems = {
    QStringLiteral("Serial"),
    QStringLiteral("Over TCP/IP"),
    QStringLiteral("Modbus TCP/IP"),
};

// Index = the stored number (functionFromListIndex): 0, 1, 2, 3 = function 1, 3, 4, 2.
const QStringList ModbusPage::FunctionItems = {
    QStringLiteral("Read Coils (0xxxx)"),
    QStringLiteral("Read Holding Registers (4XXXX)"),
    QStringLiteral("Read Input Registers (3XXXX)"),
    QStringLiteral("Read Discrete Inputs (1XXXX)"),
};

// Index = ioType; the inner spaces line the type codes up and are part of the items.
const QStringList ModbusPage::IOTypeItems = {
    QStringLiteral("Signed Integer                 S16"),
    QStringLiteral("Unsigned Integer             U16"),
    QStringLiteral("Signed Long                    L32"),
    QStringLiteral("Unsigned Long                UL32"),
    QStringLiteral("Float                                F32"),
    QStringLiteral("Reverse Unsigned Long  RUL32"),
    QStringLiteral("Reverse Long                  RL32"),
    QStringLiteral("Signed Long Long             L64"),
    QStringLiteral("Unsigned Long Long         UL64"),
    QStringLiteral("Double                             F64"),
    QStringLiteral("Reverse Float                   RF32"),
    QStringLiteral("Reverse Long Long           RL64"),
    QStringLiteral("Reverse Unsigned Long Long  RUL64"),
    QStringLiteral("Reverse Double                RF64"),
};

ModbusPage::ModbusPage(QWidget *parent) : QWidget(parent)
{
    group = newPageGroup(this);
    auto *grid = new QGridLayout(group);
    grid->setVerticalSpacing(3);

    auto *kindRow = new QWidget(group);
    auto *kindLayout = new QHBoxLayout(kindRow);
    kindLayout->setContentsMargins(0, 0, 0, 0);
    protocolGroup = new QButtonGroup(this);
    for (int kind = 0; kind < CommTypeItems.size(); ++kind) {
        auto *button = new QRadioButton(CommTypeItems[kind], kindRow);
        protocolGroup->addButton(button, kind);
        kindLayout->addWidget(button);
    }
    protocolGroup->button(0)->setChecked(true);
    connect(protocolGroup, &QButtonGroup::idToggled, this, [this](int kind, bool checked) {
        if (checked)
            emit commTypeChanged(kind);
    });
    grid->addWidget(kindRow, 0, 0, 1, 4);

    portCombo = new QComboBox(group);
#ifndef Q_OS_WIN
    // Pseudo-terminals and device links are not listed by the system, so a path may be typed.
    portCombo->setEditable(true);
    portCombo->setInsertPolicy(QComboBox::NoInsert);
#endif
    configureButton = new QPushButton(QStringLiteral("Configure"), group);
    auto *portLabel = new QLabel(QStringLiteral("COM Port :"));
    nameAfterLabel(portCombo, portLabel);
    grid->addWidget(portLabel, 1, 0);
    grid->addWidget(portCombo, 1, 1);
    grid->addWidget(configureButton, 1, 2);

    nodeEdit = new QLineEdit(group);
    nodeEdit->setReadOnly(true);
    configureNodeButton = new QPushButton(QStringLiteral("Conf."), group);
    addNodeButton = new QPushButton(QStringLiteral("Add New"), group);
    auto *nodeLabel = new QLabel(QStringLiteral("Ethernet Node"));
    nameAfterLabel(nodeEdit, nodeLabel);
    grid->addWidget(nodeLabel, 2, 0);
    grid->addWidget(nodeEdit, 2, 1);
    grid->addWidget(configureNodeButton, 2, 2);
    grid->addWidget(addNodeButton, 2, 3);

    slaveIdEdit = new QLineEdit(group);
    functionCombo = newListCombo(group, FunctionItems);
    offsetEdit = new QLineEdit(group);
    ioTypeCombo = newListCombo(group, IOTypeItems);
    byteSwapBox = new QCheckBox(QStringLiteral("Swap the two bytes of each register"), group);
    byteSwapBox->setObjectName(QStringLiteral("byteSwapBox"));
    const struct {
        const char *caption;
        QWidget *field;
        const char *note;
    } rows[] = {
        {"Slave ID  :", slaveIdEdit, "(1 - 247)"},
        {"Function  :", functionCombo, ""},
        {"Offset      :", offsetEdit, "(0 - 65535)"},
        {"I/O Type :", ioTypeCombo, ""},
    };
    for (const auto &row : rows) {
        const int line = grid->rowCount();
        auto *label = new QLabel(QString::fromLatin1(row.caption));
        nameAfterLabel(row.field, label);
        grid->addWidget(label, line, 0);
        if (*row.note) {
            grid->addWidget(row.field, line, 1);
            grid->addWidget(new QLabel(QString::fromLatin1(row.note)), line, 2, 1, 2);
        } else {
            grid->addWidget(row.field, line, 1, 1, 3); // the list items are long
        }
    }
    grid->addWidget(byteSwapBox, grid->rowCount(), 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(grid->rowCount(), 1);
}

CommType ModbusPage::commType() const
{
    return commTypeFromNumber(protocolGroup->checkedId()).value_or(CommType::Serial);
}

void ModbusPage::setCommType(CommType kind)
{
    if (QAbstractButton *button = protocolGroup->button(commTypeNumber(kind)))
        button->setChecked(true);
}

void ModbusPage::setPortItems(const QStringList &names)
{
    portCombo->clear();
    portCombo->addItems(names);
    portCombo->setCurrentIndex(-1);
}

ChartBindingsPage::ChartBindingsPage(QWidget *parent) : QWidget(parent)
{
    auto *pageLayout = new QHBoxLayout(this);
    pageLayout->setContentsMargins(4, 4, 4, 4);
    group = new QGroupBox(this);
    pageLayout->addWidget(group);
    auto *grid = new QGridLayout(group);
    const struct {
        const char *caption;
        QPushButton **button;
        ColourSquare **shape;
    } rows[] = {
        {"Channel Color", &channelColorButton, &channelColorSwatch},
        {"Background Color", &backgroundColorButton, &backgroundColorSwatch},
        {"Grid Color", &gridColorButton, &gridColorSwatch},
        {"Axis Color", &axisColorButton, &axisColorSwatch},
    };
    for (const auto &row : rows) {
        const int line = grid->rowCount();
        *row.button = new QPushButton(QString::fromLatin1(row.caption), group);
        *row.shape = new ColourSquare(group);
        grid->addWidget(*row.button, line, 0);
        grid->addWidget(*row.shape, line, 1);
    }
    grid->setRowStretch(grid->rowCount(), 1);

    // Outside the group: the dialog enables the list on its own. Its caption says
    // which way the drawing goes: the ticked channels into this channel's window.
    auto *listColumn = new QVBoxLayout;
    listColumn->setSpacing(2);
    channelsListCaption = new QLabel(QStringLiteral("Also draw the ticked channels in this channel's window:"), this);
    channelsListCaption->setObjectName(QStringLiteral("channelsListCaption"));
    channelsListCaption->setWordWrap(true);
    listColumn->addWidget(channelsListCaption);
    channelsList = new QTreeWidget(this);
    channelsListCaption->setBuddy(channelsList);
    channelsList->setAccessibleName(QStringLiteral("Channels drawn in this window"));
    channelsList->setColumnCount(1);
    channelsList->setHeaderLabels({QStringLiteral("Channel Name")});
    channelsList->setRootIsDecorated(false);
    channelsList->setUniformRowHeights(true);
    channelsList->setToolTip(QStringLiteral("Select channels to observe in graph panel"));
    listColumn->addWidget(channelsList, 1);
    pageLayout->addLayout(listColumn, 1);
}

const QStringList LoggingPage::ValueFormatItems = {
    QStringLiteral("0"),     QStringLiteral("0.0"),     QStringLiteral("0.00"),     QStringLiteral("0.000"),
    QStringLiteral("0.0000"), QStringLiteral("0.00000"), QStringLiteral("0.000000"),
};

LoggingPage::LoggingPage(QWidget *parent) : QWidget(parent)
{
    group = newPageGroup(this);
    auto *layout = new QHBoxLayout(group);

    auto *folderGroup = new QGroupBox(QStringLiteral("Logging Directory"), group);
    auto *folderLayout = new QVBoxLayout(folderGroup);
    folderLayout->setContentsMargins(2, 2, 2, 2);
    directoryModel = new QFileSystemModel(this);
    directoryModel->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    directoryModel->setRootPath(QDir::rootPath());
    folderTree = new QTreeView(folderGroup);
    folderTree->setAccessibleName(folderGroup->title());
    folderTree->setModel(directoryModel);
    folderTree->setHeaderHidden(true);
    folderTree->setIndentation(10);
    folderTree->header()->setStretchLastSection(false);
    folderTree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    for (int column = 1; column < directoryModel->columnCount(); ++column)
        folderTree->hideColumn(column);
    folderTree->setContextMenuPolicy(Qt::CustomContextMenu);
    folderMenu = new QMenu(folderTree);
    createFolderAction = folderMenu->addAction(QStringLiteral("Create New Folder"));
    connect(folderTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { folderMenu->popup(folderTree->viewport()->mapToGlobal(at)); });
    connect(folderTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    m_currentFolder = QDir::toNativeSeparators(directoryModel->filePath(current));
            });
    folderLayout->addWidget(folderTree);
    layout->addWidget(folderGroup, 3);

    auto *fields = new QWidget(group);
    auto *grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    valueFormatCombo = newListCombo(fields, ValueFormatItems);
    fileIntervalEdit = new QLineEdit(fields);
    folderIntervalEdit = new QLineEdit(fields);
    titleNameEdit = new QLineEdit(fields);
    logChangesOnlyBox = new QCheckBox(QStringLiteral("Log Changes Only"), fields);
    addRow(grid, QStringLiteral("Value Format :"), valueFormatCombo);
    addRow(grid, QStringLiteral("New File Interval :"), fileIntervalEdit, QStringLiteral("min."));
    addRow(grid, QStringLiteral("New Folder Interval :"), folderIntervalEdit, QStringLiteral("hr."));
    addRow(grid, QStringLiteral("Title :"), titleNameEdit);
    grid->addWidget(logChangesOnlyBox, grid->rowCount(), 0, 1, 3);
    grid->setRowStretch(grid->rowCount(), 1);
    layout->addWidget(fields, 2);
}

void LoggingPage::showFolder(const QString &path)
{
    m_currentFolder = QDir::toNativeSeparators(QDir::cleanPath(path));
    const QModelIndex shown = directoryModel->index(QDir::fromNativeSeparators(m_currentFolder));
    if (!shown.isValid())
        return;
    folderTree->setCurrentIndex(shown);
    folderTree->expand(shown);
    folderTree->scrollTo(shown);
}

#include "TAddNewDeviceForm.h"

#include "ChannelDialogPages.h"
#include "ColourSquare.h"
#include "ConfIni.h"
#include "TComportForm.h"
#include "TFormEthernetList.h"
#include "KestrovaPaths.h"
#include "NodeId.h"
#include "NumberText.h"
#include "SerialPortNames.h"
#include "TMessageSeam.h"
#include "TPortRegistry.h"
#include "TSeriThread.h"
#include "TSerialTransport.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int ClientWidth = 474;
constexpr int ClientHeight = 331;
constexpr uint32_t clRed = 0x0000FF;
constexpr uint32_t clBlack = 0x000000;
constexpr uint32_t clGreen = 0x008000;
constexpr uint32_t clYellow = 0x00FFFF;
constexpr int MinReadIntervalMs = 10;

enum SeriesInfoRole { TitleRole = Qt::UserRole, PortRole, SlotRole };

const QString NewChannelCaption = QStringLiteral("Add New Channel");
const QString Warning = QStringLiteral("Warning");
const QString Error = QStringLiteral("Error");
const QString NodeFormatMessage = QStringLiteral(
    "The Ethernet node must be written as a.b.c.d:port, with four numbers from 0 to 255 "
    "and a port number from 1 to 65535.");

QChar DecimalSeparator()
{
    return QLocale().decimalPoint().at(0);
}

// "0.000" with the locale's separator and no digit grouping, as the channel file keeps it.
QString SecondsText(uint32_t milliseconds)
{
    return QString::number(milliseconds * 0.001, 'f', 3).replace(QLatin1Char('.'), DecimalSeparator());
}

int FunctionIndex(uint8_t functionCode)
{
    switch (functionCode) {
    case 1: return 0;
    case 3: return 1;
    case 4: return 2;
    default: return -1;
    }
}

int ListIndex(const QString &storedIndex)
{
    bool ok = false;
    const int index = storedIndex.toInt(&ok);
    return ok ? index : -1;
}

bool IsEthernet(int commType)
{
    return commType == 1 || commType == 2;
}

} // namespace

TAddNewDeviceForm::TAddNewDeviceForm(TPortRegistry &portRegistry, QWidget *parent)
    : QDialog(parent), registry(portRegistry)
{
    setWindowTitle(NewChannelCaption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(ClientWidth, ClientHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    BuildToolBar();
    layout->addWidget(toolBar);

    pageControl = new QTabWidget(this);
    channelPage = new TChannelPage(pageControl);
    modbusPage = new TModbusPage(pageControl);
    chartPage = new TChartPage(pageControl);
    loggingPage = new TLoggingPage(pageControl);
    pageControl->addTab(channelPage, QStringLiteral("Channel && Device"));
    pageControl->addTab(modbusPage, QStringLiteral("Modbus"));
    pageControl->addTab(chartPage, QStringLiteral("Chart"));
    pageControl->addTab(loggingPage, QStringLiteral("Logging"));
    layout->addWidget(pageControl, 1);

    modbusPage->SetPortItems(PortComboItems(EnumeratePorts()));
    modbusPage->IOType_ComboBox->setCurrentIndex(0);
    chartPage->ChannelColor_Shape->SetColour(clRed);
    chartPage->BackgroundColor_Shape->SetColour(clBlack);
    chartPage->GridColor_Shape->SetColour(clGreen);
    chartPage->AxisColor_Shape->SetColour(clYellow);

    ConnectControls();
    ApplyCommTypeEnabling();
    pageControl->setCurrentIndex(0);
}

TAddNewDeviceForm::~TAddNewDeviceForm() = default;

void TAddNewDeviceForm::BuildToolBar()
{
    toolBar = new QToolBar(this);
    toolBar->setIconSize(QSize(20, 20));
    const auto add = [this](QStyle::StandardPixmap glyph, const QString &hint) {
        QAction *action = toolBar->addAction(style()->standardIcon(glyph), hint);
        action->setToolTip(hint);
        return action;
    };
    PreviousPage_Action = add(QStyle::SP_ArrowLeft, QStringLiteral("Previous Page"));
    NextPage_Action = add(QStyle::SP_ArrowRight, QStringLiteral("Next Page"));
    toolBar->addSeparator();
    OpenFromFile_Action = add(QStyle::SP_DialogOpenButton, QStringLiteral("Open From File"));
    SaveToFile_Action = add(QStyle::SP_DialogSaveButton, QStringLiteral("Save To File"));
    toolBar->addSeparator();
    StartLogging_Action = add(QStyle::SP_MediaPlay, QStringLiteral("Start Logging"));
    StopLogging_Action = add(QStyle::SP_MediaStop, QStringLiteral("Stop Logging"));
    RemoveChannel_Action = add(QStyle::SP_TrashIcon, QStringLiteral("Remove Channel"));
    toolBar->addSeparator();
    // No stock glyph says "write to the device"; the word does, as on the graph window.
    WriteRegister_Action = toolBar->addAction(QStringLiteral("Write"));
    WriteRegister_Action->setToolTip(QStringLiteral("Write Single Register"));
    WriteRegister_Action->setEnabled(false);
}

void TAddNewDeviceForm::ConnectControls()
{
    connect(PreviousPage_Action, &QAction::triggered, this, [this] {
        if (pageControl->currentIndex() > 0)
            pageControl->setCurrentIndex(pageControl->currentIndex() - 1);
    });
    connect(NextPage_Action, &QAction::triggered, this, [this] {
        if (pageControl->currentIndex() < pageControl->count() - 1)
            pageControl->setCurrentIndex(pageControl->currentIndex() + 1);
    });
    connect(OpenFromFile_Action, &QAction::triggered, this, &TAddNewDeviceForm::OpenDeviceFileClick);
    connect(SaveToFile_Action, &QAction::triggered, this, &TAddNewDeviceForm::SaveDevice2FileClick);
    connect(StartLogging_Action, &QAction::triggered, this, &TAddNewDeviceForm::StartLoggingClicked);
    connect(StopLogging_Action, &QAction::triggered, this, &TAddNewDeviceForm::StopLoggingClicked);
    connect(RemoveChannel_Action, &QAction::triggered, this, &TAddNewDeviceForm::RemoveChannelClicked);
    connect(WriteRegister_Action, &QAction::triggered, this, &TAddNewDeviceForm::WriteRegisterClicked);

    connect(pageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (pageControl->widget(index) == loggingPage)
            RefreshLoggingPage();
    });
    connect(modbusPage, &TModbusPage::CommTypeChanged, this, &TAddNewDeviceForm::ApplyCommTypeEnabling);
    connect(modbusPage->Configure_Button, &QPushButton::clicked, this, &TAddNewDeviceForm::ConfigurePort);
    connect(modbusPage->ConfNode_Button, &QPushButton::clicked, this, &TAddNewDeviceForm::ConfNodeClick);
    connect(modbusPage->AddNode_Button, &QPushButton::clicked, this, &TAddNewDeviceForm::AddNewNodeClick);
    connect(loggingPage->CreateFolder_Action, &QAction::triggered, this, &TAddNewDeviceForm::CreateNewFolderClick);

    const std::pair<QPushButton *, ColourSquare *> colourButtons[] = {
        {chartPage->ChannelColor_Button, chartPage->ChannelColor_Shape},
        {chartPage->BackgroundColor_Button, chartPage->BackgroundColor_Shape},
        {chartPage->GridColor_Button, chartPage->GridColor_Shape},
        {chartPage->AxisColor_Button, chartPage->AxisColor_Shape},
    };
    for (const auto &[button, square] : colourButtons)
        connect(button, &QPushButton::clicked, this, [this, square = square] { PickColour(square); });

    // The edit hint is decided when it is about to be shown, from the channel's state then.
    pageControl->installEventFilter(this);
    for (QGroupBox *group : {channelPage->Group, modbusPage->Group, chartPage->Group, loggingPage->Group})
        group->installEventFilter(this);
}

void TAddNewDeviceForm::SetPortDialogs(TComportForm *serialDialog, TFormEthernetList *nodeDialog)
{
    comportForm = serialDialog;
    ethernetForm = nodeDialog;
    if (comportForm) {
        comportForm->ChannelPortItems = [this] { return PortItems(); };
        comportForm->SelectChannelPort = [this](int, const QString &portName) { SelectPort(portName); };
    }
    if (ethernetForm) {
        ethernetForm->ChannelCommType = [this] { return CommType(); };
        ethernetForm->SetChannelNode = [this](const QString &nodeText) { SetNodeText(nodeText); };
    }
}

void TAddNewDeviceForm::PrepareNewChannel()
{
    setWindowTitle(NewChannelCaption);
    modbusPage->SetCommType(0);

    for (QLineEdit *edit : {channelPage->ChannelName_Edit, channelPage->GroupNamesCombo,
                            channelPage->ResponseTime_Edit, channelPage->TimeOut_Edit, modbusPage->ComboBox1,
                            modbusPage->SlaveID_Edit, modbusPage->Offset_Edit, loggingPage->EditFileInterval,
                            loggingPage->EditFolderInterval, loggingPage->EditTitleName})
        edit->clear();
    channelPage->ReadInterval_Edit->setText(SecondsText(70));
    modbusPage->COMPort_ComboBox->setCurrentIndex(-1);
    modbusPage->COMPort_ComboBox->setEditText(QString());
    modbusPage->Function_Edit->setCurrentIndex(-1);
    loggingPage->ComboValueFormat->setCurrentIndex(-1);

    const QString logFolder = KestrovaPaths::LogFolder();
    QDir().mkpath(logFolder);
    loggingPage->ShowFolder(logFolder);

    StartLogging_Action->setEnabled(true);
    StopLogging_Action->setEnabled(false);
    OpenFromFile_Action->setEnabled(true);
    RefreshChartPage();

    chartPage->ChannelColor_Shape->SetColour(clRed);
    chartPage->BackgroundColor_Shape->SetColour(clBlack);
    chartPage->GridColor_Shape->SetColour(clGreen);
    chartPage->AxisColor_Shape->SetColour(clYellow);

    RefreshPages();
    SetDialogEditable(true);
    ShowDialog();
}

void TAddNewDeviceForm::ShowChannelSettings(const TChannelSlot &slot)
{
    modbusPage->SetCommType(slot.CommType);
    if (IsEthernet(slot.CommType))
        modbusPage->ComboBox1->setText(NormalizeNodeId(slot.ComPort));
    else
        SelectPort(slot.ComPort);

    setWindowTitle(slot.ChannelName + QStringLiteral(" Settings"));
    channelPage->ChannelName_Edit->setText(slot.ChannelName);
    channelPage->GroupNamesCombo->setText(slot.GroupName);

    channelPage->ReadInterval_Edit->setText(SecondsText(slot.ReadInterval));
    channelPage->ResponseTime_Edit->setText(QString::number(slot.ResponseTime));
    channelPage->TimeOut_Edit->setText(QString::number(slot.TimeOut));
    modbusPage->SlaveID_Edit->setText(QString::number(slot.SlaveId));
    modbusPage->Offset_Edit->setText(QString::number(slot.Offset));
    modbusPage->Function_Edit->setCurrentIndex(FunctionIndex(slot.Function));
    modbusPage->IOType_ComboBox->setCurrentIndex(slot.IOType);
    loggingPage->ComboValueFormat->setCurrentIndex(ListIndex(slot.FormatFloat));
    loggingPage->EditFileInterval->setText(QString::number(slot.NewFileInterval));
    loggingPage->EditFolderInterval->setText(QString::number(slot.NewFolderInterval));
    loggingPage->EditTitleName->setText(slot.TitleName);
    loggingPage->ShowFolder(slot.Directory);

    RefreshChartPage();
    loggingPage->logChangesOnly->setChecked(slot.LogOnlyChanges);

    const bool running = slot.Active.load(std::memory_order_acquire);
    StartLogging_Action->setEnabled(!running);
    StopLogging_Action->setEnabled(running);
    OpenFromFile_Action->setEnabled(false);
    SetDialogEditable(!running);

    RefreshPages();
    ShowDialog();
}

QString TAddNewDeviceForm::DialogPortId() const
{
    const int kind = CommType();
    if (kind == 0)
        return modbusPage->COMPort_ComboBox->currentText();
    if (IsEthernet(kind)) {
        // A node that does not scan names no port at all.
        const QString node = modbusPage->ComboBox1->text();
        return IsWellFormedNodeId(node) ? NormalizeNodeId(node) : QString();
    }
    return QString();
}

int TAddNewDeviceForm::CurrentPortIndex() const
{
    const QString portId = DialogPortId();
    return portId.isEmpty() ? -1 : registry.PortList.indexOf(portId);
}

int TAddNewDeviceForm::CurrentSlotIndex() const
{
    const int port = CurrentPortIndex();
    const QString name = channelPage->ChannelName_Edit->text();
    // An empty name would otherwise find the gap a removed channel left.
    if (port < 0 || name.isEmpty())
        return -1;
    const int slot = registry.ChannelNames[port].indexOf(name);
    return slot < TSeriThread::SlotCount ? slot : -1;
}

TChannelSlot *TAddNewDeviceForm::CurrentSlot() const
{
    const int port = CurrentPortIndex();
    const int slot = CurrentSlotIndex();
    if (port < 0 || slot < 0 || !registry.ThreadTable[port])
        return nullptr;
    return &registry.ThreadTable[port]->Slots[slot];
}

void TAddNewDeviceForm::RefreshPages()
{
    RefreshChartPage();
    RefreshLoggingPage();
    UpdateWriteRegisterAction();
}

void TAddNewDeviceForm::UpdateWriteRegisterAction()
{
    WriteRegister_Action->setEnabled(CurrentSlot() != nullptr);
}

void TAddNewDeviceForm::RefreshChartPage()
{
    const QList<QTreeWidgetItem *> items = ChartListItems();
    const TChannelSlot *current = CurrentSlot();
    if (!current) {
        chartPage->ChannelsListView->setEnabled(false);
        for (QTreeWidgetItem *item : items)
            item->setCheckState(0, Qt::Unchecked);
        return;
    }
    chartPage->ChannelColor_Shape->SetColour(current->PointColor);
    chartPage->BackgroundColor_Shape->SetColour(current->BackgroundColor);
    chartPage->GridColor_Shape->SetColour(current->GridColor);
    chartPage->AxisColor_Shape->SetColour(current->AxisColor);

    // Channel X is ticked when X is drawn in the current channel's window.
    const int port = CurrentPortIndex();
    const int slot = CurrentSlotIndex();
    for (QTreeWidgetItem *item : items) {
        const TSeriesInfo info = SeriesInfoOf(item);
        bool drawnHere = false;
        if (info.PortIndex >= 0 && info.PortIndex < registry.PortList.size() && registry.ThreadTable[info.PortIndex]
            && info.SlotIndex >= 0 && info.SlotIndex < TSeriThread::SlotCount) {
            const TSeriesInfoList bindings =
                registry.ThreadTable[info.PortIndex]->Slots[info.SlotIndex].chartBindings();
            drawnHere = std::any_of(bindings.begin(), bindings.end(), [&](const TSeriesInfo &binding) {
                return binding.PortIndex == port && binding.SlotIndex == slot;
            });
        }
        item->setCheckState(0, drawnHere ? Qt::Checked : Qt::Unchecked);
    }
}

void TAddNewDeviceForm::RefreshLoggingPage()
{
    const TChannelSlot *current = CurrentSlot();
    if (!current)
        return;
    loggingPage->ComboValueFormat->setCurrentIndex(ListIndex(current->FormatFloat));
    loggingPage->ShowFolder(current->Directory);
    loggingPage->EditFileInterval->setText(QString::number(current->NewFileInterval));
    loggingPage->EditFolderInterval->setText(QString::number(current->NewFolderInterval));
    loggingPage->EditTitleName->setText(current->TitleName);
    loggingPage->logChangesOnly->setChecked(current->LogOnlyChanges);
}

void TAddNewDeviceForm::SetDialogEditable(bool editable)
{
    for (QGroupBox *group : {channelPage->Group, modbusPage->Group, chartPage->Group, loggingPage->Group})
        group->setEnabled(editable);
    StartLogging_Action->setEnabled(editable);
    chartPage->ChannelsListView->setEnabled(editable);
    StopLogging_Action->setEnabled(!editable);
    UpdateEditHint();
    UpdateWriteRegisterAction();
}

void TAddNewDeviceForm::UpdateEditHint()
{
    const TChannelSlot *current = CurrentSlot();
    const QString hint = current && current->Active.load(std::memory_order_acquire) ? EditHint : QString();
    pageControl->setToolTip(hint);
    for (QGroupBox *group : {channelPage->Group, modbusPage->Group, chartPage->Group, loggingPage->Group})
        group->setToolTip(hint);
}

bool TAddNewDeviceForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip || event->type() == QEvent::Enter)
        UpdateEditHint();
    return QDialog::eventFilter(watched, event);
}

void TAddNewDeviceForm::ApplyCommTypeEnabling()
{
    const bool serial = CommType() == 0;
    modbusPage->COMPort_ComboBox->setEnabled(serial);
    modbusPage->Configure_Button->setEnabled(serial);
    modbusPage->ComboBox1->setEnabled(!serial);
    modbusPage->ConfNode_Button->setEnabled(!serial);
    modbusPage->AddNode_Button->setEnabled(!serial);
}

ChannelFileFields TAddNewDeviceForm::DialogFields() const
{
    ChannelFileFields fields;
    fields.ChannelName = channelPage->ChannelName_Edit->text();
    fields.GroupName = channelPage->GroupNamesCombo->text();
    fields.ReadInterval = channelPage->ReadInterval_Edit->text();
    fields.ResponseTime = channelPage->ResponseTime_Edit->text();
    fields.TimeOut = channelPage->TimeOut_Edit->text();
    fields.CommType = CommType();
    fields.ComPort = fields.CommType == 0 ? modbusPage->COMPort_ComboBox->currentText() : modbusPage->ComboBox1->text();
    fields.SlaveId = modbusPage->SlaveID_Edit->text();
    fields.Function = modbusPage->Function_Edit->currentIndex();
    fields.Offset = modbusPage->Offset_Edit->text();
    fields.IOType = modbusPage->IOType_ComboBox->currentIndex();
    fields.Directory = loggingPage->CurrentFolder();
    fields.PointColor = PointColor();
    fields.BackgroundColor = BackgroundColor();
    fields.GridColor = GridColor();
    fields.AxisColor = AxisColor();
    fields.FormatFloat = loggingPage->ComboValueFormat->currentIndex();
    fields.NewFileInterval = loggingPage->EditFileInterval->text();
    fields.NewFolderInterval = loggingPage->EditFolderInterval->text();
    fields.TitleName = loggingPage->EditTitleName->text();
    fields.LogOnlyChanges = loggingPage->logChangesOnly->isChecked();
    return fields;
}

void TAddNewDeviceForm::ShowFields(const ChannelFileFields &fields)
{
    channelPage->ChannelName_Edit->setText(fields.ChannelName);
    channelPage->GroupNamesCombo->setText(fields.GroupName);
    channelPage->ReadInterval_Edit->setText(fields.ReadInterval);
    channelPage->ResponseTime_Edit->setText(fields.ResponseTime);
    channelPage->TimeOut_Edit->setText(fields.TimeOut);
    modbusPage->SetCommType(fields.CommType >= 0 && fields.CommType <= 2 ? fields.CommType : 0);
    if (IsEthernet(fields.CommType))
        modbusPage->ComboBox1->setText(fields.ComPort);
    else
        SelectPort(fields.ComPort);
    modbusPage->SlaveID_Edit->setText(fields.SlaveId);
    modbusPage->Offset_Edit->setText(fields.Offset);
    modbusPage->Function_Edit->setCurrentIndex(fields.Function);
    modbusPage->IOType_ComboBox->setCurrentIndex(fields.IOType);
    loggingPage->ComboValueFormat->setCurrentIndex(fields.FormatFloat);
    if (!fields.Directory.isEmpty() && QDir().mkpath(fields.Directory))
        loggingPage->ShowFolder(fields.Directory);
    chartPage->ChannelColor_Shape->SetColour(fields.PointColor);
    chartPage->BackgroundColor_Shape->SetColour(fields.BackgroundColor);
    chartPage->GridColor_Shape->SetColour(fields.GridColor);
    chartPage->AxisColor_Shape->SetColour(fields.AxisColor);
    loggingPage->EditFileInterval->setText(fields.NewFileInterval);
    loggingPage->EditFolderInterval->setText(fields.NewFolderInterval);
    loggingPage->EditTitleName->setText(fields.TitleName);
    loggingPage->logChangesOnly->setChecked(fields.LogOnlyChanges);
}

ChannelSettings TAddNewDeviceForm::ReadDialog(QString *conversionError)
{
    const int port = CurrentPortIndex();
    const int protocol = port >= 0 && registry.ThreadTable[port] ? registry.ThreadTable[port]->Protocol.load() : 0;
    settings = ReadChannelSettings(DialogFields(), protocol, DecimalSeparator(), settings.FunctionCode,
                                   conversionError);
    return settings;
}

std::optional<ChannelSettings> TAddNewDeviceForm::ValidatedSettings()
{
    const ChannelFileFields fields = DialogFields();
    const QString problem = DefinitionProblem(fields);
    if (!problem.isEmpty()) {
        TMessageSeam::Current().Show(Warning, problem);
        return std::nullopt;
    }
    QString conversionError;
    ChannelSettings converted = ReadDialog(&conversionError);
    if (!conversionError.isEmpty()) {
        TMessageSeam::Current().Show(Warning, conversionError);
        return std::nullopt;
    }
    return converted;
}

QString TAddNewDeviceForm::DefinitionProblem(const ChannelFileFields &fields) const
{
    if (!HasAllRequiredFields(fields))
        return QStringLiteral("Please fill required parameters!");
    const QString nameProblem = KestrovaPaths::ChannelNameProblem(fields.ChannelName);
    if (!nameProblem.isEmpty())
        return nameProblem;
    const std::optional<qint64> intervalMs = TruncatedDecimal(fields.ReadInterval, DecimalSeparator(), 3);
    if (!intervalMs)
        return QStringLiteral("\"%1\" is not a valid read interval. Write it in seconds, for example %2.")
            .arg(fields.ReadInterval, SecondsText(70));
    if (*intervalMs < MinReadIntervalMs)
        return QStringLiteral("Min interval time is 10 msec!");
    if (IsEthernet(fields.CommType) && !IsWellFormedNodeId(fields.ComPort))
        return NodeFormatMessage;
    if (fields.CommType == 0) {
        const QString portProblem = PortIdProblem(fields.ComPort);
        if (!portProblem.isEmpty())
            return portProblem;
    }
    if (fields.IOType < 0)
        return QStringLiteral("Please choose the I/O Type.");
    if (fields.FormatFloat < 0)
        return QStringLiteral("Please choose the Value Format.");
    if (!IntegerFromText(fields.NewFileInterval))
        return QStringLiteral("The New File Interval must be a whole number of minutes.");
    if (!IntegerFromText(fields.NewFolderInterval))
        return QStringLiteral("The New Folder Interval must be a whole number of hours.");
    if (fields.CommType == 2) {
        // Modbus TCP frames carry no ASCII form; the node would never answer.
        const int port = registry.PortList.indexOf(NormalizeNodeId(fields.ComPort));
        if (port >= 0 && registry.ThreadTable[port] && registry.ThreadTable[port]->Protocol.load() != 0)
            return QStringLiteral("The node %1 is set to Modbus ASCII, which Modbus TCP/IP does not use. "
                                  "Choose Modbus RTU for the node or the connection \"Over TCP/IP\".")
                .arg(NormalizeNodeId(fields.ComPort));
    }
    return QString();
}

bool TAddNewDeviceForm::SaveDevice2FileClick()
{
    if (!ValidatedSettings())
        return false;
    const ChannelFileFields fields = DialogFields();
    const std::optional<QString> path = KestrovaPaths::ChannelFilePath(fields.ChannelName);
    if (!path || !SaveChannelFile(*path, fields)) {
        TMessageSeam::Current().Show(Error, QStringLiteral("Can not write the channel file %1.")
                                                .arg(QDir::toNativeSeparators(path.value_or(fields.ChannelName))));
        return false;
    }
    return true;
}

bool TAddNewDeviceForm::LoadChannelFile(const QString &path)
{
    const ChannelFileLoad load = ::LoadChannelFile(path);
    if (!load.Loaded) {
        TMessageSeam::Current().Show(
            Error, QStringLiteral("Can not read the channel file %1.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    ShowFields(load.Fields);
    if (!load.Error.isEmpty()) {
        TMessageSeam::Current().Show(Error, load.Error);
        return false;
    }
    return true;
}

void TAddNewDeviceForm::OpenDeviceFileClick()
{
    const QString path = ChooseChannelFile();
    if (!path.isEmpty())
        LoadChannelFile(path);
}

QString TAddNewDeviceForm::ChooseChannelFile()
{
    return QFileDialog::getOpenFileName(this, QStringLiteral("Open From File"), KestrovaPaths::ChannelsFolder(),
                                        QStringLiteral("Channel files (*.chn)"));
}

std::optional<uint32_t> TAddNewDeviceForm::ChooseColour(uint32_t current)
{
    const QColor chosen = QColorDialog::getColor(ColourSquare::ToQColor(current), this);
    if (!chosen.isValid())
        return std::nullopt;
    return ColourSquare::FromQColor(chosen);
}

void TAddNewDeviceForm::PickColour(ColourSquare *square)
{
    if (const std::optional<uint32_t> chosen = ChooseColour(square->Colour()))
        square->SetColour(*chosen);
}

std::optional<QString> TAddNewDeviceForm::AskFolderName()
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Create New Folder"), QString(),
                                               QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return name;
}

void TAddNewDeviceForm::CreateNewFolderClick()
{
    const std::optional<QString> name = AskFolderName();
    if (!name)
        return;
    // One new folder below the shown one: a name may not lead anywhere else.
    if (name->contains(QLatin1Char('/')) || name->contains(QLatin1Char('\\')) || *name == QLatin1String(".")
        || *name == QLatin1String("..")) {
        TMessageSeam::Current().Show(Error, QStringLiteral("Can not create folder."));
        return;
    }
    const QString path = loggingPage->CurrentFolder() + QDir::separator() + *name;
    if (QFileInfo::exists(path)) {
        TMessageSeam::Current().Show(Error, QStringLiteral("Folder name already exists."));
        return;
    }
    if (!QDir().mkdir(path)) {
        TMessageSeam::Current().Show(Error, QStringLiteral("Can not create folder."));
        return;
    }
    loggingPage->ShowFolder(path);
}

void TAddNewDeviceForm::ConfigurePort()
{
    const QString portName = modbusPage->COMPort_ComboBox->currentText();
    if (portName.isEmpty())
        return;
    if (!registry.PortList.contains(portName)) {
        // A typed name becomes a key of conf.ini, so it must not collide with one.
        const QString nameProblem = PortIdProblem(portName);
        if (!nameProblem.isEmpty()) {
            TMessageSeam::Current().Show(Warning, nameProblem);
            return;
        }
        if (!TSerialTransport::CanOpen(portName)) {
            TMessageSeam::Current().Show(Error, portName + QStringLiteral(" is probably using by another application!"));
            return;
        }
        if (registry.RegisterPort(portName) < 0) {
            TMessageSeam::Current().Show(Error, QStringLiteral("No more ports can be added."));
            return;
        }
    }
    if (!comportForm)
        return;
    comportForm->PrepareForPort(portName);
    comportForm->show();
    comportForm->raise();
}

void TAddNewDeviceForm::ConfNodeClick()
{
    const QString nodeText = modbusPage->ComboBox1->text();
    if (nodeText.isEmpty())
        return;
    if (!IsWellFormedNodeId(nodeText)) {
        TMessageSeam::Current().Show(Warning, NodeFormatMessage);
        return;
    }
    const QString nodeId = NormalizeNodeId(nodeText);
    if (!registry.PortList.contains(nodeId)) {
        const int port = registry.RegisterPort(nodeId);
        if (port < 0) {
            TMessageSeam::Current().Show(Error, QStringLiteral("No more ports can be added."));
            return;
        }
        TSeriThread *thread = registry.ThreadTable[port];
        thread->CreateSocket();
        thread->SetSocketAddress(nodeId.section(QLatin1Char(':'), 0, 0),
                                 static_cast<quint16>(nodeId.section(QLatin1Char(':'), 1).toUInt()));
    }
    if (!ethernetForm)
        return;
    ethernetForm->FillFromNode(nodeId);
    ethernetForm->show();
    ethernetForm->raise();
}

void TAddNewDeviceForm::AddNewNodeClick()
{
    if (!ethernetForm)
        return;
    ethernetForm->ClearFields();
    ethernetForm->show();
    ethernetForm->raise();
}

void TAddNewDeviceForm::SetNodeText(const QString &text)
{
    modbusPage->ComboBox1->setText(text);
}

int TAddNewDeviceForm::CommType() const
{
    return modbusPage->CommType();
}

QStringList TAddNewDeviceForm::PortItems() const
{
    QStringList items;
    for (int i = 0; i < modbusPage->COMPort_ComboBox->count(); ++i)
        items << modbusPage->COMPort_ComboBox->itemText(i);
    return items;
}

void TAddNewDeviceForm::SelectPort(const QString &portName)
{
    QComboBox *ports = modbusPage->COMPort_ComboBox;
    ports->setCurrentIndex(ports->findText(portName, Qt::MatchExactly));
    // A port the system does not list (a device path) can still be named here.
    if (ports->currentIndex() < 0 && ports->isEditable())
        ports->setEditText(portName);
}

QTreeWidgetItem *TAddNewDeviceForm::AddChartListItem(const TSeriesInfo &info)
{
    auto *item = new QTreeWidgetItem(chartPage->ChannelsListView, {info.Title});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    item->setData(0, TitleRole, info.Title);
    item->setData(0, PortRole, info.PortIndex);
    item->setData(0, SlotRole, info.SlotIndex);
    return item;
}

void TAddNewDeviceForm::RemoveChartListItems(const QString &channelName)
{
    for (QTreeWidgetItem *item : ChartListItems()) {
        if (item->text(0) == channelName)
            delete item;
    }
}

TSeriesInfo TAddNewDeviceForm::SeriesInfoOf(const QTreeWidgetItem *item)
{
    return {item->data(0, TitleRole).toString(), item->data(0, PortRole).toInt(), item->data(0, SlotRole).toInt()};
}

QList<QTreeWidgetItem *> TAddNewDeviceForm::ChartListItems() const
{
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < chartPage->ChannelsListView->topLevelItemCount(); ++i)
        items << chartPage->ChannelsListView->topLevelItem(i);
    return items;
}

uint32_t TAddNewDeviceForm::PointColor() const
{
    return chartPage->ChannelColor_Shape->Colour();
}

uint32_t TAddNewDeviceForm::BackgroundColor() const
{
    return chartPage->BackgroundColor_Shape->Colour();
}

uint32_t TAddNewDeviceForm::GridColor() const
{
    return chartPage->GridColor_Shape->Colour();
}

uint32_t TAddNewDeviceForm::AxisColor() const
{
    return chartPage->AxisColor_Shape->Colour();
}

QString TAddNewDeviceForm::Directory() const
{
    return loggingPage->CurrentFolder();
}

void TAddNewDeviceForm::ShowDialog()
{
    ApplyCommTypeEnabling();
    show();
    raise();
    activateWindow();
}

void TAddNewDeviceForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ApplyCommTypeEnabling();
    if (const QScreen *shownOn = screen())
        move(shownOn->availableGeometry().center() - rect().center());
}

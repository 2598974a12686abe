#include "channels/ChannelDialog.h"

#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "acquisition/transport/SerialTransport.h"
#include "channels/ChannelDialogPages.h"
#include "channels/ColourSquare.h"
#include "channels/EthernetNodeDialog.h"
#include "channels/NewSerialPort.h"
#include "channels/SerialPortDialog.h"
#include "channels/ScalingTexts.h"
#include "config/ConfIni.h"
#include "config/KestrovaPaths.h"
#include "config/MessageSeam.h"
#include "config/NamedColours.h"
#include "config/NodeId.h"
#include "config/SerialPortNames.h"
#include "config/TypedNumbers.h"
#include "config/NumberText.h"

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
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int ClientWidth = 474;
constexpr int ClientHeight = 371; // room for the scaling fields of the first page

enum SeriesInfoRole { TitleRole = Qt::UserRole, PortRole, SlotRole };

// What a new channel is charted in: a red curve on black with a green grid and yellow axes.
constexpr ChartColours DefaultColours{NamedColour::Red, NamedColour::Black, NamedColour::Green, NamedColour::Yellow};

const QString NewChannelCaption = QStringLiteral("Add New Channel");
const QString Warning = QStringLiteral("Warning");
const QString Error = QStringLiteral("Error");
const QString NodeFormatMessage = QStringLiteral(
    "The Ethernet node must be written as a.b.c.d:port, with four numbers from 0 to 255 "
    "and a port number from 1 to 65535.");

// "0.000" with the locale's separator and no digit grouping, as the channel file keeps it.
QString secondsText(uint32_t milliseconds)
{
    return QString::number(milliseconds * 0.001, 'f', 3).replace(QLatin1Char('.'), localeDecimalSeparator());
}

bool isEthernet(CommType commType)
{
    return linkOf(commType) == LinkKind::Tcp;
}

// A stored connection kind; one that names none shows as a serial port.
CommType storedCommType(int number)
{
    return commTypeFromNumber(number).value_or(CommType::Serial);
}

} // namespace

ChannelDialog::ChannelDialog(PortRegistry &portRegistry, QWidget *parent)
    : QDialog(parent), registry(portRegistry)
{
    setWindowTitle(NewChannelCaption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(ClientWidth, ClientHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    buildToolBar();
    layout->addWidget(toolBar);

    pageControl = new QTabWidget(this);
    m_channelPage = new ChannelPage(pageControl);
    m_modbusPage = new ModbusPage(pageControl);
    m_chartPage = new ChartBindingsPage(pageControl);
    m_loggingPage = new LoggingPage(pageControl);
    pageControl->addTab(m_channelPage, QStringLiteral("Channel && Device"));
    pageControl->addTab(m_modbusPage, QStringLiteral("Modbus"));
    pageControl->addTab(m_chartPage, QStringLiteral("Chart"));
    pageControl->addTab(m_loggingPage, QStringLiteral("Logging"));
    layout->addWidget(pageControl, 1);

    m_modbusPage->setPortItems(portComboItems(enumeratePorts()));
    m_modbusPage->ioTypeCombo->setCurrentIndex(0);
    showChartColours(DefaultColours);

    connectControls();
    applyCommTypeEnabling();
    pageControl->setCurrentIndex(0);
}

ChannelDialog::~ChannelDialog() = default;

void ChannelDialog::buildToolBar()
{
    toolBar = new QToolBar(this);
    toolBar->setIconSize(QSize(20, 20));
    const auto add = [this](QStyle::StandardPixmap glyph, const QString &hint) {
        QAction *action = toolBar->addAction(style()->standardIcon(glyph), hint);
        action->setToolTip(hint);
        return action;
    };
    previousPageAction = add(QStyle::SP_ArrowLeft, QStringLiteral("Previous Page"));
    nextPageAction = add(QStyle::SP_ArrowRight, QStringLiteral("Next Page"));
    toolBar->addSeparator();
    openFromFileAction = add(QStyle::SP_DialogOpenButton, QStringLiteral("Open From File"));
    saveToFileAction = add(QStyle::SP_DialogSaveButton, QStringLiteral("Save To File"));
    toolBar->addSeparator();
    startLoggingAction = add(QStyle::SP_MediaPlay, QStringLiteral("Start Logging"));
    stopLoggingAction = add(QStyle::SP_MediaStop, QStringLiteral("Stop Logging"));
    removeChannelAction = add(QStyle::SP_TrashIcon, QStringLiteral("Remove Channel"));
    toolBar->addSeparator();
    // No stock glyph says "write to the device"; the word does, as on the graph window.
    writeRegisterAction = toolBar->addAction(QStringLiteral("Write"));
    writeRegisterAction->setToolTip(QStringLiteral("Write Single Register"));
    writeRegisterAction->setEnabled(false);
}

void ChannelDialog::connectControls()
{
    connect(previousPageAction, &QAction::triggered, this, [this] {
        if (pageControl->currentIndex() > 0)
            pageControl->setCurrentIndex(pageControl->currentIndex() - 1);
    });
    connect(nextPageAction, &QAction::triggered, this, [this] {
        if (pageControl->currentIndex() < pageControl->count() - 1)
            pageControl->setCurrentIndex(pageControl->currentIndex() + 1);
    });
    connect(openFromFileAction, &QAction::triggered, this, &ChannelDialog::openChannelFile);
    connect(saveToFileAction, &QAction::triggered, this, &ChannelDialog::saveToFile);
    connect(startLoggingAction, &QAction::triggered, this, &ChannelDialog::startLoggingClicked);
    connect(stopLoggingAction, &QAction::triggered, this, &ChannelDialog::stopLoggingClicked);
    connect(removeChannelAction, &QAction::triggered, this, &ChannelDialog::removeChannelClicked);
    connect(writeRegisterAction, &QAction::triggered, this, &ChannelDialog::writeRegisterClicked);

    connect(pageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (pageControl->widget(index) == m_loggingPage)
            refreshLoggingPage();
    });
    connect(m_modbusPage, &ModbusPage::commTypeChanged, this, &ChannelDialog::applyCommTypeEnabling);
    connect(m_modbusPage->configureButton, &QPushButton::clicked, this, &ChannelDialog::configurePort);
    connect(m_modbusPage->configureNodeButton, &QPushButton::clicked, this, &ChannelDialog::configureNode);
    connect(m_modbusPage->addNodeButton, &QPushButton::clicked, this, &ChannelDialog::addNode);
    connect(m_loggingPage->createFolderAction, &QAction::triggered, this, &ChannelDialog::createFolder);
    for (QLineEdit *edit : {m_channelPage->scaleEdit, m_channelPage->scaleOffsetEdit, m_channelPage->unitEdit})
        connect(edit, &QLineEdit::textChanged, this, &ChannelDialog::updateScalingPreview);
    for (QComboBox *combo : {m_modbusPage->functionCombo, m_modbusPage->ioTypeCombo, m_loggingPage->valueFormatCombo})
        connect(combo, &QComboBox::currentIndexChanged, this, &ChannelDialog::updateScalingPreview);

    const std::pair<QPushButton *, ColourSquare *> colourButtons[] = {
        {m_chartPage->channelColorButton, m_chartPage->channelColorSwatch},
        {m_chartPage->backgroundColorButton, m_chartPage->backgroundColorSwatch},
        {m_chartPage->gridColorButton, m_chartPage->gridColorSwatch},
        {m_chartPage->axisColorButton, m_chartPage->axisColorSwatch},
    };
    for (const auto &[button, square] : colourButtons)
        connect(button, &QPushButton::clicked, this, [this, square = square] { pickColour(square); });

    // The edit hint is decided when it is about to be shown, from the channel's state then.
    pageControl->installEventFilter(this);
    for (QGroupBox *group : {m_channelPage->group, m_modbusPage->group, m_chartPage->group, m_loggingPage->group})
        group->installEventFilter(this);
}

void ChannelDialog::setPortDialogs(SerialPortDialog *serialDialog, EthernetNodeDialog *nodeDialog)
{
    serialPortDialog = serialDialog;
    ethernetDialog = nodeDialog;
    if (serialPortDialog) {
        serialPortDialog->channelPortItems = [this] { return portItems(); };
        serialPortDialog->selectChannelPort = [this](int, const QString &portName) { selectPort(portName); };
    }
    if (ethernetDialog) {
        ethernetDialog->channelCommType = [this] { return commType(); };
        connect(m_modbusPage, &ModbusPage::commTypeChanged, ethernetDialog, &EthernetNodeDialog::followCommType,
                Qt::UniqueConnection);
        ethernetDialog->setChannelNode = [this](const QString &nodeText) { setNodeText(nodeText); };
    }
}

void ChannelDialog::prepareNewChannel()
{
    openedFromFile = false;
    setWindowTitle(NewChannelCaption);
    m_modbusPage->setCommType(CommType::Serial);

    for (QLineEdit *edit : {m_channelPage->channelNameEdit, m_channelPage->groupNameEdit,
                            m_channelPage->responseTimeEdit, m_channelPage->timeOutEdit, m_modbusPage->nodeEdit,
                            m_modbusPage->slaveIdEdit, m_modbusPage->offsetEdit, m_loggingPage->fileIntervalEdit,
                            m_loggingPage->folderIntervalEdit, m_loggingPage->titleNameEdit})
        edit->clear();
    m_channelPage->readIntervalEdit->setText(secondsText(70));
    showScaling(ValueScaling{});
    m_modbusPage->portCombo->setCurrentIndex(-1);
    m_modbusPage->portCombo->setEditText(QString());
    m_modbusPage->functionCombo->setCurrentIndex(-1);
    m_modbusPage->byteSwapBox->setChecked(false);
    m_loggingPage->valueFormatCombo->setCurrentIndex(-1);

    const QString logFolder = KestrovaPaths::logFolder();
    QDir().mkpath(logFolder);
    m_loggingPage->showFolder(logFolder);

    startLoggingAction->setEnabled(true);
    stopLoggingAction->setEnabled(false);
    openFromFileAction->setEnabled(true);
    refreshChartPage();

    showChartColours(DefaultColours);

    refreshPages();
    setDialogEditable(true);
    showDialog();
}

void ChannelDialog::showChannelSettings(const ChannelSlot &slot, const ChartColours &colours)
{
    openedFromFile = false;
    // A channel's settings open on its first page, whichever was shown last.
    pageControl->setCurrentIndex(0);
    m_modbusPage->setCommType(slot.commType);
    if (isEthernet(slot.commType))
        m_modbusPage->nodeEdit->setText(normalizeNodeId(slot.comPort));
    else
        selectPort(slot.comPort);

    setWindowTitle(slot.channelName + QStringLiteral(" Settings"));
    m_channelPage->channelNameEdit->setText(slot.channelName);
    m_channelPage->groupNameEdit->setText(slot.groupName);

    m_channelPage->readIntervalEdit->setText(secondsText(slot.readInterval));
    m_channelPage->responseTimeEdit->setText(QString::number(slot.responseTime));
    m_channelPage->timeOutEdit->setText(QString::number(slot.timeOut));
    m_modbusPage->slaveIdEdit->setText(QString::number(slot.slaveId));
    m_modbusPage->offsetEdit->setText(QString::number(slot.offset));
    m_modbusPage->functionCombo->setCurrentIndex(functionListIndex(slot.function));
    m_modbusPage->ioTypeCombo->setCurrentIndex(valueTypeNumber(slot.ioType));
    m_modbusPage->byteSwapBox->setChecked(slot.byteSwap);
    m_loggingPage->valueFormatCombo->setCurrentIndex(slot.decimalsIndex);
    showScaling(slot.scaling);
    m_loggingPage->fileIntervalEdit->setText(QString::number(slot.newFileInterval));
    m_loggingPage->folderIntervalEdit->setText(QString::number(slot.newFolderInterval));
    m_loggingPage->titleNameEdit->setText(slot.titleName);
    m_loggingPage->showFolder(slot.directory);

    showChartColours(colours);
    refreshChartPage();
    m_loggingPage->logChangesOnlyBox->setChecked(slot.logOnlyChanges);

    const bool running = slot.active.load(std::memory_order_acquire);
    startLoggingAction->setEnabled(!running);
    stopLoggingAction->setEnabled(running);
    openFromFileAction->setEnabled(false);
    setDialogEditable(!running);

    refreshPages();
    showDialog();
}

QString ChannelDialog::dialogPortId() const
{
    if (!isEthernet(commType()))
        return m_modbusPage->portCombo->currentText();
    // A node that does not scan names no port at all.
    const QString node = m_modbusPage->nodeEdit->text();
    return isWellFormedNodeId(node) ? normalizeNodeId(node) : QString();
}

int ChannelDialog::currentPortIndex() const
{
    const QString portId = dialogPortId();
    return portId.isEmpty() ? -1 : registry.portIndex(portId);
}

std::optional<ChannelPosition> ChannelDialog::currentChannel() const
{
    const int port = currentPortIndex();
    const QString name = m_channelPage->channelNameEdit->text();
    // An empty name would otherwise find the gap a removed channel left.
    if (port < 0 || name.isEmpty())
        return std::nullopt;
    const int slot = registry.channelNames(port).indexOf(name);
    if (slot < 0 || slot >= PortWorker::SlotCount)
        return std::nullopt;
    return ChannelPosition{port, slot};
}

ChannelSlot *ChannelDialog::currentSlot() const
{
    const std::optional<ChannelPosition> position = currentChannel();
    return position ? registry.slotAt(*position) : nullptr;
}

void ChannelDialog::refreshPages()
{
    refreshChartPage();
    refreshLoggingPage();
    updateWriteRegisterAction();
}

void ChannelDialog::updateWriteRegisterAction()
{
    writeRegisterAction->setEnabled(currentSlot() != nullptr);
}

void ChannelDialog::refreshChartPage()
{
    const QList<QTreeWidgetItem *> items = chartListItems();
    const ChannelSlot *current = currentSlot();
    if (!current) {
        m_chartPage->channelsList->setEnabled(false);
        for (QTreeWidgetItem *item : items)
            item->setCheckState(0, Qt::Unchecked);
        return;
    }

    // Channel X is ticked when X is drawn in the current channel's window.
    const std::optional<ChannelPosition> here = currentChannel();
    for (QTreeWidgetItem *item : items) {
        const ChannelSlot *other = registry.slotAt(seriesInfoOf(item).window);
        bool drawnHere = false;
        if (other) {
            const ChartBindingList bindings = other->chartBindings();
            drawnHere = std::any_of(bindings.begin(), bindings.end(),
                                    [&](const ChartBinding &binding) { return binding.window == here; });
        }
        item->setCheckState(0, drawnHere ? Qt::Checked : Qt::Unchecked);
    }
}

void ChannelDialog::refreshLoggingPage()
{
    const ChannelSlot *current = currentSlot();
    if (!current)
        return;
    m_loggingPage->valueFormatCombo->setCurrentIndex(current->decimalsIndex);
    m_loggingPage->showFolder(current->directory);
    m_loggingPage->fileIntervalEdit->setText(QString::number(current->newFileInterval));
    m_loggingPage->folderIntervalEdit->setText(QString::number(current->newFolderInterval));
    m_loggingPage->titleNameEdit->setText(current->titleName);
    m_loggingPage->logChangesOnlyBox->setChecked(current->logOnlyChanges);
}

void ChannelDialog::setDialogEditable(bool editable)
{
    for (QGroupBox *group : {m_channelPage->group, m_modbusPage->group, m_chartPage->group, m_loggingPage->group})
        group->setEnabled(editable);
    startLoggingAction->setEnabled(editable);
    m_chartPage->channelsList->setEnabled(editable);
    stopLoggingAction->setEnabled(!editable);
    updateEditHint();
    updateWriteRegisterAction();
}

void ChannelDialog::updateEditHint()
{
    const ChannelSlot *current = currentSlot();
    const QString hint = current && current->active.load(std::memory_order_acquire) ? EditHint : QString();
    pageControl->setToolTip(hint);
    for (QGroupBox *group : {m_channelPage->group, m_modbusPage->group, m_chartPage->group, m_loggingPage->group})
        group->setToolTip(hint);
}

bool ChannelDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip || event->type() == QEvent::Enter)
        updateEditHint();
    return QDialog::eventFilter(watched, event);
}

void ChannelDialog::applyCommTypeEnabling()
{
    const bool serial = !isEthernet(commType());
    m_modbusPage->portCombo->setEnabled(serial);
    m_modbusPage->configureButton->setEnabled(serial);
    m_modbusPage->nodeEdit->setEnabled(!serial);
    m_modbusPage->configureNodeButton->setEnabled(!serial);
    m_modbusPage->addNodeButton->setEnabled(!serial);
}

ChannelFileFields ChannelDialog::dialogFields() const
{
    ChannelFileFields fields;
    fields.channelName = m_channelPage->channelNameEdit->text();
    fields.groupName = m_channelPage->groupNameEdit->text();
    fields.readInterval = m_channelPage->readIntervalEdit->text();
    fields.responseTime = m_channelPage->responseTimeEdit->text();
    fields.timeOut = m_channelPage->timeOutEdit->text();
    fields.commType = commTypeNumber(commType());
    fields.comPort = isEthernet(commType()) ? m_modbusPage->nodeEdit->text() : m_modbusPage->portCombo->currentText();
    fields.slaveId = m_modbusPage->slaveIdEdit->text();
    fields.function = m_modbusPage->functionCombo->currentIndex();
    fields.offset = m_modbusPage->offsetEdit->text();
    fields.ioType = m_modbusPage->ioTypeCombo->currentIndex();
    fields.byteSwap = m_modbusPage->byteSwapBox->isChecked();
    fields.directory = m_loggingPage->currentFolder();
    const ChartColours colours = chartColours();
    fields.pointColor = colours.point;
    fields.backgroundColor = colours.background;
    fields.gridColor = colours.grid;
    fields.axisColor = colours.axis;
    fields.decimalsIndex = m_loggingPage->valueFormatCombo->currentIndex();
    fields.newFileInterval = m_loggingPage->fileIntervalEdit->text();
    fields.newFolderInterval = m_loggingPage->folderIntervalEdit->text();
    fields.titleName = m_loggingPage->titleNameEdit->text();
    fields.logOnlyChanges = m_loggingPage->logChangesOnlyBox->isChecked();
    fields.scale = storedScalingText(m_channelPage->scaleEdit->text(), DefaultScale);
    fields.scaleOffset = storedScalingText(m_channelPage->scaleOffsetEdit->text(), DefaultScaleOffset);
    fields.unit = m_channelPage->unitEdit->text().trimmed();
    return fields;
}

void ChannelDialog::showFields(const ChannelFileFields &fields)
{
    m_channelPage->channelNameEdit->setText(fields.channelName);
    m_channelPage->groupNameEdit->setText(fields.groupName);
    m_channelPage->readIntervalEdit->setText(fields.readInterval);
    m_channelPage->responseTimeEdit->setText(fields.responseTime);
    m_channelPage->timeOutEdit->setText(fields.timeOut);
    m_modbusPage->setCommType(storedCommType(fields.commType));
    if (isEthernet(storedCommType(fields.commType)))
        m_modbusPage->nodeEdit->setText(fields.comPort);
    else
        selectPort(fields.comPort);
    m_modbusPage->slaveIdEdit->setText(fields.slaveId);
    m_modbusPage->offsetEdit->setText(fields.offset);
    m_modbusPage->functionCombo->setCurrentIndex(fields.function);
    m_modbusPage->ioTypeCombo->setCurrentIndex(fields.ioType);
    m_modbusPage->byteSwapBox->setChecked(fields.byteSwap);
    m_loggingPage->valueFormatCombo->setCurrentIndex(fields.decimalsIndex);
    // The folder of these fields, never the one shown before; a missing
    // folder is made now, an empty one is refused when the channel is started.
    if (!fields.directory.isEmpty())
        QDir().mkpath(fields.directory);
    m_loggingPage->showFolder(fields.directory);
    showChartColours({fields.pointColor, fields.backgroundColor, fields.gridColor, fields.axisColor});
    m_loggingPage->fileIntervalEdit->setText(fields.newFileInterval);
    m_loggingPage->folderIntervalEdit->setText(fields.newFolderInterval);
    m_loggingPage->titleNameEdit->setText(fields.titleName);
    m_loggingPage->logChangesOnlyBox->setChecked(fields.logOnlyChanges);
    m_channelPage->scaleEdit->setText(typedScalingText(fields.scale, DefaultScale));
    m_channelPage->scaleOffsetEdit->setText(typedScalingText(fields.scaleOffset, DefaultScaleOffset));
    m_channelPage->unitEdit->setText(fields.unit);
}

void ChannelDialog::showScaling(const ValueScaling &scaling)
{
    m_channelPage->scaleEdit->setText(typedScalingText(scaling.scale));
    m_channelPage->scaleOffsetEdit->setText(typedScalingText(scaling.offset));
    m_channelPage->unitEdit->setText(scaling.unit);
    updateScalingPreview();
}

void ChannelDialog::updateScalingPreview()
{
    const ModbusFunction function =
        functionFromListIndex(m_modbusPage->functionCombo->currentIndex()).value_or(ModbusFunction::ReadHoldingRegisters);
    const ValueType type = valueTypeFromNumber(m_modbusPage->ioTypeCombo->currentIndex()).value_or(ValueType::S16);
    m_channelPage->scalingPreview->setText(scalingPreviewText(
        function, type, m_loggingPage->valueFormatCombo->currentIndex(), m_channelPage->scaleEdit->text(),
        m_channelPage->scaleOffsetEdit->text(), m_channelPage->unitEdit->text().trimmed()));
}

ChannelSettings ChannelDialog::readDialog(QString *conversionError)
{
    const int port = currentPortIndex();
    const PortWorker *thread = registry.worker(port);
    const SerialProtocol protocol = thread ? thread->protocol() : SerialProtocol::Rtu;
    settings = readChannelSettings(dialogFields(), protocol, localeDecimalSeparator(), settings.function,
                                   conversionError);
    return settings;
}

std::optional<ChannelSettings> ChannelDialog::validatedSettings()
{
    const ChannelFileFields fields = dialogFields();
    const QString problem = definitionProblem(fields);
    if (!problem.isEmpty()) {
        MessageSeam::current().showWithErrorIcon(Warning, problem);
        return std::nullopt;
    }
    QString conversionError;
    ChannelSettings converted = readDialog(&conversionError);
    if (!conversionError.isEmpty()) {
        MessageSeam::current().showWithErrorIcon(Warning, conversionError);
        return std::nullopt;
    }
    return converted;
}

QString ChannelDialog::definitionProblem(const ChannelFileFields &fields) const
{
    if (const QStringList missing = missingRequiredFields(fields); !missing.isEmpty())
        return QStringLiteral("Please fill required parameters!\nStill empty: %1.")
            .arg(missing.join(QStringLiteral(", ")));
    const QString nameProblem = KestrovaPaths::channelNameProblem(fields.channelName);
    if (!nameProblem.isEmpty())
        return nameProblem;
    if (const QString numberProblem = typedNumberProblem(fields, localeDecimalSeparator()); !numberProblem.isEmpty())
        return numberProblem;
    const std::optional<CommType> commType = commTypeFromNumber(fields.commType);
    if (commType && isEthernet(*commType) && !isWellFormedNodeId(fields.comPort))
        return NodeFormatMessage;
    if (commType == CommType::Serial) {
        const QString portProblem = portIdProblem(fields.comPort);
        if (!portProblem.isEmpty())
            return portProblem;
    }
    if (fields.ioType < 0)
        return QStringLiteral("Please choose the I/O Type.");
    if (fields.decimalsIndex < 0)
        return QStringLiteral("Please choose the Value Format.");
    if (const QString valueProblem = channelValueProblem(fields, localeDecimalSeparator()); !valueProblem.isEmpty())
        return valueProblem;
    if (commType == CommType::ModbusTcp) {
        // Modbus TCP frames carry no ASCII form; the node would never answer.
        const int port = registry.portIndex(normalizeNodeId(fields.comPort));
        if (const PortWorker *thread = registry.worker(port); thread && !framingOf(*commType, thread->protocol()))
            return QStringLiteral("The node %1 is set to Modbus ASCII, which Modbus TCP/IP does not use. "
                                  "Choose Modbus RTU for the node or the connection \"Over TCP/IP\".")
                .arg(normalizeNodeId(fields.comPort));
    }
    return QString();
}

bool ChannelDialog::saveToFile()
{
    if (!validatedSettings())
        return false;
    const ChannelFileFields fields = dialogFields();
    const std::optional<QString> path = KestrovaPaths::channelFilePath(fields.channelName);
    // A file that cannot be written has been reported by the save itself.
    return path && saveChannelFile(*path, fields);
}

bool ChannelDialog::loadChannelFile(const QString &path)
{
    const ChannelFileLoad load = ::loadChannelFile(path);
    if (!load.loaded) {
        MessageSeam::current().show(
            Error, QStringLiteral("Can not read the channel file %1.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    showFields(load.fields);
    if (!load.error.isEmpty()) {
        MessageSeam::current().show(Error, load.error);
        return false;
    }
    return true;
}

void ChannelDialog::openChannelFile()
{
    const QString path = chooseChannelFile();
    if (!path.isEmpty() && loadChannelFile(path))
        openedFromFile = true;
}

QString ChannelDialog::chooseChannelFile()
{
    return QFileDialog::getOpenFileName(this, QStringLiteral("Open From File"), KestrovaPaths::channelsFolder(),
                                        QStringLiteral("Channel files (*.chn)"));
}

std::optional<uint32_t> ChannelDialog::chooseColour(uint32_t current)
{
    const QColor chosen = QColorDialog::getColor(ColourSquare::toQColor(current), this);
    if (!chosen.isValid())
        return std::nullopt;
    return ColourSquare::fromQColor(chosen);
}

void ChannelDialog::pickColour(ColourSquare *square)
{
    if (const std::optional<uint32_t> chosen = chooseColour(square->colour()))
        square->setColour(*chosen);
}

std::optional<QString> ChannelDialog::askFolderName()
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Create New Folder"), QString(),
                                               QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return name;
}

void ChannelDialog::createFolder()
{
    const std::optional<QString> name = askFolderName();
    if (!name)
        return;
    // One new folder below the shown one: a name may not lead anywhere else.
    if (name->contains(QLatin1Char('/')) || name->contains(QLatin1Char('\\')) || *name == QLatin1String(".")
        || *name == QLatin1String("..")) {
        MessageSeam::current().show(Error, QStringLiteral("Can not create folder."));
        return;
    }
    const QString path = m_loggingPage->currentFolder() + QDir::separator() + *name;
    if (QFileInfo::exists(path)) {
        MessageSeam::current().show(Error, QStringLiteral("Folder name already exists."));
        return;
    }
    if (!QDir().mkdir(path)) {
        MessageSeam::current().show(Error, QStringLiteral("Can not create folder."));
        return;
    }
    m_loggingPage->showFolder(path);
}

void ChannelDialog::configurePort()
{
    const QString portName = m_modbusPage->portCombo->currentText();
    if (portName.isEmpty())
        return;
    if (!registry.hasPort(portName)) {
        // A typed name becomes a key of conf.ini, so it must not collide with one.
        const QString nameProblem = portIdProblem(portName);
        if (!nameProblem.isEmpty()) {
            MessageSeam::current().show(Warning, nameProblem);
            return;
        }
        if (const QString openProblem =
                SerialTransport::openProblem(portName, QStringLiteral(" is probably using by another application!"));
            !openProblem.isEmpty()) {
            MessageSeam::current().show(Error, openProblem);
            return;
        }
        if (registerNewSerialPort(registry, portName) < 0) {
            MessageSeam::current().show(Error, QStringLiteral("No more ports can be added."));
            return;
        }
    }
    if (!serialPortDialog)
        return;
    serialPortDialog->prepareForPort(portName);
    serialPortDialog->show();
    serialPortDialog->raise();
}

void ChannelDialog::configureNode()
{
    const QString nodeText = m_modbusPage->nodeEdit->text();
    if (nodeText.isEmpty())
        return;
    if (!isWellFormedNodeId(nodeText)) {
        MessageSeam::current().show(Warning, NodeFormatMessage);
        return;
    }
    const QString nodeId = normalizeNodeId(nodeText);
    if (!registry.hasPort(nodeId)) {
        const int port = registry.registerPort(nodeId);
        if (port < 0) {
            MessageSeam::current().show(Error, QStringLiteral("No more ports can be added."));
            return;
        }
        PortWorker *thread = registry.worker(port);
        thread->createSocket();
        thread->setSocketAddress(nodeId.section(QLatin1Char(':'), 0, 0),
                                 static_cast<quint16>(nodeId.section(QLatin1Char(':'), 1).toUInt()));
    }
    if (!ethernetDialog)
        return;
    ethernetDialog->fillFromNode(nodeId);
    ethernetDialog->show();
    ethernetDialog->raise();
}

void ChannelDialog::addNode()
{
    if (!ethernetDialog)
        return;
    ethernetDialog->clearFields();
    ethernetDialog->show();
    ethernetDialog->raise();
}

void ChannelDialog::setNodeText(const QString &text)
{
    m_modbusPage->nodeEdit->setText(text);
}

CommType ChannelDialog::commType() const
{
    return m_modbusPage->commType();
}

QStringList ChannelDialog::portItems() const
{
    QStringList items;
    for (int i = 0; i < m_modbusPage->portCombo->count(); ++i)
        items << m_modbusPage->portCombo->itemText(i);
    return items;
}

void ChannelDialog::selectPort(const QString &portName)
{
    QComboBox *ports = m_modbusPage->portCombo;
    ports->setCurrentIndex(ports->findText(portName, Qt::MatchExactly));
    // A port the system does not list (a device path) can still be named here.
    if (ports->currentIndex() < 0 && ports->isEditable())
        ports->setEditText(portName);
}

QTreeWidgetItem *ChannelDialog::addChartListItem(const ChartBinding &info)
{
    auto *item = new QTreeWidgetItem(m_chartPage->channelsList, {info.title});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    item->setData(0, TitleRole, info.title);
    item->setData(0, PortRole, info.window.port);
    item->setData(0, SlotRole, info.window.slot);
    return item;
}

void ChannelDialog::removeChartListItems(const QString &channelName)
{
    for (QTreeWidgetItem *item : chartListItems()) {
        if (item->text(0) == channelName)
            delete item;
    }
}

ChartBinding ChannelDialog::seriesInfoOf(const QTreeWidgetItem *item)
{
    return {item->data(0, TitleRole).toString(), {item->data(0, PortRole).toInt(), item->data(0, SlotRole).toInt()}};
}

QList<QTreeWidgetItem *> ChannelDialog::chartListItems() const
{
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < m_chartPage->channelsList->topLevelItemCount(); ++i)
        items << m_chartPage->channelsList->topLevelItem(i);
    return items;
}

ChartColours ChannelDialog::chartColours() const
{
    return {m_chartPage->channelColorSwatch->colour(), m_chartPage->backgroundColorSwatch->colour(),
            m_chartPage->gridColorSwatch->colour(), m_chartPage->axisColorSwatch->colour()};
}

void ChannelDialog::showChartColours(const ChartColours &colours)
{
    m_chartPage->channelColorSwatch->setColour(colours.point);
    m_chartPage->backgroundColorSwatch->setColour(colours.background);
    m_chartPage->gridColorSwatch->setColour(colours.grid);
    m_chartPage->axisColorSwatch->setColour(colours.axis);
}

QString ChannelDialog::directory() const
{
    return m_loggingPage->currentFolder();
}

void ChannelDialog::showDialog()
{
    applyCommTypeEnabling();
    show();
    raise();
    activateWindow();
}

void ChannelDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    applyCommTypeEnabling();
    if (const QScreen *shownOn = screen())
        move(shownOn->availableGeometry().center() - rect().center());
}

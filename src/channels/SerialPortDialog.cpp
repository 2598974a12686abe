#include "channels/SerialPortDialog.h"

#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "acquisition/transport/SerialTransport.h"
#include "channels/CombineFields.h"
#include "channels/NewSerialPort.h"
#include "channels/ProtocolBox.h"
#include "config/ConfIni.h"
#include "config/KestrovaPaths.h"
#include "config/ListKey.h"
#include "config/MessageSeam.h"
#include "config/NumberText.h"
#include "config/PortCombining.h"
#include "config/SerialPortNames.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Room in a title bar beside the caption: the window's icon and three buttons as
// wide as the widest common title bars draw them (46 pixels each), with margins.
constexpr int TitleBarButtonsWidth = 180;

const QString Error = QStringLiteral("Error");

constexpr int MinByteSize = 5;
constexpr int MaxByteSize = 8;

QComboBox *newCombo(const QStringList &items, bool editable, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(editable);
    if (editable) combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(items);
    return combo;
}

void showConversionError(const QString &text)
{
    MessageSeam::current().show(Error, QStringLiteral("'%1' is not a valid integer value").arg(text));
}

} // namespace

const QStringList SerialPortDialog::BaudItems{"110",  "300",   "1200",  "2400",  "4800",
                                          "9600", "19200", "38400", "57600", "115200"};
const QStringList SerialPortDialog::ByteSizeItems{"5", "6", "7", "8"};
const QStringList SerialPortDialog::ParityItems{"No", "Odd ", "Even", "Mark", "Space"};
const QStringList SerialPortDialog::StopBitsItems{"1", "1.5", "2"};

void SerialPortDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The dialog is narrow; its caption ("Comport Settings", a port's " Properties")
    // must not be cut in the title bar, which also holds the window's buttons.
    if (event->type() == QEvent::WindowTitleChange) {
        QFont titleFont = font();
        titleFont.setBold(true);
        int wanted = QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + TitleBarButtonsWidth;
        if (const QScreen *shownOn = screen())
            wanted = std::min(wanted, shownOn->availableGeometry().width()); // a very long device path
        setMinimumWidth(wanted);
    }
}

SerialPortDialog::SerialPortDialog(PortRegistry &portRegistry, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), registry(portRegistry)
{
    setWindowTitle(QStringLiteral("Comport Settings"));

    // Pseudo-terminals and adapters the system does not list are typed as device paths.
#ifdef Q_OS_WIN
    portCombo = newCombo({}, false, this);
#else
    portCombo = newCombo({}, true, this);
#endif
    baudRateCombo = newCombo(BaudItems, true, this);
    byteSizeCombo = newCombo(ByteSizeItems, true, this);
    parityCombo = newCombo(ParityItems, false, this);
    stopBitsCombo = newCombo(StopBitsItems, false, this);
    // Before a port is chosen the fields show the usual 9600 8N1, not the lists' first items.
    baudRateCombo->setCurrentText(QStringLiteral("9600"));
    byteSizeCombo->setCurrentText(QStringLiteral("8"));
    parityCombo->setCurrentIndex(0);
    stopBitsCombo->setCurrentIndex(0);

    protocolGroup = new QButtonGroup(this);
    auto *protocolBox = newProtocolBox(protocolGroup, this);
    protocolGroup->button(0)->setChecked(true);
    combineFields = new CombineFields(this);

    okButton = new QPushButton(QStringLiteral("OK"), this);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    // Return in the typed port field chooses the port; it must not also press OK.
    okButton->setAutoDefault(false);
    cancelButton->setAutoDefault(false);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Port"), portCombo);
    fields->addRow(QStringLiteral("Baud rate"), baudRateCombo);
    fields->addRow(QStringLiteral("Byte size"), byteSizeCombo);
    fields->addRow(QStringLiteral("Parity"), parityCombo);
    fields->addRow(QStringLiteral("Stop bits"), stopBitsCombo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(protocolBox);
    layout->addWidget(combineFields);
    layout->addLayout(buttons);

    connect(portCombo, &QComboBox::textActivated, this, &SerialPortDialog::onPortComboChanged);
    if (QLineEdit *typed = portCombo->lineEdit()) {
        connect(typed, &QLineEdit::editingFinished, this, [this] {
            if (portCombo->currentText() != chosenPort) onPortComboChanged(portCombo->currentText());
        });
    }
    connect(okButton, &QPushButton::clicked, this, &SerialPortDialog::onOkButtonClicked);
    connect(cancelButton, &QPushButton::clicked, this, &SerialPortDialog::onCancelButtonClicked);
}

SerialPortDialog::~SerialPortDialog()
{
    // The typed port field loses the focus while the widgets go: that must not
    // reach a dialog that is no longer there.
    if (QLineEdit *typed = portCombo->lineEdit())
        typed->disconnect(this);
}

void SerialPortDialog::prepareForPort(const QString &portName)
{
    setWindowTitle(portName + QStringLiteral(" Properties"));
    copyPortItems();
    portCombo->setCurrentIndex(portCombo->findText(portName));
    portCombo->setCurrentText(portName);
    onPortComboChanged(portName);
}

void SerialPortDialog::showEvent(QShowEvent *event)
{
    prepareToShow();
    QDialog::showEvent(event);
}

void SerialPortDialog::prepareToShow()
{
    copyPortItems();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void SerialPortDialog::copyPortItems()
{
    // The list is replaced, the port shown stays.
    const QString shown = portCombo->currentText();
    const QSignalBlocker quiet(portCombo);
    portCombo->clear();
    portCombo->addItems(channelPortItems ? channelPortItems() : portComboItems(enumeratePorts()));
    portCombo->setCurrentIndex(portCombo->findText(shown));
    if (portCombo->isEditable()) portCombo->setCurrentText(shown);
}

int SerialPortDialog::registeredIndex(const QString &portName) const
{
    const int index = registry.portIndex(portName);
    return registry.worker(index) ? index : -1;
}

void SerialPortDialog::onPortComboChanged(const QString &portName)
{
    chosenPort = portName;
    const int index = registeredIndex(portName);
    if (index >= 0) {
        loadControls(*registry.worker(index));
        return;
    }
    // A typed name also becomes a key and a list item of conf.ini.
    if (const QString problem = portIdProblem(portName); !problem.isEmpty()) {
        MessageSeam::current().show(Error, problem);
        return;
    }
    if (const QString openProblem =
            SerialTransport::openProblem(portName, QStringLiteral(" is using by another application!"));
        !openProblem.isEmpty()) {
        MessageSeam::current().show(Error, openProblem);
        return;
    }
    const int newIndex = registerNewSerialPort(registry, portName);
    if (newIndex < 0) {
        MessageSeam::current().show(Error, QStringLiteral("No more ports can be added."));
        return;
    }
    // A port made here combines its reads unless the operator says otherwise.
    registry.worker(newIndex)->setCombining(true);
    loadControls(*registry.worker(newIndex));
}

void SerialPortDialog::loadControls(const PortWorker &thread)
{
    baudRateCombo->setCurrentText(QString::number(thread.baudRate()));
    byteSizeCombo->setCurrentText(QString::number(thread.byteSize()));
    parityCombo->setCurrentIndex(thread.parity());
    stopBitsCombo->setCurrentIndex(thread.stopBits());
    if (QAbstractButton *button = protocolGroup->button(serialProtocolNumber(thread.protocol()))) button->setChecked(true);
    combineFields->setCombining(PortCombining{thread.combining(), thread.combineLimit()});
}

void SerialPortDialog::onOkButtonClicked()
{
    const QString portName = portCombo->currentText();
    if (portName != chosenPort) {
        // A typed port that was never chosen: show its parameters first, apply nothing yet.
        onPortComboChanged(portName);
        return;
    }
    const int index = registeredIndex(portName);
    if (index < 0) {
        reject();
        return;
    }

    const QString baudText = baudRateCombo->currentText();
    const std::optional<int> baud = integerFromText(baudText);
    if (!baud) {
        showConversionError(baudText);
        return;
    }
    if (*baud <= 0) {
        MessageSeam::current().show(Error, QStringLiteral("The baud rate must be greater than 0."));
        return;
    }
    const QString byteSizeText = byteSizeCombo->currentText();
    const std::optional<int> byteSize = integerFromText(byteSizeText);
    if (!byteSize) {
        showConversionError(byteSizeText);
        return;
    }
    if (*byteSize < MinByteSize || *byteSize > MaxByteSize) {
        MessageSeam::current().show(Error, QStringLiteral("The byte size must be 5, 6, 7 or 8."));
        return;
    }
    const SerialProtocol protocol = serialProtocolFromNumber(protocolGroup->checkedId()).value_or(SerialProtocol::Rtu);

    if (selectChannelPort) selectChannelPort(portCombo->currentIndex(), portName);
    PortWorker &thread = *registry.worker(index);
    thread.setBaudRate(uint32_t(*baud));
    thread.setByteSize(uint8_t(*byteSize));
    thread.setParity(uint8_t(parityCombo->currentIndex()));
    thread.setStopBits(uint8_t(stopBitsCombo->currentIndex()));
    thread.setProtocol(protocol);
    const PortCombining combining = combineFields->combining();
    thread.setCombining(combining.on);
    thread.setCombineLimit(combining.limit);

    const QStringList entry{QStringLiteral("0"),
                            baudText.trimmed(),
                            byteSizeText.trimmed(),
                            QString::number(parityCombo->currentIndex()),
                            QString::number(stopBitsCombo->currentIndex()),
                            QString::number(serialProtocolNumber(protocol))};
    // A failed write is told by the save itself.
    writeListKey(KestrovaPaths::confFile(), setKey(portName), entry);
    writePortCombining(KestrovaPaths::confFile(), portName, combining);
    accept();
}

void SerialPortDialog::onCancelButtonClicked() { reject(); }

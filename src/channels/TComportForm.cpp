#include "TComportForm.h"

#include "ConfIni.h"
#include "KestrovaPaths.h"
#include "ListKey.h"
#include "NumberText.h"
#include "ProtocolBox.h"
#include "SerialPortNames.h"
#include "TMessageSeam.h"
#include "TPortRegistry.h"
#include "TSerialTransport.h"
#include "TSeriThread.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>


namespace {

const QString kError = QStringLiteral("Error");

constexpr int kMinByteSize = 5;
constexpr int kMaxByteSize = 8;

QComboBox *NewCombo(const QStringList &items, bool editable, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(editable);
    if (editable) combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(items);
    return combo;
}

void ShowConversionError(const QString &text)
{
    TMessageSeam::Current().Show(kError, QStringLiteral("'%1' is not a valid integer value").arg(text));
}

} // namespace

const QStringList TComportForm::BaudItems{"110",  "300",   "1200",  "2400",  "4800",
                                          "9600", "19200", "38400", "57600", "115200"};
const QStringList TComportForm::ByteSizeItems{"5", "6", "7", "8"};
const QStringList TComportForm::ParityItems{"No", "Odd ", "Even", "Mark", "Space"};
const QStringList TComportForm::StopBitsItems{"1", "1.5", "2"};

TComportForm::TComportForm(TPortRegistry &portRegistry, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), registry(portRegistry)
{
    setWindowTitle(QStringLiteral("Comport Settings"));

    // Pseudo-terminals and adapters the system does not list are typed as device paths.
#ifdef Q_OS_WIN
    ComboComPort = NewCombo({}, false, this);
#else
    ComboComPort = NewCombo({}, true, this);
#endif
    Baud_ComboBox = NewCombo(BaudItems, true, this);
    ByteSize_ComboBox = NewCombo(ByteSizeItems, true, this);
    Parity_ComboBox = NewCombo(ParityItems, false, this);
    StopBits_ComboBox = NewCombo(StopBitsItems, false, this);

    RadioGroup1 = new QButtonGroup(this);
    auto *protocolBox = NewProtocolBox(RadioGroup1, this);
    RadioGroup1->button(0)->setChecked(true);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    // Return in the typed port field chooses the port; it must not also press OK.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Port"), ComboComPort);
    fields->addRow(QStringLiteral("Baud rate"), Baud_ComboBox);
    fields->addRow(QStringLiteral("Byte size"), ByteSize_ComboBox);
    fields->addRow(QStringLiteral("Parity"), Parity_ComboBox);
    fields->addRow(QStringLiteral("Stop bits"), StopBits_ComboBox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(protocolBox);
    layout->addLayout(buttons);

    connect(ComboComPort, &QComboBox::textActivated, this, &TComportForm::ComboComPortChange);
    if (QLineEdit *typed = ComboComPort->lineEdit()) {
        connect(typed, &QLineEdit::editingFinished, this, [this] {
            if (ComboComPort->currentText() != chosenPort) ComboComPortChange(ComboComPort->currentText());
        });
    }
    connect(Button1, &QPushButton::clicked, this, &TComportForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TComportForm::Button2Click);
}

void TComportForm::PrepareForPort(const QString &portName)
{
    setWindowTitle(portName + QStringLiteral(" Properties"));
    CopyPortItems();
    ComboComPort->setCurrentIndex(ComboComPort->findText(portName));
    ComboComPort->setCurrentText(portName);
    ComboComPortChange(portName);
}

void TComportForm::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TComportForm::FormShow()
{
    CopyPortItems();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TComportForm::CopyPortItems()
{
    // The list is replaced, the port shown stays.
    const QString shown = ComboComPort->currentText();
    const QSignalBlocker quiet(ComboComPort);
    ComboComPort->clear();
    ComboComPort->addItems(ChannelPortItems ? ChannelPortItems() : PortComboItems(EnumeratePorts()));
    ComboComPort->setCurrentIndex(ComboComPort->findText(shown));
    if (ComboComPort->isEditable()) ComboComPort->setCurrentText(shown);
}

int TComportForm::RegisteredIndex(const QString &portName) const
{
    const int index = registry.PortList.indexOf(portName);
    return index >= 0 && registry.ThreadTable[index] ? index : -1;
}

void TComportForm::ComboComPortChange(const QString &portName)
{
    chosenPort = portName;
    const int index = RegisteredIndex(portName);
    if (index >= 0) {
        LoadControls(*registry.ThreadTable[index]);
        return;
    }
    // A typed name also becomes a key and a list item of conf.ini.
    if (const QString problem = PortIdProblem(portName); !problem.isEmpty()) {
        TMessageSeam::Current().Show(kError, problem);
        return;
    }
    if (!TSerialTransport::CanOpen(portName)) {
        TMessageSeam::Current().Show(kError, portName + QStringLiteral(" is using by another application!"));
        return;
    }
    const int newIndex = registry.RegisterPort(portName);
    if (newIndex < 0) {
        TMessageSeam::Current().Show(kError, QStringLiteral("No more ports can be added."));
        return;
    }
    LoadControls(*registry.ThreadTable[newIndex]);
}

void TComportForm::LoadControls(const TSeriThread &thread)
{
    Baud_ComboBox->setCurrentText(QString::number(thread.BaudRate()));
    ByteSize_ComboBox->setCurrentText(QString::number(thread.ByteSize()));
    Parity_ComboBox->setCurrentIndex(thread.Parity());
    StopBits_ComboBox->setCurrentIndex(thread.StopBits());
    if (QAbstractButton *button = RadioGroup1->button(thread.Protocol.load())) button->setChecked(true);
}

void TComportForm::Button1Click()
{
    const QString portName = ComboComPort->currentText();
    if (portName != chosenPort) {
        // A typed port that was never chosen: show its parameters first, apply nothing yet.
        ComboComPortChange(portName);
        return;
    }
    const int index = RegisteredIndex(portName);
    if (index < 0) {
        reject();
        return;
    }

    const QString baudText = Baud_ComboBox->currentText();
    const std::optional<int> baud = IntegerFromText(baudText);
    if (!baud) {
        ShowConversionError(baudText);
        return;
    }
    if (*baud <= 0) {
        TMessageSeam::Current().Show(kError, QStringLiteral("The baud rate must be greater than 0."));
        return;
    }
    const QString byteSizeText = ByteSize_ComboBox->currentText();
    const std::optional<int> byteSize = IntegerFromText(byteSizeText);
    if (!byteSize) {
        ShowConversionError(byteSizeText);
        return;
    }
    if (*byteSize < kMinByteSize || *byteSize > kMaxByteSize) {
        TMessageSeam::Current().Show(kError, QStringLiteral("The byte size must be 5, 6, 7 or 8."));
        return;
    }
    const int protocol = qMax(0, RadioGroup1->checkedId());

    if (SelectChannelPort) SelectChannelPort(ComboComPort->currentIndex(), portName);
    TSeriThread &thread = *registry.ThreadTable[index];
    thread.SetBaudRate(uint32_t(*baud));
    thread.SetByteSize(uint8_t(*byteSize));
    thread.SetParity(uint8_t(Parity_ComboBox->currentIndex()));
    thread.SetStopBits(uint8_t(StopBits_ComboBox->currentIndex()));
    thread.Protocol = protocol;

    const QStringList entry{QStringLiteral("0"),
                            baudText.trimmed(),
                            byteSizeText.trimmed(),
                            QString::number(Parity_ComboBox->currentIndex()),
                            QString::number(StopBits_ComboBox->currentIndex()),
                            QString::number(protocol)};
    const QString confFile = KestrovaPaths::ConfFile();
    if (!WriteListKey(confFile, SetKey(portName), entry))
        TMessageSeam::Current().Show(kError, QStringLiteral("Cannot write file \"%1\".").arg(confFile));
    accept();
}

void TComportForm::Button2Click() { reject(); }

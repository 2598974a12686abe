#include "TFormWrite2Register.h"

#include "NumberText.h"
#include "TMessageSeam.h"
#include "TPortRegistry.h"
#include "TRegisterWrite.h"
#include "TSeriThread.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int AddressBase = 40000;
constexpr int ValueMaxLength = 6;
constexpr int ShapeDiameter = 25;

const QString WarningCaption = QStringLiteral("Warning");

// Keeps the operator's input away from every window while a write borrows a
// port; painting, timers and the workers' reports go on.
class TInputBlocker final : public QObject {
public:
    TInputBlocker() { qApp->installEventFilter(this); }
    ~TInputBlocker() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Close: // a close now would run the exit below an unfinished write
            return true;
        default:
            return false;
        }
    }
};

// The field as a whole number from min to max; otherwise the operator is told
// (warning for an empty or out-of-range text) and there is none.
std::optional<int> CheckedNumber(const QString &text, int min, int max, const QString &warning)
{
    if (text.isEmpty()) {
        TMessageSeam::Current().Show(WarningCaption, warning);
        return std::nullopt;
    }
    const std::optional<int> number = IntegerFromText(text);
    if (!number) {
        TMessageSeam::Current().Show(QStringLiteral("Error"), QStringLiteral("'%1' is not a valid integer value").arg(text));
        return std::nullopt;
    }
    if (*number < min || *number > max) {
        TMessageSeam::Current().Show(WarningCaption, warning);
        return std::nullopt;
    }
    return number;
}

bool IsEditingKey(int key)
{
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}

} // namespace

TFormWrite2Register::TFormWrite2Register(TPortRegistry &portRegistry, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint), registry(portRegistry)
{
    setObjectName(QStringLiteral("FormWrite2Register"));
    setWindowTitle(QStringLiteral("Write Single Register"));

    auto *addressInfo = new QGroupBox(QStringLiteral("Address Info"), this);
    comboComport = new QComboBox(addressInfo);
    comboComport->setObjectName(QStringLiteral("ComboComport"));
    comboComport->setEditable(true);
    comboComport->setInsertPolicy(QComboBox::NoInsert);
    editSlaveId = new QLineEdit(addressInfo);
    editSlaveId->setObjectName(QStringLiteral("EditSlaveId"));
    editAddress = new QLineEdit(addressInfo);
    editAddress->setObjectName(QStringLiteral("EditAddress"));
    label5 = new QLabel(QStringLiteral("Address"), addressInfo);
    label5->setObjectName(QStringLiteral("Label5"));
    editValue = new QLineEdit(addressInfo);
    editValue->setObjectName(QStringLiteral("EditValue"));
    editValue->setMaxLength(ValueMaxLength);

    auto *offsetRow = new QHBoxLayout;
    offsetRow->addWidget(editAddress);
    offsetRow->addWidget(label5);
    auto *fields = new QFormLayout(addressInfo);
    fields->addRow(QStringLiteral("ComPort   :"), comboComport);
    fields->addRow(QStringLiteral("Slave Id   :"), editSlaveId);
    fields->addRow(QStringLiteral("Offset      :"), offsetRow);
    fields->addRow(QStringLiteral("Value       :"), editValue);

    auto *protocolBox = new QGroupBox(QStringLiteral("Modbus Protocol"), addressInfo);
    protocolBox->setObjectName(QStringLiteral("RadioProtocol"));
    radioProtocol = new QButtonGroup(this);
    auto *protocolRow = new QHBoxLayout(protocolBox);
    const QStringList protocolNames{QStringLiteral("RTU "), QStringLiteral("ASCII")};
    for (int index = 0; index < protocolNames.size(); ++index) {
        auto *button = new QRadioButton(protocolNames.at(index), protocolBox);
        radioProtocol->addButton(button, index);
        protocolRow->addWidget(button);
    }
    radioProtocol->button(0)->setChecked(true);
    fields->addRow(protocolBox);

    buttonWriteValue = new QPushButton(QStringLiteral("Write Value"), addressInfo);
    buttonWriteValue->setObjectName(QStringLiteral("ButtonWriteValue"));
    buttonWriteValue->setAutoDefault(false);
    shape1 = new QLabel(addressInfo);
    shape1->setObjectName(QStringLiteral("Shape1"));
    shape1->setFixedSize(ShapeDiameter, ShapeDiameter);
    auto *writeRow = new QHBoxLayout;
    writeRow->addWidget(buttonWriteValue);
    writeRow->addWidget(shape1);
    fields->addRow(writeRow);

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(addressInfo);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    for (QLineEdit *edit : {editSlaveId, editAddress, editValue})
        edit->installEventFilter(this);
    connect(buttonWriteValue, &QPushButton::clicked, this, &TFormWrite2Register::ButtonWriteValueClick);
    connect(editAddress, &QLineEdit::textChanged, this, &TFormWrite2Register::EditAddressChange);
    SetShapeColor(Untried);
}

void TFormWrite2Register::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFormWrite2Register::FormShow()
{
    comboComport->clear();
    comboComport->addItems(registry.PortList);
    comboComport->setCurrentIndex(-1);
    comboComport->setEditText(QString());
    editSlaveId->clear();
    editAddress->clear();
    editValue->clear();
    SetShapeColor(Untried);
}

void TFormWrite2Register::ShowForChannel(int portIndex, int slotIndex)
{
    show();
    raise();
    activateWindow();
    if (portIndex < 0 || portIndex >= registry.PortList.size() || slotIndex < 0 || slotIndex >= TSeriThread::SlotCount)
        return;
    const TSeriThread *thread = registry.ThreadTable[portIndex];
    if (!thread)
        return;
    const TChannelSlot &slot = thread->Slots[slotIndex];
    editSlaveId->setText(QString::number(slot.SlaveId));
    editAddress->setText(QString::number(slot.Offset));
    comboComport->setEditText(registry.PortList.at(portIndex));
    if (QAbstractButton *protocol = radioProtocol->button(thread->Protocol.load()))
        protocol->setChecked(true);
}

void TFormWrite2Register::EditAddressChange()
{
    label5->setText(QString::number(IntegerFromText(editAddress->text()).value_or(0) + AddressBase));
}

bool TFormWrite2Register::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        ButtonWriteValueClick();
        return true;
    }
    const bool digit = key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9;
    // Without the minus key no negative value could be typed.
    const bool valueSign = watched == editValue && key->key() == Qt::Key_Minus;
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if ((plain && (digit || valueSign)) || IsEditingKey(key->key()))
        return QDialog::eventFilter(watched, event);
    return true;
}

void TFormWrite2Register::ButtonWriteValueClick()
{
    if (writing)
        return;
    const std::optional<int> value = CheckedNumber(editValue->text(), -32768, 32767,
                                                   QStringLiteral("Please enter an integer between -32768 and 32767"));
    if (!value)
        return;
    const std::optional<int> slaveId =
        CheckedNumber(editSlaveId->text(), 1, 247, QStringLiteral("Please enter the Slave Id between 1 and 247"));
    if (!slaveId)
        return;
    const std::optional<int> offset =
        CheckedNumber(editAddress->text(), 0, 65535, QStringLiteral("Please enter the offset between 0 and 65535"));
    if (!offset)
        return;
    const QString portId = comboComport->currentText();
    if (portId.isEmpty() || !registry.PortList.contains(portId))
        return;

    TRegisterWriteRequest request;
    request.PortId = portId;
    request.SlaveId = static_cast<uint8_t>(*slaveId);
    request.Offset = *offset;
    request.Value = *value;
    request.Protocol = std::max(0, radioProtocol->checkedId());

    writing = true;
    SetInputsEnabled(false);
    TRegisterWrite::Outcome outcome;
    {
        TInputBlocker blocker;
        outcome = TRegisterWrite(registry).Write(request);
        // Input that arrived during the write goes nowhere.
        QCoreApplication::processEvents();
    }
    SetInputsEnabled(true);
    writing = false;
    if (outcome != TRegisterWrite::Outcome::UnknownPort)
        SetShapeColor(outcome == TRegisterWrite::Outcome::Confirmed ? Succeeded : Failed);
}

void TFormWrite2Register::SetShapeColor(const QColor &colour)
{
    shapeColor = colour;
    shape1->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black; border-radius: %2px;")
                              .arg(colour.name())
                              .arg(ShapeDiameter / 2));
    shape1->repaint();
}

void TFormWrite2Register::SetInputsEnabled(bool enabled)
{
    for (QWidget *input : {static_cast<QWidget *>(comboComport), static_cast<QWidget *>(editSlaveId),
                           static_cast<QWidget *>(editAddress), static_cast<QWidget *>(editValue),
                           static_cast<QWidget *>(buttonWriteValue)})
        input->setEnabled(enabled);
}

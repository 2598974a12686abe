#include "channels/RegisterWriteDialog.h"

#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "channels/RegisterWrite.h"
#include "config/MessageSeam.h"
#include "config/NumberText.h"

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
class InputBlocker final : public QObject {
public:
    InputBlocker() { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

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
std::optional<int> checkedNumber(const QString &text, int min, int max, const QString &warning)
{
    if (text.isEmpty()) {
        MessageSeam::current().show(WarningCaption, warning);
        return std::nullopt;
    }
    const std::optional<int> number = integerFromText(text);
    if (!number) {
        MessageSeam::current().show(QStringLiteral("Error"), QStringLiteral("'%1' is not a valid integer value").arg(text));
        return std::nullopt;
    }
    if (*number < min || *number > max) {
        MessageSeam::current().show(WarningCaption, warning);
        return std::nullopt;
    }
    return number;
}

bool isEditingKey(int key)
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

RegisterWriteDialog::RegisterWriteDialog(PortRegistry &portRegistry, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint), registry(portRegistry)
{
    setObjectName(QStringLiteral("registerWriteDialog"));
    setWindowTitle(QStringLiteral("Write Single Register"));

    auto *addressInfo = new QGroupBox(QStringLiteral("Address Info"), this);
    m_portCombo = new QComboBox(addressInfo);
    m_portCombo->setObjectName(QStringLiteral("portCombo"));
    m_portCombo->setEditable(true);
    m_portCombo->setInsertPolicy(QComboBox::NoInsert);
    m_slaveIdEdit = new QLineEdit(addressInfo);
    m_slaveIdEdit->setObjectName(QStringLiteral("slaveIdEdit"));
    m_addressEdit = new QLineEdit(addressInfo);
    m_addressEdit->setObjectName(QStringLiteral("addressEdit"));
    m_registerNumberLabel = new QLabel(QStringLiteral("Address"), addressInfo);
    m_registerNumberLabel->setObjectName(QStringLiteral("registerNumberLabel"));
    m_valueEdit = new QLineEdit(addressInfo);
    m_valueEdit->setObjectName(QStringLiteral("valueEdit"));
    m_valueEdit->setMaxLength(ValueMaxLength);

    auto *offsetRow = new QHBoxLayout;
    offsetRow->addWidget(m_addressEdit);
    offsetRow->addWidget(m_registerNumberLabel);
    auto *fields = new QFormLayout(addressInfo);
    fields->addRow(QStringLiteral("ComPort   :"), m_portCombo);
    fields->addRow(QStringLiteral("Slave Id   :"), m_slaveIdEdit);
    fields->addRow(QStringLiteral("Offset      :"), offsetRow);
    fields->addRow(QStringLiteral("Value       :"), m_valueEdit);

    auto *protocolBox = new QGroupBox(QStringLiteral("Modbus Protocol"), addressInfo);
    protocolBox->setObjectName(QStringLiteral("protocolGroup"));
    m_protocolGroup = new QButtonGroup(this);
    auto *protocolRow = new QHBoxLayout(protocolBox);
    const QStringList protocolNames{QStringLiteral("RTU "), QStringLiteral("ASCII")};
    for (int index = 0; index < protocolNames.size(); ++index) {
        auto *button = new QRadioButton(protocolNames.at(index), protocolBox);
        m_protocolGroup->addButton(button, index);
        protocolRow->addWidget(button);
    }
    m_protocolGroup->button(0)->setChecked(true);
    fields->addRow(protocolBox);

    m_writeValueButton = new QPushButton(QStringLiteral("Write Value"), addressInfo);
    m_writeValueButton->setObjectName(QStringLiteral("writeValueButton"));
    m_writeValueButton->setAutoDefault(false);
    m_resultLamp = new QLabel(addressInfo);
    m_resultLamp->setObjectName(QStringLiteral("resultLamp"));
    m_resultLamp->setFixedSize(ShapeDiameter, ShapeDiameter);
    auto *writeRow = new QHBoxLayout;
    writeRow->addWidget(m_writeValueButton);
    writeRow->addWidget(m_resultLamp);
    fields->addRow(writeRow);

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(addressInfo);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    for (QLineEdit *edit : {m_slaveIdEdit, m_addressEdit, m_valueEdit})
        edit->installEventFilter(this);
    connect(m_writeValueButton, &QPushButton::clicked, this, &RegisterWriteDialog::writeValue);
    connect(m_addressEdit, &QLineEdit::textChanged, this, &RegisterWriteDialog::onAddressEdited);
    setLampColour(Untried);
}

void RegisterWriteDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    prepareToShow();
}

void RegisterWriteDialog::prepareToShow()
{
    m_portCombo->clear();
    m_portCombo->addItems(registry.ports());
    m_portCombo->setCurrentIndex(-1);
    m_portCombo->setEditText(QString());
    m_slaveIdEdit->clear();
    m_addressEdit->clear();
    m_valueEdit->clear();
    setLampColour(Untried);
}

void RegisterWriteDialog::showForChannel(ChannelPosition position)
{
    show();
    raise();
    activateWindow();
    const ChannelSlot *slot = registry.slotAt(position);
    if (!slot)
        return;
    m_slaveIdEdit->setText(QString::number(slot->slaveId));
    m_addressEdit->setText(QString::number(slot->offset));
    m_portCombo->setEditText(registry.ports().at(position.port));
    if (QAbstractButton *protocol = m_protocolGroup->button(serialProtocolNumber(registry.worker(position.port)->protocol())))
        protocol->setChecked(true);
}

void RegisterWriteDialog::onAddressEdited()
{
    m_registerNumberLabel->setText(QString::number(integerFromText(m_addressEdit->text()).value_or(0) + AddressBase));
}

bool RegisterWriteDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        writeValue();
        return true;
    }
    const bool digit = key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9;
    // Without the minus key no negative value could be typed.
    const bool valueSign = watched == m_valueEdit && key->key() == Qt::Key_Minus;
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if ((plain && (digit || valueSign)) || isEditingKey(key->key()))
        return QDialog::eventFilter(watched, event);
    return true;
}

void RegisterWriteDialog::writeValue()
{
    if (writing)
        return;
    const std::optional<int> value = checkedNumber(m_valueEdit->text(), -32768, 32767,
                                                   QStringLiteral("Please enter an integer between -32768 and 32767"));
    if (!value)
        return;
    const std::optional<int> slaveId =
        checkedNumber(m_slaveIdEdit->text(), 1, 247, QStringLiteral("Please enter the Slave Id between 1 and 247"));
    if (!slaveId)
        return;
    const std::optional<int> offset =
        checkedNumber(m_addressEdit->text(), 0, 65535, QStringLiteral("Please enter the offset between 0 and 65535"));
    if (!offset)
        return;
    const QString portId = m_portCombo->currentText();
    if (portId.isEmpty() || !registry.hasPort(portId))
        return;

    RegisterWriteRequest request;
    request.portId = portId;
    request.slaveId = static_cast<uint8_t>(*slaveId);
    request.offset = *offset;
    request.value = *value;
    request.protocol = serialProtocolFromNumber(m_protocolGroup->checkedId()).value_or(SerialProtocol::Rtu);

    writing = true;
    setInputsEnabled(false);
    RegisterWrite::Outcome outcome;
    {
        InputBlocker blocker;
        outcome = RegisterWrite(registry).write(request);
        // Input that arrived during the write goes nowhere.
        QCoreApplication::processEvents();
    }
    setInputsEnabled(true);
    writing = false;
    if (outcome != RegisterWrite::Outcome::UnknownPort)
        setLampColour(outcome == RegisterWrite::Outcome::Confirmed ? Succeeded : Failed);
}

void RegisterWriteDialog::setLampColour(const QColor &colour)
{
    m_lampColour = colour;
    m_resultLamp->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black; border-radius: %2px;")
                              .arg(colour.name())
                              .arg(ShapeDiameter / 2));
    m_resultLamp->repaint();
}

void RegisterWriteDialog::setInputsEnabled(bool enabled)
{
    for (QWidget *input : {static_cast<QWidget *>(m_portCombo), static_cast<QWidget *>(m_slaveIdEdit),
                           static_cast<QWidget *>(m_addressEdit), static_cast<QWidget *>(m_valueEdit),
                           static_cast<QWidget *>(m_writeValueButton)})
        input->setEnabled(enabled);
}

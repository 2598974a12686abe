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
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <cmath>
#include <QVBoxLayout>

namespace {

constexpr int AddressBase = 40000;
constexpr int ValueMaxLength = 24; // a float with its exponent
constexpr int ShapeDiameter = 25;
constexpr int CoilItem = -1; // the type list's entry of a coil

// What the type list offers, with the value type of each entry.
const std::pair<const char *, int> TypeItems[] = {
    {"Register (16 bit)", int(ValueType::S16)},
    {"Signed Long L32", int(ValueType::S32)},
    {"Unsigned Long UL32", int(ValueType::U32)},
    {"Float F32", int(ValueType::F32)},
    {"Reverse Unsigned Long RUL32", int(ValueType::U32LowWordFirst)},
    {"Reverse Long RL32", int(ValueType::S32LowWordFirst)},
    {"Signed Long Long L64", int(ValueType::S64)},
    {"Unsigned Long Long UL64", int(ValueType::U64)},
    {"Double F64", int(ValueType::F64)},
    {"Reverse Float RF32", int(ValueType::F32LowWordFirst)},
    {"Reverse Long Long RL64", int(ValueType::S64LowWordFirst)},
    {"Reverse Unsigned Long Long RUL64", int(ValueType::U64LowWordFirst)},
    {"Reverse Double RF64", int(ValueType::F64LowWordFirst)},
    {"Coil (1 on, 0 off)", CoilItem},
};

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

// Selecting, copying and pasting stay the operator's own; what a paste brings in is
// checked on writing like what is typed.
bool isEditingShortcut(const QKeyEvent *key)
{
    for (const auto shortcut : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
                                QKeySequence::Undo, QKeySequence::Redo}) {
        if (key->matches(shortcut))
            return true;
    }
    return false;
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
    m_typeCombo = new QComboBox(addressInfo);
    m_typeCombo->setObjectName(QStringLiteral("typeCombo"));
    buildTypeList();
    m_scalingLabel = new QLabel(addressInfo);
    m_scalingLabel->setObjectName(QStringLiteral("scalingLabel"));
    m_rawValueLabel = new QLabel(addressInfo);
    m_rawValueLabel->setObjectName(QStringLiteral("rawValueLabel"));

    auto *offsetRow = new QHBoxLayout;
    offsetRow->addWidget(m_addressEdit);
    offsetRow->addWidget(m_registerNumberLabel);
    auto *fields = new QFormLayout(addressInfo);
    fields->addRow(QStringLiteral("ComPort   :"), m_portCombo);
    fields->addRow(QStringLiteral("Slave Id   :"), m_slaveIdEdit);
    fields->addRow(QStringLiteral("Offset      :"), offsetRow);
    fields->addRow(QStringLiteral("Type         :"), m_typeCombo);
    fields->addRow(QStringLiteral("Scaling     :"), m_scalingLabel);
    fields->addRow(QStringLiteral("Value       :"), m_valueEdit);
    fields->addRow(QStringLiteral("Written    :"), m_rawValueLabel);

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
    connect(m_valueEdit, &QLineEdit::textChanged, this, &RegisterWriteDialog::updateRawValue);
    connect(m_typeCombo, &QComboBox::currentIndexChanged, this, &RegisterWriteDialog::updateRawValue);
    setScaling(ValueScaling{});
    setLampColour(Untried);
}

void RegisterWriteDialog::buildTypeList()
{
    for (const auto &[text, type] : TypeItems)
        m_typeCombo->addItem(QString::fromLatin1(text), type);
}

WriteTarget RegisterWriteDialog::writeTarget() const
{
    const int item = m_typeCombo->currentData().toInt();
    WriteTarget target;
    target.coil = item == CoilItem;
    target.type = valueTypeFromNumber(item).value_or(ValueType::S16);
    if (registerCount(target.type) == 1)
        target.type = m_registerType;
    target.byteSwap = !target.coil && m_byteSwap;
    target.scaling = target.coil ? ValueScaling{} : m_scaling;
    return target;
}

void RegisterWriteDialog::selectTarget(bool coil, ValueType type)
{
    // Both 16-bit types are the one register entry.
    const bool oneRegister = registerCount(type) == 1;
    m_registerType = oneRegister ? type : ValueType::S16;
    const int wanted = coil ? CoilItem : (oneRegister ? int(ValueType::S16) : int(type));
    const int index = m_typeCombo->findData(wanted);
    m_typeCombo->setCurrentIndex(index < 0 ? 0 : index);
}

void RegisterWriteDialog::setScaling(const ValueScaling &scaling)
{
    m_scaling = scaling;
    if (!scaling.changesValue()) {
        m_scalingLabel->setText(QStringLiteral("none: the raw value is written"));
    } else {
        const QLocale locale;
        const bool below = scaling.offset < 0;
        m_scalingLabel->setText(QStringLiteral("raw × %1 %2 %3 %4")
                                    .arg(locale.toString(scaling.scale, 'g', QLocale::FloatingPointShortest),
                                         below ? QStringLiteral("−") : QStringLiteral("+"),
                                         locale.toString(std::abs(scaling.offset), 'g', QLocale::FloatingPointShortest),
                                         scaling.unit)
                                    .trimmed());
    }
    updateRawValue();
}

void RegisterWriteDialog::updateRawValue()
{
    const bool typed = !m_valueEdit->text().trimmed().isEmpty();
    m_rawValueLabel->setText(typed ? rawValueText(encodeWrite(m_valueEdit->text(), writeTarget())) : QString());
}

void RegisterWriteDialog::placeOverAnchor()
{
    QRect frame = frameGeometry();
    if (anchorWindow && anchorWindow->isVisible()) {
        frame.moveCenter(anchorWindow->frameGeometry().center());
    } else if (const QScreen *shown = screen()) {
        frame.moveCenter(shown->availableGeometry().center());
    }
    move(frame.topLeft());
}

void RegisterWriteDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Once; after that it opens where the operator left it.
    if (!placed) {
        placed = true;
        adjustSize();
        placeOverAnchor();
    }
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
    selectTarget(false, ValueType::S16);
    m_byteSwap = false;
    setScaling(ValueScaling{});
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
    const bool coil = readsBits(slot->function);
    selectTarget(coil, slot->ioType);
    m_byteSwap = slot->byteSwap;
    setScaling(coil ? ValueScaling{} : slot->scaling);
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
    // The value also takes a sign, a decimal separator and an exponent (floats, engineering values).
    const bool valueCharacter = watched == m_valueEdit && !key->text().isEmpty()
        && QStringLiteral("-+.,eE").contains(key->text().at(0));
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if ((plain && (digit || valueCharacter)) || isEditingKey(key->key()) || isEditingShortcut(key))
        return QDialog::eventFilter(watched, event);
    return true;
}

void RegisterWriteDialog::writeValue()
{
    if (writing)
        return;
    const EncodedWrite value = encodeWrite(m_valueEdit->text(), writeTarget());
    if (!value.problem.isEmpty()) {
        refuse(WarningCaption, value.problem);
        return;
    }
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
    request.function = value.function;
    request.registers = value.registers;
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

void RegisterWriteDialog::refuse(const QString &caption, const QString &text)
{
    setLampColour(Failed);
    MessageSeam::current().show(caption, text);
}

// The field as a whole number from min to max; otherwise the operator is told
// (warning for an empty or out-of-range text) and there is none.
std::optional<int> RegisterWriteDialog::checkedNumber(const QString &text, int min, int max, const QString &warning)
{
    const std::optional<int> number = integerFromText(text);
    if (text.isEmpty() || (number && (*number < min || *number > max))) {
        refuse(WarningCaption, warning);
        return std::nullopt;
    }
    if (!number) {
        refuse(QStringLiteral("Error"), QStringLiteral("'%1' is not a valid integer value").arg(text));
        return std::nullopt;
    }
    return number;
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
                           static_cast<QWidget *>(m_typeCombo), static_cast<QWidget *>(m_writeValueButton)})
        input->setEnabled(enabled);
}

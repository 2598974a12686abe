#include "channels/EthernetNodeDialog.h"

#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "channels/AccessibleCaption.h"
#include "channels/CombineFields.h"
#include "channels/ProtocolBox.h"
#include "config/ConfIni.h"
#include "config/KestrovaPaths.h"
#include "config/ListKey.h"
#include "config/MessageSeam.h"
#include "config/NumberText.h"
#include "config/ValueFile.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QString Error = QStringLiteral("Error");

constexpr int MaxOctet = 255;
constexpr int MaxPort = 65535;
constexpr int OctetDigits = 3;
constexpr int PortDigits = 5;
// An octet field also takes a whole address pasted or typed into it: "255.255.255.255:65535".
constexpr int AddressTextLength = 21;

const QStringList OctetNames{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third"),
                             QStringLiteral("fourth")};

// A field `digits` wide that takes up to `maxLength` characters.
QLineEdit *newEdit(int digits, int maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setMaxLength(maxLength);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (digits + 2) + 8);
    return edit;
}

QString numberProblem(const QString &field, const QString &text, int minimum, int maximum)
{
    const QString range = QStringLiteral("it must be a whole number from %1 to %2.").arg(minimum).arg(maximum);
    if (text.isEmpty())
        return QStringLiteral("The %1 is empty: %2").arg(field, range);
    return QStringLiteral("The %1 \"%2\" is not allowed: %3").arg(field, text, range);
}

// Only what fieldProblem() accepted reaches a node identifier, so 0 is never used.
int fieldNumber(const QLineEdit *edit) { return integerFromText(edit->text()).value_or(0); }

bool holdsNumberWithin(const QLineEdit *edit, int minimum, int maximum)
{
    const std::optional<int> number = integerFromText(edit->text());
    return number && *number >= minimum && *number <= maximum;
}

} // namespace

EthernetNodeDialog::EthernetNodeDialog(PortRegistry &portRegistry, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint),
      registry(portRegistry)
{
    setWindowTitle(QStringLiteral("Ethernet Settings"));

    firstOctetEdit = newEdit(OctetDigits, AddressTextLength, this);
    secondOctetEdit = newEdit(OctetDigits, AddressTextLength, this);
    thirdOctetEdit = newEdit(OctetDigits, AddressTextLength, this);
    fourthOctetEdit = newEdit(OctetDigits, AddressTextLength, this);
    portNumberEdit = newEdit(PortDigits, PortDigits, this);

    auto *addressRow = new QHBoxLayout;
    auto *addressLabel = new QLabel(QStringLiteral("IP Address : "), this);
    addressRow->addWidget(addressLabel);
    const QList<QLineEdit *> octets = octetEdits();
    addressLabel->setBuddy(octets.first());
    for (int i = 0; i < octets.size(); ++i) {
        if (i > 0) addressRow->addWidget(new QLabel(QStringLiteral("."), this));
        addressRow->addWidget(octets[i]);
        // Each of the four numbers is told apart for a screen reader.
        octets[i]->setAccessibleName(accessibleCaption(addressLabel->text()) + QStringLiteral(", number %1").arg(i + 1));
        octets[i]->installEventFilter(this);
        connect(octets[i], &QLineEdit::textEdited, this, [this, i](const QString &text) {
            // A paste from the field's own menu lands beside what the field held.
            const QString pasted = QGuiApplication::clipboard()->text().trimmed();
            const bool addressPasted = pasted.contains(QLatin1Char('.')) && text.contains(pasted);
            takeDottedAddress(i, addressPasted ? pasted : text);
        });
    }
    addressRow->addStretch();
    auto *portRow = new QHBoxLayout;
    auto *portLabel = new QLabel(QStringLiteral("Port Number : "), this);
    nameAfterLabel(portNumberEdit, portLabel);
    portRow->addWidget(portLabel);
    portRow->addWidget(portNumberEdit);
    portRow->addStretch();

    protocolGroup = new QButtonGroup(this);
    auto *protocolBox = newProtocolBox(protocolGroup, this);
    modbusTcpFraming = new QLabel(QStringLiteral("Modbus TCP/IP frames: no RTU or ASCII framing"), protocolBox);
    modbusTcpFraming->setObjectName(QStringLiteral("modbusTcpFraming"));
    protocolBox->layout()->addWidget(modbusTcpFraming);
    combineFields = new CombineFields(this);

    okButton = new QPushButton(QStringLiteral("OK"), this);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    okButton->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(addressRow);
    layout->addLayout(portRow);
    layout->addWidget(protocolBox);
    layout->addWidget(combineFields);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(okButton, &QPushButton::clicked, this, &EthernetNodeDialog::onOkButtonClicked);
    connect(cancelButton, &QPushButton::clicked, this, &EthernetNodeDialog::onCancelButtonClicked);
    clearFields();
}

QList<QLineEdit *> EthernetNodeDialog::octetEdits() const { return {firstOctetEdit, secondOctetEdit, thirdOctetEdit, fourthOctetEdit}; }

void EthernetNodeDialog::showEvent(QShowEvent *event)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    followCommType();
    QDialog::showEvent(event);
}

bool EthernetNodeDialog::usesModbusTcpFrames() const
{
    return channelCommType && channelCommType() == CommType::ModbusTcp;
}

void EthernetNodeDialog::followCommType()
{
    const bool modbusTcp = usesModbusTcpFrames();
    for (QAbstractButton *button : protocolGroup->buttons())
        button->setVisible(!modbusTcp);
    modbusTcpFraming->setVisible(modbusTcp);
}

bool EthernetNodeDialog::eventFilter(QObject *watched, QEvent *event)
{
    const int field = int(octetEdits().indexOf(qobject_cast<QLineEdit *>(watched)));
    if (field >= 0 && event->type() == QEvent::KeyPress)
        return onOctetKey(field, static_cast<QKeyEvent *>(event));
    return QDialog::eventFilter(watched, event);
}

// "." goes on to the next octet, ":" after the last to the port; a pasted address
// is spread over the fields whatever the field held.
bool EthernetNodeDialog::onOctetKey(int field, const QKeyEvent *key)
{
    if (key->matches(QKeySequence::Paste)) {
        const QString pasted = QGuiApplication::clipboard()->text().trimmed();
        if (!pasted.contains(QLatin1Char('.')) && !pasted.contains(QLatin1Char(':')))
            return false;
        octetEdits().at(field)->clear();
        takeDottedAddress(field, pasted);
        return true;
    }
    const bool dot = key->text() == QLatin1String(".");
    const bool colon = key->text() == QLatin1String(":");
    if (!dot && !colon)
        return false;
    QLineEdit *edit = octetEdits().at(field);
    QLineEdit *next = field + 1 < octetEdits().size() ? octetEdits().at(field + 1) : nullptr;
    if (colon && !next)
        next = portNumberEdit;
    if (!edit->text().isEmpty() && next) {
        next->setFocus(Qt::TabFocusReason);
        next->selectAll();
    }
    return true; // never a character of its own in a number field
}

void EthernetNodeDialog::takeDottedAddress(int field, const QString &text)
{
    const QList<QLineEdit *> octets = octetEdits();
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char(':'))) {
        if (text.size() > OctetDigits)
            octets.at(field)->setText(text.left(OctetDigits));
        return;
    }
    const QStringList parts = text.section(QLatin1Char(':'), 0, 0).split(QLatin1Char('.'));
    // A whole address fills all four fields, wherever it was put.
    const int first = parts.size() >= int(octets.size()) ? 0 : field;
    int last = first;
    for (int k = 0; k < parts.size() && first + k < int(octets.size()); ++k) {
        octets.at(first + k)->setText(parts.at(k).trimmed().left(OctetDigits));
        last = first + k;
    }
    QLineEdit *focus = octets.at(last);
    if (text.contains(QLatin1Char(':'))) {
        portNumberEdit->setText(text.section(QLatin1Char(':'), 1).trimmed().left(PortDigits));
        focus = portNumberEdit;
    }
    focus->setFocus(Qt::TabFocusReason);
    focus->deselect();
    focus->end(false);
}

void EthernetNodeDialog::clearFields()
{
    for (QLineEdit *edit : octetEdits()) edit->clear();
    portNumberEdit->clear();
    protocolGroup->button(0)->setChecked(true);
    // A node made here combines its reads unless the operator says otherwise.
    combineFields->setCombining(PortCombining{true, MaxRegistersPerRead});
}

void EthernetNodeDialog::fillFromNode(const QString &nodeText)
{
    clearFields();
    const QString address = nodeText.section(QLatin1Char(':'), 0, 0);
    const QStringList octetTexts = address.split(QLatin1Char('.'));
    const QList<QLineEdit *> octets = octetEdits();
    for (int i = 0; i < octets.size() && i < octetTexts.size(); ++i) octets[i]->setText(octetTexts[i]);
    portNumberEdit->setText(nodeText.section(QLatin1Char(':'), 1));

    std::optional<SerialProtocol> protocol = SerialProtocol::Rtu;
    if (const PortWorker *thread = registry.worker(registry.portIndex(nodeText))) {
        protocol = thread->protocol();
        combineFields->setCombining(PortCombining{thread->combining(), thread->combineLimit()});
    } else {
        QStringList entry;
        if (readListKey(KestrovaPaths::confFile(), setKey(nodeText), entry) == 0 && entry.size() >= 2)
            protocol = serialProtocolFromNumber(integerFromText(entry[1]).value_or(0));
        ValueFile conf;
        conf.load(KestrovaPaths::confFile());
        combineFields->setCombining(readPortCombining(conf, nodeText));
    }
    if (!protocol) return;
    if (QAbstractButton *button = protocolGroup->button(serialProtocolNumber(*protocol))) button->setChecked(true);
}

QString EthernetNodeDialog::nodeIdentifier() const
{
    QStringList octets;
    const QList<QLineEdit *> edits = octetEdits();
    for (const QLineEdit *edit : edits) octets << QString::number(fieldNumber(edit));
    return octets.join(QLatin1Char('.')) + QLatin1Char(':') + QString::number(fieldNumber(portNumberEdit));
}

// A node that no socket can reach, or one that is not what was typed, is
// refused with a message instead of being kept.
QLineEdit *EthernetNodeDialog::fieldProblem(QString &problem) const
{
    const QList<QLineEdit *> octets = octetEdits();
    for (int i = 0; i < octets.size(); ++i) {
        if (!holdsNumberWithin(octets[i], 0, MaxOctet)) {
            problem = numberProblem(OctetNames.at(i) + QStringLiteral(" number of the IP Address"), octets[i]->text(),
                                    0, MaxOctet);
            return octets[i];
        }
    }
    if (!holdsNumberWithin(portNumberEdit, 1, MaxPort)) {
        problem = numberProblem(QStringLiteral("Port Number"), portNumberEdit->text(), 1, MaxPort);
        return portNumberEdit;
    }
    return nullptr;
}

void EthernetNodeDialog::onOkButtonClicked()
{
    // Modbus TCP/IP frames carry no RTU or ASCII framing: the node keeps the one
    // its worker reads Modbus TCP with.
    const std::optional<SerialProtocol> protocol =
        usesModbusTcpFrames() ? SerialProtocol::Rtu : serialProtocolFromNumber(protocolGroup->checkedId());
    if (!protocol) return;
    QString problem;
    if (QLineEdit *field = fieldProblem(problem)) {
        MessageSeam::current().show(Error, problem);
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
        return;
    }

    const QString nodeId = nodeIdentifier();
    QStringList octetTexts;
    for (QLineEdit *edit : octetEdits()) octetTexts << edit->text();
    const QString typedText = octetTexts.join(QLatin1Char('.')) + QLatin1Char(':') + portNumberEdit->text();

    PortCombining combining = combineFields->combining();
    if (PortWorker *known = registry.worker(registry.portIndex(nodeId))) {
        known->setProtocol(*protocol);
        // A known node typed into empty fields keeps its combined reads unless the operator changed them.
        if (combineFields->isEdited()) {
            known->setCombining(combining.on);
            known->setCombineLimit(combining.limit);
        }
        combining = PortCombining{known->combining(), known->combineLimit()};
        if (setChannelNode) setChannelNode(nodeId);
    } else {
        const int index = registry.registerPort(nodeId);
        if (index < 0) {
            MessageSeam::current().show(Error, QStringLiteral("No more ports can be added."));
            return;
        }
        PortWorker &thread = *registry.worker(index);
        thread.setProtocol(*protocol);
        thread.setCombining(combining.on);
        thread.setCombineLimit(combining.limit);
        thread.createSocket();
        thread.setSocketAddress(nodeId.section(QLatin1Char(':'), 0, 0), quint16(fieldNumber(portNumberEdit)));
        if (setChannelNode) setChannelNode(typedText);
    }
    storeEntry(nodeId, *protocol, combining);
    accept();
}

void EthernetNodeDialog::storeEntry(const QString &nodeId, SerialProtocol protocol, const PortCombining &combining)
{
    const CommType commType = channelCommType ? channelCommType() : CommType::Serial;
    // A failed write is told by the save itself.
    writeListKey(KestrovaPaths::confFile(), setKey(nodeId),
                 {QString::number(commTypeNumber(commType)), QString::number(serialProtocolNumber(protocol))});
    writePortCombining(KestrovaPaths::confFile(), nodeId, combining);
}

void EthernetNodeDialog::onCancelButtonClicked() { reject(); }

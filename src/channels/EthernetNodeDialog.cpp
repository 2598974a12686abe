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
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QString Error = QStringLiteral("Error");

constexpr int MaxOctet = 255;
constexpr int MaxPort = 65535;

QLineEdit *newEdit(int maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setMaxLength(maxLength);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (maxLength + 2) + 8);
    return edit;
}

// Only what rangeProblem() accepted reaches a node identifier, so 0 is never used.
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

    firstOctetEdit = newEdit(3, this);
    secondOctetEdit = newEdit(3, this);
    thirdOctetEdit = newEdit(3, this);
    fourthOctetEdit = newEdit(3, this);
    portNumberEdit = newEdit(5, this);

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
    QDialog::showEvent(event);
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
QString EthernetNodeDialog::rangeProblem() const
{
    for (const QLineEdit *edit : octetEdits()) {
        if (!holdsNumberWithin(edit, 0, MaxOctet))
            return QStringLiteral("\"%1\" is not a valid address part; it must be a number from 0 to 255.")
                .arg(edit->text());
    }
    if (!holdsNumberWithin(portNumberEdit, 1, MaxPort))
        return QStringLiteral("\"%1\" is not a valid port number; it must be a number from 1 to 65535.")
            .arg(portNumberEdit->text());
    return QString();
}

void EthernetNodeDialog::onOkButtonClicked()
{
    for (QLineEdit *edit : octetEdits() + QList<QLineEdit *>{portNumberEdit}) {
        if (edit->text().isEmpty()) return;
    }
    const std::optional<SerialProtocol> protocol = serialProtocolFromNumber(protocolGroup->checkedId());
    if (!protocol) return;
    if (const QString problem = rangeProblem(); !problem.isEmpty()) {
        MessageSeam::current().show(Error, problem);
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

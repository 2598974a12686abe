#include "TFormEthernetList.h"

#include "ConfIni.h"
#include "KestrovaPaths.h"
#include "ListKey.h"
#include "NumberText.h"
#include "ProtocolBox.h"
#include "TMessageSeam.h"
#include "TPortRegistry.h"
#include "TSeriThread.h"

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

const QString kError = QStringLiteral("Error");

constexpr int kDefaultOctets[4] = {192, 168, 0, 1};
constexpr int kDefaultPort = 502;
constexpr int kMaxOctet = 255;
constexpr int kMaxPort = 65535;

QLineEdit *NewEdit(int maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setMaxLength(maxLength);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (maxLength + 2) + 8);
    return edit;
}

int NumberOr(const QLineEdit *edit, int fallback) { return IntegerFromText(edit->text()).value_or(fallback); }

} // namespace

TFormEthernetList::TFormEthernetList(TPortRegistry &portRegistry, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint),
      registry(portRegistry)
{
    setWindowTitle(QStringLiteral("Ethernet Settings"));

    Edit2 = NewEdit(3, this);
    Edit3 = NewEdit(3, this);
    Edit4 = NewEdit(3, this);
    Edit5 = NewEdit(3, this);
    Edit1 = NewEdit(5, this);

    auto *addressRow = new QHBoxLayout;
    addressRow->addWidget(new QLabel(QStringLiteral("IP Address : "), this));
    const QList<QLineEdit *> octets = OctetEdits();
    for (int i = 0; i < octets.size(); ++i) {
        if (i > 0) addressRow->addWidget(new QLabel(QStringLiteral("."), this));
        addressRow->addWidget(octets[i]);
    }
    addressRow->addStretch();
    auto *portRow = new QHBoxLayout;
    portRow->addWidget(new QLabel(QStringLiteral("Port Number : "), this));
    portRow->addWidget(Edit1);
    portRow->addStretch();

    RadioGroup1 = new QButtonGroup(this);
    auto *protocolBox = NewProtocolBox(RadioGroup1, this);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button1->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(addressRow);
    layout->addLayout(portRow);
    layout->addWidget(protocolBox);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, &TFormEthernetList::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFormEthernetList::Button2Click);
    ClearFields();
}

QList<QLineEdit *> TFormEthernetList::OctetEdits() const { return {Edit2, Edit3, Edit4, Edit5}; }

void TFormEthernetList::showEvent(QShowEvent *event)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

void TFormEthernetList::ClearFields()
{
    for (QLineEdit *edit : OctetEdits()) edit->clear();
    Edit1->clear();
    RadioGroup1->button(0)->setChecked(true);
}

void TFormEthernetList::FillFromNode(const QString &nodeText)
{
    ClearFields();
    const QString address = nodeText.section(QLatin1Char(':'), 0, 0);
    const QStringList octetTexts = address.split(QLatin1Char('.'));
    const QList<QLineEdit *> octets = OctetEdits();
    for (int i = 0; i < octets.size() && i < octetTexts.size(); ++i) octets[i]->setText(octetTexts[i]);
    Edit1->setText(nodeText.section(QLatin1Char(':'), 1));

    int protocol = 0;
    const int index = registry.PortList.indexOf(nodeText);
    if (index >= 0 && registry.ThreadTable[index]) {
        protocol = registry.ThreadTable[index]->Protocol.load();
    } else {
        QStringList entry;
        if (ReadListKey(KestrovaPaths::ConfFile(), SetKey(nodeText), entry) == 0 && entry.size() >= 2)
            protocol = IntegerFromText(entry[1]).value_or(0);
    }
    if (QAbstractButton *button = RadioGroup1->button(protocol)) button->setChecked(true);
}

QString TFormEthernetList::NodeIdentifier() const
{
    QStringList octets;
    const QList<QLineEdit *> edits = OctetEdits();
    for (int i = 0; i < edits.size(); ++i) octets << QString::number(NumberOr(edits[i], kDefaultOctets[i]));
    return octets.join(QLatin1Char('.')) + QLatin1Char(':') + QString::number(NumberOr(Edit1, kDefaultPort));
}

// A node that no socket can reach is refused with a message instead of being kept.
QString TFormEthernetList::RangeProblem() const
{
    const QList<QLineEdit *> edits = OctetEdits();
    for (int i = 0; i < edits.size(); ++i) {
        const int octet = NumberOr(edits[i], kDefaultOctets[i]);
        if (octet < 0 || octet > kMaxOctet)
            return QStringLiteral("%1 is not a valid address part; it must be 0 to 255.").arg(edits[i]->text());
    }
    const int port = NumberOr(Edit1, kDefaultPort);
    if (port < 1 || port > kMaxPort)
        return QStringLiteral("%1 is not a valid port number; it must be 1 to 65535.").arg(Edit1->text());
    return QString();
}

void TFormEthernetList::Button1Click()
{
    for (QLineEdit *edit : OctetEdits() + QList<QLineEdit *>{Edit1}) {
        if (edit->text().isEmpty()) return;
    }
    const int protocol = RadioGroup1->checkedId();
    if (protocol < 0) return;
    if (const QString problem = RangeProblem(); !problem.isEmpty()) {
        TMessageSeam::Current().Show(kError, problem);
        return;
    }

    const QString nodeId = NodeIdentifier();
    QStringList octetTexts;
    for (QLineEdit *edit : OctetEdits()) octetTexts << edit->text();
    const QString typedText = octetTexts.join(QLatin1Char('.')) + QLatin1Char(':') + Edit1->text();

    const int known = registry.PortList.indexOf(nodeId);
    if (known >= 0 && registry.ThreadTable[known]) {
        registry.ThreadTable[known]->Protocol = protocol;
        if (SetChannelNode) SetChannelNode(nodeId);
    } else {
        const int index = registry.RegisterPort(nodeId);
        if (index < 0) {
            TMessageSeam::Current().Show(kError, QStringLiteral("No more ports can be added."));
            return;
        }
        TSeriThread &thread = *registry.ThreadTable[index];
        thread.Protocol = protocol;
        thread.CreateSocket();
        thread.SetSocketAddress(nodeId.section(QLatin1Char(':'), 0, 0), quint16(NumberOr(Edit1, kDefaultPort)));
        if (SetChannelNode) SetChannelNode(typedText);
    }
    StoreEntry(nodeId, protocol);
    accept();
}

void TFormEthernetList::StoreEntry(const QString &nodeId, int protocol)
{
    const int commType = ChannelCommType ? ChannelCommType() : 0;
    const QString confFile = KestrovaPaths::ConfFile();
    if (!WriteListKey(confFile, SetKey(nodeId), {QString::number(commType), QString::number(protocol)}))
        TMessageSeam::Current().Show(kError, QStringLiteral("Cannot write file \"%1\".").arg(confFile));
}

void TFormEthernetList::Button2Click() { reject(); }

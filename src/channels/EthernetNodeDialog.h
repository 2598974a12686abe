#pragma once

#include "config/PortCombining.h"
#include "config/ProtocolWords.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class CombineFields;
class QButtonGroup;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class PortRegistry;

// The Ethernet node dialog: defines a node (IPv4 address, TCP port, framing,
// combined reads), registers it as a port or updates the settings of a known one,
// hands the node to the channel dialog and keeps its settings in conf.ini under
// "Set" + node (the combined reads under "Combine" and "CombineLimit" + node).
class EthernetNodeDialog : public QDialog {
    Q_OBJECT

public:
    explicit EthernetNodeDialog(PortRegistry &registry, QWidget *parent = nullptr);

    // The channel dialog's connection kind, kept with the node's settings.
    std::function<CommType()> channelCommType;
    // Puts the node text into the channel dialog's node field.
    std::function<void(const QString &nodeText)> setChannelNode;

    // "Add New": empty fields, Modbus RTU, combined reads.
    void clearFields();
    // "Conf.": the fields of a node a.b.c.d:port, with the framing and combined reads
    // its worker uses (or the stored ones for a node without a worker yet).
    void fillFromNode(const QString &nodeText);

    // The canonical identifier of the fields: "%d.%d.%d.%d:%d" with 192.168.0.1
    // and 502 standing in for texts that are not numbers.
    QString nodeIdentifier() const;

    QLineEdit *portNumberEdit = nullptr; // port number
    QLineEdit *firstOctetEdit = nullptr; // address octets, first to last
    QLineEdit *secondOctetEdit = nullptr;
    QLineEdit *thirdOctetEdit = nullptr;
    QLineEdit *fourthOctetEdit = nullptr;
    QButtonGroup *protocolGroup = nullptr;
    CombineFields *combineFields = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

    // Offers the RTU / ASCII framing only where the channel's connection uses one:
    // Modbus TCP/IP has frames of its own.
    void followCommType();
    // Puts a dotted address (and a ":port" after it) typed or pasted into octet
    // field `field` into the fields: a whole address fills all four from the first.
    void takeDottedAddress(int field, const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onOkButtonClicked();
    void onCancelButtonClicked();

    QList<QLineEdit *> octetEdits() const;
    bool usesModbusTcpFrames() const;
    // The first field that does not hold what it must, with the message saying so.
    QLineEdit *fieldProblem(QString &problem) const;
    bool onOctetKey(int field, const QKeyEvent *key);
    void storeEntry(const QString &nodeId, SerialProtocol protocol, const PortCombining &combining);

    PortRegistry &registry;
    QLabel *modbusTcpFraming = nullptr;
};

#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class TPortRegistry;

// The Ethernet node dialog: defines a node (IPv4 address, TCP port, framing),
// registers it as a port or updates the framing of a known one, hands the node
// to the channel dialog and keeps its settings in conf.ini under "Set" + node.
class TFormEthernetList : public QDialog {
    Q_OBJECT

public:
    explicit TFormEthernetList(TPortRegistry &registry, QWidget *parent = nullptr);

    // The channel dialog's communication type (1 RTU/ASCII frames over TCP, 2 Modbus TCP).
    std::function<int()> ChannelCommType;
    // Puts the node text into the channel dialog's node field.
    std::function<void(const QString &nodeText)> SetChannelNode;

    // "Add New": empty fields, Modbus RTU.
    void ClearFields();
    // "Conf.": the fields of a node a.b.c.d:port, with the framing its worker uses
    // (or the stored one for a node without a worker yet).
    void FillFromNode(const QString &nodeText);

    // The canonical identifier of the fields: "%d.%d.%d.%d:%d" with 192.168.0.1
    // and 502 standing in for texts that are not numbers.
    QString NodeIdentifier() const;

    QLineEdit *Edit1 = nullptr; // port number
    QLineEdit *Edit2 = nullptr; // address octets, first to last
    QLineEdit *Edit3 = nullptr;
    QLineEdit *Edit4 = nullptr;
    QLineEdit *Edit5 = nullptr;
    QButtonGroup *RadioGroup1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Button1Click();
    void Button2Click();

    QList<QLineEdit *> OctetEdits() const;
    QString RangeProblem() const;
    void StoreEntry(const QString &nodeId, int protocol);

    TPortRegistry &registry;
};

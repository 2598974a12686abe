#include "channels/ProtocolBox.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

QGroupBox *newProtocolBox(QButtonGroup *group, QWidget *parent)
{
    static const QStringList protocolNames{QStringLiteral("Modbus RTU"), QStringLiteral("Modbus ASCII")};
    auto *box = new QGroupBox(QStringLiteral("Comm Protocol"), parent);
    auto *layout = new QVBoxLayout(box);
    for (int protocol = 0; protocol < protocolNames.size(); ++protocol) {
        auto *button = new QRadioButton(protocolNames[protocol], box);
        group->addButton(button, protocol);
        layout->addWidget(button);
    }
    return box;
}

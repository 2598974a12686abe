#include "config/SerialPortNames.h"

#include <QSerialPortInfo>

#include <algorithm>

namespace {

constexpr int FallbackPortCount = 50;

void sortByText(QStringList &names)
{
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}

} // namespace

QStringList enumeratePorts()
{
    QStringList names;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &port : ports)
        names << port.portName();
    sortByText(names);
    return names;
}

QStringList portComboItems(const QStringList &enumerated)
{
    QStringList items = enumerated;
    if (items.isEmpty()) {
#ifdef Q_OS_WIN
        const QString prefix = QStringLiteral("COM");
#else
        const QString prefix = QStringLiteral("ttyS");
#endif
        for (int i = 0; i < FallbackPortCount; ++i)
            items << prefix + QString::number(i);
    }
    sortByText(items);
    return items;
}

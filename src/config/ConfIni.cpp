#include "config/ConfIni.h"

#include "config/ListKey.h"

QString setKey(const QString &portId)
{
    return QStringLiteral("Set") + portId;
}

QString combineKey(const QString &portId)
{
    return QStringLiteral("Combine") + portId;
}

QString combineLimitKey(const QString &portId)
{
    return QStringLiteral("CombineLimit") + portId;
}

QString portChannelsKey(const QString &portId)
{
    return portId;
}

QString portIdProblem(const QString &portId)
{
    if (portId.trimmed().isEmpty())
        return QStringLiteral("The port name must not be empty.");
    if (portId.size() > MaxListItemLength)
        return QStringLiteral("The port name must not be longer than %1 characters.").arg(MaxListItemLength);
    for (const QChar ch : portId) {
        if (ch.category() == QChar::Other_Control)
            return QStringLiteral("The port name must not contain control characters.");
        if (ch == QLatin1Char(';') || ch == QLatin1Char('='))
            return QStringLiteral("The port name must not contain \"%1\".").arg(ch);
    }
    const QString fixedKeys[] = {DevicesKey,     ChartBackgroundColorKey, ChartGridColorKey, ChartAxisColorKey,
                                 ZoomLeftMinKey, ZoomLeftMaxKey,          ZoomBottomMinKey,  ZoomBottomMaxKey};
    for (const QString &key : fixedKeys) {
        if (portId.compare(key, Qt::CaseInsensitive) == 0)
            return QStringLiteral("\"%1\" is reserved and cannot be a port name.").arg(portId);
    }
    // "Set", "Combine" and "CombineLimit" + a port name are keys of that port's settings.
    for (const char *prefix : {"Set", "Combine", "Limit"}) {
        if (portId.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return QStringLiteral("A port name must not begin with \"%1\".").arg(QLatin1String(prefix));
    }
    return QString();
}

/*
 * Reads and writes the two conf.ini values that control one port's combined reads. Both keys are
 * built from the port id. Reading checks each value on its own and falls back to the struct's
 * defaults, while writing goes through a full load, change and save of the file.
 */
#include "config/PortCombining.h"

#include "config/ConfIni.h"
#include "config/FlagText.h"
#include "config/NumberText.h"
#include "config/SaveNotice.h"

#include <QFileInfo>

PortCombining readPortCombining(const ValueFile &conf, const QString &portId, QString *problem)
{
    PortCombining combining;
    // Gathers a text for each refused value, so one message can report both; a bad limit does not
    // undo a good on/off value.
    QStringList refused;
    if (conf.contains(combineKey(portId))) {
        const QString text = conf.value(combineKey(portId));
        if (const std::optional<bool> on = flagFromText(text))
            combining.on = *on;
        else
            refused << QStringLiteral("%1=%2 is no 1 or 0").arg(combineKey(portId), text);
    }
    if (conf.contains(combineLimitKey(portId))) {
        const QString text = conf.value(combineLimitKey(portId));
        const std::optional<int> limit = integerFromText(text.trimmed());
        if (limit && *limit >= 1 && *limit <= MaxRegistersPerRead)
            combining.limit = *limit;
        else
            refused << QStringLiteral("%1=%2 is no number of registers from 1 to %3")
                           .arg(combineLimitKey(portId), text)
                           .arg(MaxRegistersPerRead);
    }
    // The text is cleared when nothing was refused, so a message from an earlier call does not
    // linger.
    if (problem)
        *problem = refused.isEmpty() ? QString()
                                     : QStringLiteral("The combined reads of port %1 keep their defaults where %2.")
                                           .arg(portId, refused.join(QStringLiteral(" and ")));
    return combining;
}

QStringList storedPortCombining(const ValueFile &conf, const QString &portId)
{
    return {conf.value(combineKey(portId)), conf.value(combineLimitKey(portId))};
}

bool writePortCombining(const QString &confFile, const QString &portId, const PortCombining &combining)
{
    ValueFile conf;
    // A missing file is fine and gets created. One that exists but fails to load is left alone,
    // because saving would replace its contents with little more than these two keys.
    if (!conf.load(confFile) && QFileInfo::exists(confFile)) {
        noteSaveResult(confFile, false, conf.errorText() + QStringLiteral(" Nothing was written into it."));
        return false;
    }
    conf.setValue(combineKey(portId), combining.on ? QStringLiteral("1") : QStringLiteral("0"));
    conf.setValue(combineLimitKey(portId), QString::number(combining.limit));
    return conf.save(confFile);
}

#include "acquisition/publish/PublishStatus.h"

namespace {

QString stateText(PublishStatus::State state)
{
    switch (state) {
    case PublishStatus::State::Off:
        return QStringLiteral("MQTT: off");
    case PublishStatus::State::Connecting:
        return QStringLiteral("MQTT: connecting");
    case PublishStatus::State::Connected:
        return QStringLiteral("MQTT: connected");
    case PublishStatus::State::Waiting:
        return QStringLiteral("MQTT: broker away");
    case PublishStatus::State::Refused:
        return QStringLiteral("MQTT: refused");
    }
    return {};
}

} // namespace

QString PublishStatus::shortText() const
{
    if (state == State::Off)
        return stateText(state);
    QString text = stateText(state) + QStringLiteral(" · %1 queued").arg(queued);
    if (dropped > 0)
        text += QStringLiteral(" · %1 dropped").arg(dropped);
    return text;
}

QString PublishStatus::text() const
{
    if (state == State::Off)
        return stateText(state);
    QString text = stateText(state);
    if (!detail.isEmpty())
        text += QStringLiteral(" (%1)").arg(detail);
    if ((state == State::Waiting || state == State::Refused) && retrySeconds > 0)
        text += QStringLiteral(", retry in %1 s").arg(retrySeconds);
    text += QStringLiteral(" · %1 queued").arg(queued);
    if (dropped > 0)
        text += QStringLiteral(" · %1 dropped").arg(dropped);
    return text;
}

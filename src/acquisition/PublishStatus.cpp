#include "PublishStatus.h"

QString PublishStatus::text() const
{
    QString text = QStringLiteral("MQTT: ");
    switch (state) {
    case State::Off:
        return text + QStringLiteral("off");
    case State::Connecting:
        text += QStringLiteral("connecting");
        break;
    case State::Connected:
        text += QStringLiteral("connected");
        break;
    case State::Waiting:
        text += QStringLiteral("broker away");
        break;
    case State::Refused:
        text += QStringLiteral("refused");
        break;
    }
    if (!detail.isEmpty())
        text += QStringLiteral(" (%1)").arg(detail);
    if ((state == State::Waiting || state == State::Refused) && retrySeconds > 0)
        text += QStringLiteral(", retry in %1 s").arg(retrySeconds);
    text += QStringLiteral(" · %1 queued").arg(queued);
    if (dropped > 0)
        text += QStringLiteral(" · %1 dropped").arg(dropped);
    return text;
}

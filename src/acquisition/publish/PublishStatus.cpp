/*
 * Turns a publishing status into the operator's text, in a long and a short form. Both start from
 * the same state words and share the same counts, so they differ only by the reason, the retry
 * pause and the lines below. Off shows the state words alone, whatever counts are set.
 */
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
    return stateText(state) + counts();
}

QString PublishStatus::counts() const
{
    QString text = QStringLiteral(" · %1 queued").arg(queued);
    // With 310 queued, 12 dropped and 3 refused the text ends in "310 queued · 12 dropped (3
    // refused)".
    if (dropped > 0)
        text += QStringLiteral(" · %1 dropped").arg(dropped);
    if (refused > 0)
        text += QStringLiteral(" (%1 refused)").arg(refused);
    return text;
}

QString PublishStatus::text() const
{
    if (state == State::Off)
        return stateText(state);
    QString text = stateText(state);
    // Each piece takes its one argument before it is appended, so a %1 inside the detail stays as
    // it is.
    if (!detail.isEmpty())
        text += QStringLiteral(" (%1)").arg(detail);
    if ((state == State::Waiting || state == State::Refused) && retrySeconds > 0)
        text += QStringLiteral(", retry in %1 s").arg(retrySeconds);
    text += counts();
    if (!refusal.isEmpty())
        text += QStringLiteral("\nRefused: ") + refusal;
    for (const QString &caution : cautions)
        text += QLatin1Char('\n') + caution;
    return text;
}

#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

// The payloads of what is published to the broker (the topics: PublishTopic.h).

// A local time in days since 30 Dec 1899 as UTC, "2026-12-20T21:55:20.504Z".
QString utcTimeText(double localDays);

// {"t":"…","v":23.5,"text":"23.5"}; v is null for a text that is no finite number.
// The value text uses decimalSeparator.
QByteArray valuePayload(double localDays, const QString &valueText, QChar decimalSeparator);
// {"t":"…","text":"TIMEOUT ERROR"}
QByteArray errorPayload(double localDays, const QString &message);

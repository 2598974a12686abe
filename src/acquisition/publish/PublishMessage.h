#pragma once

#include "config/Sample.h"

#include <QByteArray>
#include <QString>

// The payloads of what is published to the broker (the topics: PublishTopic.h).

// A local time in days since 30 Dec 1899 as UTC, "2026-12-20T21:55:20.504Z".
QString utcTimeText(double localDays);

// {"t":"…","v":23.5,"text":"23.5"} of a sample; v is null for a value that is no finite number.
// A sample with a unit adds it last: {"t":"…","v":10,"text":"10.00","unit":"bar"}.
QByteArray valuePayload(const Sample &sample);
// {"t":"…","text":"TIMEOUT ERROR"}
QByteArray errorPayload(double localDays, const QString &message);

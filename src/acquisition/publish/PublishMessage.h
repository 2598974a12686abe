#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

// Topics and payloads of what is published to the broker.

// A name as one topic level: "/", "+" and "#" become "_".
QString topicLevel(const QString &name);
// A prefix of several levels: "/" stays, "+" and "#" become "_", no "/" at either end.
QString topicPrefix(const QString &prefix);

QByteArray valueTopic(const QString &prefix, const QString &groupName, const QString &channelName);
QByteArray errorTopic(const QString &prefix, const QString &groupName, const QString &channelName);
QByteArray statusTopic(const QString &prefix);

// A local time in days since 30 Dec 1899 as UTC, "2026-12-20T21:55:20.504Z".
QString utcTimeText(double localDays);

// {"t":"…","v":23.5,"text":"23.5"}; v is null for a text that is no finite number.
// The value text uses decimalSeparator.
QByteArray valuePayload(double localDays, const QString &valueText, QChar decimalSeparator);
// {"t":"…","text":"TIMEOUT ERROR"}
QByteArray errorPayload(double localDays, const QString &message);

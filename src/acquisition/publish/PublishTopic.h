#pragma once

#include <QByteArray>
#include <QString>

// The topics values, errors and the logger's state are published to. A name
// becomes one topic level: what a topic level cannot hold ("/", "+", "#",
// control characters, non-characters, broken UTF-16) is written as %XX, its
// UTF-8 bytes in hexadecimal, and a "%" that would read as such an escape as
// %25. Ordinary names stay as they are, and no two names share a topic.

// MQTT's limit for a topic, in UTF-8 bytes.
constexpr qsizetype MaxTopicBytes = 65535;

// A name as one topic level.
QString topicLevel(const QString &name);
// A prefix of several levels: each level escaped, "/" between them kept, none at either end.
QString topicPrefix(const QString &prefix);

QByteArray valueTopic(const QString &prefix, const QString &groupName, const QString &channelName);
QByteArray errorTopic(const QString &prefix, const QString &groupName, const QString &channelName);
QByteArray statusTopic(const QString &prefix);

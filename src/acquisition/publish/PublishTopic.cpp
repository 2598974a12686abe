/*
 * Builds topics from free-form names. Group and channel names go through topicLevel, which escapes
 * them character by character, and the separators are added only afterwards, so a slash in a name
 * cannot start a new level. The prefix may hold several levels: it is split at its slashes first,
 * and each level is escaped by itself.
 */
#include "acquisition/publish/PublishTopic.h"

#include <QStringList>

namespace {

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// What MQTT (and the client library) refuses in a topic, or gives a meaning of its own.
bool needsEscape(char32_t code)
{
    const bool structure = code == U'/' || code == U'+' || code == U'#';
    const bool control = code <= 0x1F || (code >= 0x7F && code <= 0x9F);
    // The mask finds the last two code points of each plane, U+FFFE and U+1FFFF alike.
    const bool nonCharacter = (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
    // Pairs arrive here already combined, so only a lone half can match.
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return structure || control || nonCharacter || surrogate;
}

// %XX for each byte of the code point's UTF-8 form (a lone surrogate in the
// same three-byte form, so that two of them never read alike).
void appendEscaped(QString &out, char32_t code)
{
    // Encoded by hand because QString's own UTF-8 conversion would replace a lone surrogate; here
    // U+D800 becomes %ED%A0%80, and a slash %2F.
    QByteArray bytes;
    if (code < 0x80) {
        bytes.append(char(code));
    } else if (code < 0x800) {
        bytes.append(char(0xC0 | (code >> 6)));
        bytes.append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        bytes.append(char(0xE0 | (code >> 12)));
        bytes.append(char(0x80 | ((code >> 6) & 0x3F)));
        bytes.append(char(0x80 | (code & 0x3F)));
    } else {
        bytes.append(char(0xF0 | (code >> 18)));
        bytes.append(char(0x80 | ((code >> 12) & 0x3F)));
        bytes.append(char(0x80 | ((code >> 6) & 0x3F)));
        bytes.append(char(0x80 | (code & 0x3F)));
    }
    // The cast through uchar keeps bytes from 0x80 up from being sign-extended into longer
    // numbers.
    for (const char byte : bytes)
        out += QStringLiteral("%%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString topicLevel(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        char32_t code = c.unicode();
        const bool pair = c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate();
        if (pair)
            code = QChar::surrogateToUcs4(c, name.at(i + 1));
        if (needsEscape(code)) {
            appendEscaped(out, code);
        } else if (c == QLatin1Char('%') && i + 2 < name.size() && isHexDigit(name.at(i + 1))
                   && isHexDigit(name.at(i + 2))) {
            // The name a%2Fb becomes a%252Fb and so stays apart from a/b, which becomes a%2Fb; the
            // percent sign of "50%" is kept.
            out += QStringLiteral("%25");
        } else {
            out += c;
            if (pair)
                out += name.at(i + 1);
        }
        // The low half was handled together with the high one.
        if (pair)
            ++i;
    }
    return out;
}

QString topicPrefix(const QString &prefix)
{
    // "/plant//hall/" gives "plant//hall": only the empty levels at the ends go.
    QStringList levels = prefix.split(QLatin1Char('/'));
    while (!levels.isEmpty() && levels.first().isEmpty())
        levels.removeFirst();
    while (!levels.isEmpty() && levels.last().isEmpty())
        levels.removeLast();
    for (QString &level : levels)
        level = topicLevel(level);
    return levels.join(QLatin1Char('/'));
}

QByteArray valueTopic(const QString &prefix, const QString &groupName, const QString &channelName)
{
    return (topicPrefix(prefix) + QLatin1Char('/') + topicLevel(groupName) + QLatin1Char('/') + topicLevel(channelName))
        .toUtf8();
}

QByteArray errorTopic(const QString &prefix, const QString &groupName, const QString &channelName)
{
    // No channel name can imitate this ending, as its slash would be escaped.
    return valueTopic(prefix, groupName, channelName) + "/error";
}

QByteArray statusTopic(const QString &prefix)
{
    return (topicPrefix(prefix) + QStringLiteral("/status")).toUtf8();
}

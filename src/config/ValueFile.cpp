#include "config/ValueFile.h"

#include "config/SaveNotice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString onOneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Text files hold no NUL and no control bytes besides tab, line ends, form
// feed and the old end-of-file mark; anything else is a binary file.
bool looksLikeText(QByteArrayView bytes)
{
    for (const char c : bytes) {
        const uint8_t byte = uint8_t(c);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f' && byte != 0x1A)
            return false;
    }
    return true;
}

} // namespace

bool saveFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    // A full disk may only show at the flush: without the check, commit()
    // would put the short file in place of the old one.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool ValueFile::load(const QString &path)
{
    m_lines.clear();
    m_encoding = TextEncoding::Utf8;
    m_errorText.clear();
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    const QString shown = QDir::toNativeSeparators(path);
    if (!info.isFile()) {
        m_errorText = QStringLiteral("%1 is not a file.").arg(shown);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_errorText = QStringLiteral("%1 cannot be read: %2.").arg(shown, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_errorText = QStringLiteral("%1 cannot be read: %2.").arg(shown, file.errorString());
        return false;
    }
    if (!parse(bytes)) {
        m_errorText = QStringLiteral("%1 is not a text file.").arg(shown);
        return false;
    }
    return true;
}

bool ValueFile::parse(QByteArrayView bytes)
{
    m_lines.clear();
    m_encoding = TextEncoding::Utf8;
    if (!looksLikeText(bytes))
        return false;
    m_encoding = detectTextEncoding(bytes);
    qsizetype start = 0;
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        const bool end = i == bytes.size();
        if (!end && bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        if (!end || i > start) {
            const QByteArrayView raw = bytes.sliced(start, i - start);
            m_lines.append({decodeText(raw, m_encoding), raw.toByteArray(), false});
        }
        if (!end && bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    return true;
}

QByteArray ValueFile::toBytes() const
{
    TextEncoding encoding = m_encoding;
    for (const Line &line : m_lines) {
        if (line.changed && !encodeText(line.text, encoding))
            encoding = TextEncoding::Utf8;
    }
    QByteArray bytes;
    for (const Line &line : m_lines) {
        if (!line.changed && encoding == m_encoding)
            bytes += line.bytes;
        else
            bytes += encodeText(line.text, encoding).value_or(line.text.toUtf8());
        bytes += "\r\n";
    }
    return bytes;
}

bool ValueFile::save(const QString &path) const
{
    m_errorText.clear();
    QString why;
    const bool saved = saveFileAtomically(path, toBytes(), &why);
    if (!saved)
        m_errorText = QStringLiteral("%1 could not be written: %2. The file was left as it was.")
                          .arg(QDir::toNativeSeparators(path), why);
    noteSaveResult(path, saved, m_errorText);
    return saved;
}

int ValueFile::indexOf(const QString &name) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString &line = m_lines.at(i).text;
        const qsizetype separator = line.indexOf(QLatin1Char('='));
        if (separator >= 0 && QStringView(line).left(separator).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString ValueFile::value(const QString &name) const
{
    const int index = indexOf(name);
    if (index < 0)
        return QString();
    const QString &line = m_lines.at(index).text;
    return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}

bool ValueFile::contains(const QString &name) const
{
    return indexOf(name) >= 0;
}

void ValueFile::setValue(const QString &name, const QString &value)
{
    const QString cleanName = onOneLine(name);
    const int index = indexOf(cleanName);
    if (value.isEmpty()) {
        if (index >= 0)
            m_lines.removeAt(index);
        return;
    }
    const QString text = cleanName + QLatin1Char('=') + onOneLine(value);
    if (index < 0) {
        m_lines.append({text, QByteArray(), true});
        return;
    }
    Line &line = m_lines[index];
    if (line.text != text) {
        line.text = text;
        line.changed = true;
    }
}

QStringList ValueFile::lines() const
{
    QStringList texts;
    texts.reserve(m_lines.size());
    for (const Line &line : m_lines)
        texts << line.text;
    return texts;
}

QString ValueFile::readKey(const QString &path, const QString &name)
{
    ValueFile file;
    file.load(path);
    return file.value(name);
}

bool ValueFile::writeKey(const QString &path, const QString &name, const QString &value)
{
    ValueFile file;
    if (!file.load(path) && QFileInfo::exists(path)) {
        noteSaveResult(path, false, file.errorText() + QStringLiteral(" Nothing was written into it."));
        return false;
    }
    file.setValue(name, value);
    return file.save(path);
}

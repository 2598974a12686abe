#include "ValueFile.h"

#include <QFile>
#include <QSaveFile>

namespace {

QString onOneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

bool ValueFile::load(const QString &path)
{
    m_lines.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromLocal8Bit(file.readAll());
    if (file.error() != QFileDevice::NoError)
        return false;

    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            m_lines.append(current);
            current.clear();
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            current.append(ch);
        }
    }
    if (!current.isEmpty())
        m_lines.append(current);
    return true;
}

bool ValueFile::save(const QString &path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes;
    for (const QString &line : m_lines) {
        bytes.append(line.toLocal8Bit());
        bytes.append("\r\n");
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

int ValueFile::indexOf(const QString &name) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString &line = m_lines.at(i);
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
    const QString &line = m_lines.at(index);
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
    const QString line = cleanName + QLatin1Char('=') + onOneLine(value);
    if (index >= 0)
        m_lines[index] = line;
    else
        m_lines.append(line);
}

QStringList ValueFile::lines() const
{
    return m_lines;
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
    if (!file.load(path) && QFile::exists(path))
        return false;
    file.setValue(name, value);
    return file.save(path);
}

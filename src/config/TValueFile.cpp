#include "TValueFile.h"

#include <QFile>
#include <QSaveFile>

namespace {

QString OnOneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

bool TValueFile::Load(const QString &path)
{
    lines.clear();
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
            lines.append(current);
            current.clear();
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            current.append(ch);
        }
    }
    if (!current.isEmpty())
        lines.append(current);
    return true;
}

bool TValueFile::Save(const QString &path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes.append(line.toLocal8Bit());
        bytes.append("\r\n");
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

int TValueFile::IndexOf(const QString &name) const
{
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const qsizetype separator = line.indexOf(QLatin1Char('='));
        if (separator >= 0 && QStringView(line).left(separator).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TValueFile::Value(const QString &name) const
{
    const int index = IndexOf(name);
    if (index < 0)
        return QString();
    const QString &line = lines.at(index);
    return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}

bool TValueFile::Contains(const QString &name) const
{
    return IndexOf(name) >= 0;
}

void TValueFile::SetValue(const QString &name, const QString &value)
{
    const QString cleanName = OnOneLine(name);
    const int index = IndexOf(cleanName);
    if (value.isEmpty()) {
        if (index >= 0)
            lines.removeAt(index);
        return;
    }
    const QString line = cleanName + QLatin1Char('=') + OnOneLine(value);
    if (index >= 0)
        lines[index] = line;
    else
        lines.append(line);
}

QStringList TValueFile::Lines() const
{
    return lines;
}

QString TValueFile::ReadKey(const QString &path, const QString &name)
{
    TValueFile file;
    file.Load(path);
    return file.Value(name);
}

bool TValueFile::WriteKey(const QString &path, const QString &name, const QString &value)
{
    TValueFile file;
    if (!file.Load(path) && QFile::exists(path))
        return false;
    file.SetValue(name, value);
    return file.Save(path);
}

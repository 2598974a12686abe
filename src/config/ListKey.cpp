#include "config/ListKey.h"

#include "config/SaveNotice.h"
#include "config/ValueFile.h"

#include <QDir>

#include <QFileInfo>

namespace {

QString joinItems(const QStringList &items, bool keepEmpty)
{
    QString value;
    for (const QString &item : items) {
        if (keepEmpty || !item.isEmpty())
            value += item + QLatin1Char(';');
    }
    return value;
}

} // namespace

int readListKey(const QString &file, const QString &key, QStringList &list)
{
    ValueFile values;
    if (!values.load(file))
        return 1;
    const QString value = values.value(key);
    if (value.isEmpty())
        return 2;

    list = parseListValue(value);
    return 0;
}

QStringList parseListValue(const QString &value)
{
    QStringList list;
    QString item;
    for (const QChar ch : value) {
        if (ch == QLatin1Char(';')) {
            list.append(item);
            item.clear();
            continue;
        }
        item.append(ch);
        if (item.size() > MaxListItemLength)
            break;
    }
    return list;
}

bool writeListKey(const QString &file, const QString &key, const QStringList &list)
{
    if (QFileInfo::exists(file))
        return ValueFile::writeKey(file, key, joinItems(list, false));

    // A new file holds just this line, even when the list is empty.
    const QByteArray line = (key + QLatin1Char('=') + joinItems(list, true)).toUtf8() + "\r\n";
    QString why;
    const bool saved = saveFileAtomically(file, line, &why);
    noteSaveResult(file, saved,
                   QStringLiteral("%1 could not be written: %2.").arg(QDir::toNativeSeparators(file), why));
    return saved;
}

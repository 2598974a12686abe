#include "ListKey.h"

#include "ValueFile.h"

#include <QFileInfo>
#include <QSaveFile>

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

    list.clear();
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
    return 0;
}

bool writeListKey(const QString &file, const QString &key, const QStringList &list)
{
    if (QFileInfo::exists(file))
        return ValueFile::writeKey(file, key, joinItems(list, false));

    // A new file holds just this line, even when the list is empty.
    QSaveFile created(file);
    if (!created.open(QIODevice::WriteOnly))
        return false;
    const QByteArray line = (key + QLatin1Char('=') + joinItems(list, true)).toLocal8Bit() + "\r\n";
    if (created.write(line) != line.size()) {
        created.cancelWriting();
        return false;
    }
    return created.commit();
}

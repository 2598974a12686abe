#include "ListKey.h"

#include "TValueFile.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

QString JoinItems(const QStringList &items, bool keepEmpty)
{
    QString value;
    for (const QString &item : items) {
        if (keepEmpty || !item.isEmpty())
            value += item + QLatin1Char(';');
    }
    return value;
}

} // namespace

int ReadListKey(const QString &file, const QString &key, QStringList &list)
{
    TValueFile values;
    if (!values.Load(file))
        return 1;
    const QString value = values.Value(key);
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

bool WriteListKey(const QString &file, const QString &key, const QStringList &list)
{
    if (QFileInfo::exists(file))
        return TValueFile::WriteKey(file, key, JoinItems(list, false));

    // A new file holds just this line, even when the list is empty.
    QSaveFile created(file);
    if (!created.open(QIODevice::WriteOnly))
        return false;
    const QByteArray line = (key + QLatin1Char('=') + JoinItems(list, true)).toLocal8Bit() + "\r\n";
    if (created.write(line) != line.size()) {
        created.cancelWriting();
        return false;
    }
    return created.commit();
}

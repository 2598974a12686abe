#pragma once

#include <QString>
#include <QStringList>

// Lists kept in one value of a value file as "item;item;item;".

// Longest item a list can hold; a longer one ends the list when it is read.
constexpr int MaxListItemLength = 48;

// 0: read (list replaced), 1: the file does not exist, 2: the key is missing
// or empty. The list is only changed on 0. Text after the last ";" is ignored.
int readListKey(const QString &file, const QString &key, QStringList &list);
// The items of one list value, by the same rules.
QStringList parseListValue(const QString &value);

// Into an existing file only the non-empty items are written (so a list of
// empty items removes the key); a missing file is created holding the single
// line key=value built from all items.
bool writeListKey(const QString &file, const QString &key, const QStringList &list);

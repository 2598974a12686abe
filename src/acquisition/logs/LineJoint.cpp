#include "acquisition/logs/LineJoint.h"

QByteArray lineJoint(QFile &file)
{
    const qint64 size = file.size();
    char last = 0;
    if (size == 0)
        return QByteArray();
    if (!file.seek(size - 1) || !file.getChar(&last))
        return QByteArrayLiteral("\r\n"); // unread: a blank line at worst, which readers skip
    if (last == '\n')
        return QByteArray();
    return last == '\r' ? QByteArrayLiteral("\n") : QByteArrayLiteral("\r\n");
}

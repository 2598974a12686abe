/*
 * Finds line boundaries in an open file and hands out whole lines, reading it in pieces through
 * readMore. head, afterLineFeeds and lineStartFrom look for a boundary from the start or from a
 * given position, and read passes on the lines of a range between two positions. Each of them
 * seeks first, so none relies on where an earlier call left the file. Only headLength takes a lone
 * CR as a line end; the others go by LF.
 */
#include "charts/files/FileLines.h"

#include <algorithm>

namespace FileLines {

namespace {

// Appends up to ReadBytes to buffer; the count read, 0 at the end, -1 on failure.
qint64 readMore(QFile &file, QByteArray &buffer)
{
    // The buffer grows by a full piece first and is then cut back to what came, so a short read
    // leaves no stray bytes and a failed one leaves the old content as it was.
    const qsizetype old = buffer.size();
    buffer.resize(old + ReadBytes);
    const qint64 got = file.read(buffer.data() + old, ReadBytes);
    buffer.resize(old + std::max<qint64>(got, 0));
    return got;
}

} // namespace


qsizetype headLength(QByteArrayView text, int count, bool atEnd)
{
    // A CR at the very end may still be followed by a LF.
    qsizetype pos = 0;
    for (int line = 0; line < count; ++line) {
        while (pos < text.size() && text[pos] != '\n' && text[pos] != '\r')
            ++pos;
        if (pos == text.size())
            return atEnd ? pos : -1;
        if (text[pos] == '\r' && pos + 1 == text.size() && !atEnd)
            return -1;
        // CR LF counts as one line end: in "a\r\nb" the scan stops at 1 and steps by 2 to 3, the
        // start of the next line.
        pos += text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1;
    }
    return pos;
}

QByteArray head(QFile &file, int count, bool &ok)
{
    ok = file.seek(0);
    QByteArray bytes;
    while (ok) {
        const qint64 got = readMore(file, bytes);
        ok = got >= 0;
        // The scan starts again from the first byte after each piece, since headLength keeps no
        // state. At the end of the file it gives a length in any case, which ends the loop.
        const qsizetype end = headLength(bytes, count, got == 0);
        if (end >= 0)
            return bytes.first(end);
    }
    return QByteArray();
}

qint64 afterLineFeeds(QFile &file, int count)
{
    if (!file.seek(0))
        return file.size();
    QByteArray buffer;
    qint64 bufferStart = 0;
    for (;;) {
        buffer.clear();
        if (readMore(file, buffer) <= 0)
            return bufferStart;
        for (qsizetype pos = 0; (pos = buffer.indexOf('\n', pos)) >= 0; ++pos)
            if (--count == 0)
                return bufferStart + pos + 1;
        bufferStart += buffer.size();
    }
}

qint64 lineStartFrom(QFile &file, qint64 pos)
{
    if (pos <= 0)
        return 0;
    // Starts one byte early so that a pos that is already a line start is found again: in
    // "ab\ncd", pos 3 finds the LF at 2 and gives 3, while pos 4 finds none and gives the file's
    // size, 5.
    if (!file.seek(pos - 1))
        return file.size();
    QByteArray buffer;
    qint64 bufferStart = pos - 1;
    for (;;) {
        buffer.clear();
        if (readMore(file, buffer) <= 0)
            return bufferStart;
        if (const qsizetype feed = buffer.indexOf('\n'); feed >= 0)
            return bufferStart + feed + 1;
        bufferStart += buffer.size();
    }
}

bool read(QFile &file, qint64 from, qint64 end, const std::function<void(QByteArrayView)> &lines)
{
    if (!file.seek(from))
        return false;
    QByteArray buffer;
    qint64 bufferStart = from; // always a line start
    while (bufferStart < end) {
        const qint64 got = readMore(file, buffer);
        if (got < 0)
            return false;
        // Bytes after the last LF wait for the next piece; at the end of the file they are the
        // last line and count as complete.
        qsizetype complete = got == 0 ? buffer.size() : buffer.lastIndexOf('\n') + 1;
        // With "ab\ncd\nef\n" read from 0 and end 4, the search starts at 3 and finds the LF at 5,
        // so 6 bytes go out: the line that starts at 3 is in, the one at 6 is not.
        if (bufferStart + complete > end) {
            // The last line that starts before `end` ends at the first LF from end - 1 on.
            const qsizetype feed = buffer.indexOf('\n', qsizetype(end - bufferStart - 1));
            complete = feed < 0 ? complete : feed + 1;
        }
        if (complete > 0)
            lines(QByteArrayView(buffer).first(complete));
        if (got == 0 || bufferStart + complete >= end)
            return true;
        // The unfinished line moves to the front and the next piece is appended to it; a line
        // longer than one piece makes the buffer grow until its LF comes. The view handed to
        // `lines` points into this buffer, so it holds only during that call.
        buffer.remove(0, complete);
        bufferStart += complete;
    }
    return true;
}

} // namespace FileLines

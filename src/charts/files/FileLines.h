#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>

#include <functional>

// Whole lines of an open file read in pieces, never the whole file at once. A
// line starts at the file's start or after a LF.
namespace FileLines {

// The bytes read at a time.
inline constexpr qint64 ReadBytes = qint64(1) << 20;

// The length of the first `count` lines of text (CR LF, LF or CR ends one), or
// -1 when it holds fewer and more may follow (atEnd false).
qsizetype headLength(QByteArrayView text, int count, bool atEnd);
// The bytes of the first `count` lines (CR LF, LF or CR ends one), with their
// line ends; fewer at the end of the file. Empty with ok false when it cannot be read.
QByteArray head(QFile &file, int count, bool &ok);
// The position after the `count`-th LF, or the file's size when it has fewer.
qint64 afterLineFeeds(QFile &file, int count);
// The first line start at or after pos.
qint64 lineStartFrom(QFile &file, qint64 pos);
// Hands the lines that start in [from, end) on in pieces of whole lines (the
// last line of the file also without its LF); from must be a line start.
// False when the file cannot be read.
bool read(QFile &file, qint64 from, qint64 end, const std::function<void(QByteArrayView)> &lines);

} // namespace FileLines

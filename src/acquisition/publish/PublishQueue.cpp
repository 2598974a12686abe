/*
 * Keeps records in order in numbered segment files and hands them out again until they are
 * confirmed. Records are appended to the last segment; a read position (next) runs ahead of the
 * confirmed position, and whole segments are deleted from the front once confirmed or when the
 * size limit is passed. The confirmed position always lies in the first segment, and the counts of
 * queued and taken records are kept relative to it. A small state file carries that position and
 * the number of dropped records over a restart, so open() has to come before records are appended
 * or taken.
 */
#include "acquisition/publish/PublishQueue.h"

#include "acquisition/logs/FileSyncer.h"

#include <QDir>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>

namespace {

// A record on disk: body length (4 bytes), checksum of the body (2 bytes), then
// the body: flags (QoS in bits 0-1, retain in bit 2), topic length (2 bytes),
// topic, payload. Numbers are little-endian.
constexpr int HeaderBytes = 6;
// Checked before the body is read, so that a damaged length cannot ask for gigabytes of memory.
constexpr int64_t MaxBodyBytes = 64 * 1024 * 1024;
constexpr int64_t MinSegmentBytes = 4096;
constexpr int64_t MaxSegmentBytes = 1024 * 1024;
const QString SegmentSuffix = QStringLiteral(".seg");
constexpr auto OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto OwnerOnlyFolder = OwnerOnly | QFileDevice::ExeOwner;

QByteArray encodeRecord(const PublishRecord &record)
{
    // The length field has 2 bytes, so a longer topic is cut at 65535 bytes; otherwise the stored
    // length would wrap and the payload would start at the wrong place.
    const int topicBytes = int(std::min<qsizetype>(record.topic.size(), 0xFFFF));
    QByteArray body;
    body.reserve(3 + topicBytes + record.payload.size());
    body.append(char((record.qos & 0x3) | (record.retain ? 0x4 : 0)));
    const quint16 topicLength = qToLittleEndian(quint16(topicBytes));
    body.append(reinterpret_cast<const char *>(&topicLength), 2);
    body.append(record.topic.constData(), topicBytes);
    body.append(record.payload);

    QByteArray encoded(HeaderBytes, Qt::Uninitialized);
    qToLittleEndian(quint32(body.size()), encoded.data());
    qToLittleEndian(quint16(qChecksum(body)), encoded.data() + 4);
    return encoded + body;
}

bool decodeBody(const QByteArray &body, PublishRecord &record)
{
    if (body.size() < 3)
        return false;
    const auto flags = uint8_t(body.at(0));
    const int topicBytes = qFromLittleEndian<quint16>(body.constData() + 1);
    // A topic length that points past the body would make mid() return a shortened topic without
    // any error.
    if (3 + topicBytes > body.size())
        return false;
    record.qos = flags & 0x3;
    record.retain = (flags & 0x4) != 0;
    record.topic = body.mid(3, topicBytes);
    record.payload = body.mid(3 + topicBytes);
    return true;
}

// Reads the record starting at the file's position; false at the end or at a
// record that is cut short or damaged.
bool readRecord(QFile &file, PublishRecord &record, int64_t &recordBytes)
{
    char header[HeaderBytes];
    if (file.read(header, HeaderBytes) != HeaderBytes)
        return false;
    const int64_t bodyBytes = qFromLittleEndian<quint32>(header);
    if (bodyBytes < 3 || bodyBytes > MaxBodyBytes)
        return false;
    const QByteArray body = file.read(bodyBytes);
    if (body.size() != bodyBytes || qChecksum(body) != qFromLittleEndian<quint16>(header + 4))
        return false;
    recordBytes = HeaderBytes + bodyBytes;
    return decodeBody(body, record);
}

} // namespace

PublishQueue::PublishQueue(QString queueFolder, int64_t limitBytes) : folder(std::move(queueFolder))
{
    setLimitBytes(limitBytes);
}

PublishQueue::~PublishQueue()
{
    close();
}

void PublishQueue::setLimitBytes(int64_t bytes)
{
    // At least two of the smallest segments must fit, as whole segments are dropped and the last
    // one always stays. A segment is a sixteenth of the limit within its bounds: 1600000 bytes
    // give segments of 100000, while 32 MiB give 1 MiB instead of 2.
    limit = std::max<int64_t>(bytes, MinSegmentBytes * 2);
    segmentLimit = std::clamp<int64_t>(limit / 16, MinSegmentBytes, MaxSegmentBytes);
    dropOldest();
}

QString PublishQueue::segmentPath(int64_t number) const
{
    // The leading zeros make the order by name, which open() relies on, the same as the order by
    // number: segment 7 is "000000000007.seg".
    return QDir(folder).filePath(QStringLiteral("%1").arg(number, 12, 10, QLatin1Char('0')) + SegmentSuffix);
}

QString PublishQueue::statePath() const
{
    return QDir(folder).filePath(QStringLiteral("state"));
}

// Works without a search because the numbers in segments have no gaps: with 5 in front, number 7
// is at index 2. Gives -1 for a segment already removed or not yet begun.
int PublishQueue::segmentIndex(int64_t number) const
{
    if (segments.empty() || number < segments.front().number)
        return -1;
    const int64_t index = number - segments.front().number;
    return index < int64_t(segments.size()) && segments[index].number == number ? int(index) : -1;
}

bool PublishQueue::open()
{
    close();
    segments.clear();
    totalBytes = 0;
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("Cannot make the queue folder \"%1\".").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // Also what an earlier version left open to others.
    QFile::setPermissions(folder, OwnerOnlyFolder);
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        QFile::setPermissions(QDir(folder).filePath(name), OwnerOnly);
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("*") + SegmentSuffix}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        bool isNumber = false;
        const int64_t number = name.chopped(SegmentSuffix.size()).toLongLong(&isNumber);
        if (!isNumber)
            continue;
        // Numbers follow each other; a gap leaves only the newer run.
        if (!segments.empty() && number != segments.back().number + 1) {
            for (const Segment &old : segments)
                QFile::remove(segmentPath(old.number));
            segments.clear();
            totalBytes = 0;
        }
        Segment segment{number, 0, 0};
        if (!scanSegment(segment))
            return false;
        segments.push_back(segment);
        totalBytes += segment.bytes;
    }
    // Comes after the scan, because the stored position is checked against the sizes and record
    // counts found there.
    loadState();
    if (segments.empty() && !startSegment())
        return false;
    releaseConfirmedHead();
    writer = std::make_unique<QFile>(segmentPath(segments.back().number));
    if (!writer->open(QIODevice::WriteOnly | QIODevice::Append)) {
        error = QStringLiteral("Cannot write the queue file \"%1\".").arg(QDir::toNativeSeparators(writer->fileName()));
        writer.reset();
        return false;
    }
    // Records that were taken but not confirmed before the last end are handed out again, so a
    // receiver may see one twice but does not miss it.
    next = confirmed;
    takenCount = 0;
    dropOldest();
    return true;
}

// Counts the whole records and cuts the file after them, so that new records can be appended right
// behind. The first damaged record ends the scan, and everything after it in this segment goes
// too. False means only that the file could not be opened.
bool PublishQueue::scanSegment(Segment &segment)
{
    QFile file(segmentPath(segment.number));
    if (!file.open(QIODevice::ReadWrite)) {
        error = QStringLiteral("Cannot read the queue file \"%1\".").arg(QDir::toNativeSeparators(file.fileName()));
        return false;
    }
    PublishRecord record;
    int64_t recordBytes = 0;
    while (readRecord(file, record, recordBytes)) {
        segment.bytes += recordBytes;
        ++segment.records;
    }
    // What follows the last whole record was cut short by a crash.
    if (file.size() != segment.bytes)
        file.resize(segment.bytes);
    return true;
}

// The state holds segment, offset, records and dropped: "3 4096 40 2" means that the first 4096
// bytes of segment 3, 40 records, are confirmed and 2 were dropped. A position that does not fit
// the files falls back to the start of the first segment, which repeats records rather than
// skipping them.
void PublishQueue::loadState()
{
    confirmed = segments.empty() ? Position{} : Position{segments.front().number, 0, 0};
    m_dropped = 0;
    QFile file(statePath());
    if (file.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = file.readAll().simplified().split(' ');
        if (fields.size() == 4) {
            const Position stored{fields[0].toLongLong(), fields[1].toLongLong(), fields[2].toLongLong()};
            m_dropped = std::max<int64_t>(0, fields[3].toLongLong());
            // Segments before the stored one were confirmed before the last run ended.
            while (!segments.empty() && segments.front().number < stored.segment)
                removeHeadSegment();
            const int index = segmentIndex(stored.segment);
            if (index == 0 && stored.offset <= segments.front().bytes && stored.records <= segments.front().records)
                confirmed = stored;
            else if (!segments.empty())
                confirmed = {segments.front().number, 0, 0};
        }
    }
    // Confirmed records still in the first file do not count: 40 confirmed and segments of 100 and
    // 30 records leave 90.
    m_count = -confirmed.records;
    for (const Segment &segment : segments)
        m_count += segment.records;
}

bool PublishQueue::startSegment()
{
    const int64_t number = segments.empty() ? 1 : segments.back().number + 1;
    if (writer)
        writer->close();
    writer = std::make_unique<QFile>(segmentPath(number));
    if (!writer->open(QIODevice::WriteOnly | QIODevice::Truncate, OwnerOnly)) {
        error = QStringLiteral("Cannot write the queue file \"%1\".").arg(QDir::toNativeSeparators(writer->fileName()));
        writer.reset();
        return false;
    }
    FileSyncer::shared().noteMade(writer->fileName());
    segments.push_back(Segment{number, 0, 0});
    if (segments.size() == 1)
        confirmed = next = {number, 0, 0};
    // The previous segment is no longer written to, so it can go now if all of it was confirmed
    // while it was still the last.
    releaseConfirmedHead();
    return true;
}

// Gathers records into one write per segment instead of one per record. Without a writer, as after
// a failed open() or startSegment(), the records are counted as dropped.
bool PublishQueue::append(const QList<PublishRecord> &records)
{
    if (records.isEmpty())
        return true;
    if (!writer) {
        m_dropped += records.size();
        return false;
    }
    bool ok = true;
    QByteArray batch;
    int64_t batchRecords = 0;
    const auto writeBatch = [&] {
        if (batch.isEmpty())
            return;
        Segment &tail = segments.back();
        if (writer->write(batch) == batch.size() && writer->flush()) {
            tail.bytes += batch.size();
            tail.records += batchRecords;
            FileSyncer::shared().noteWritten(writer->fileName());
            totalBytes += batch.size();
            m_count += batchRecords;
        } else {
            // A partial write would leave half a record: cut the file back.
            writer->resize(tail.bytes);
            writer->seek(tail.bytes);
            m_dropped += batchRecords;
            error = writer->errorString();
            ok = false;
        }
        batch.clear();
        batchRecords = 0;
    };
    for (const PublishRecord &record : records) {
        const QByteArray encoded = encodeRecord(record);
        // A record larger than the limit still goes into an empty segment; without the first
        // condition it would start one empty segment after another.
        if (segments.back().bytes + batch.size() > 0
            && segments.back().bytes + batch.size() + encoded.size() > segmentLimit) {
            writeBatch();
            if (!startSegment()) {
                // Counts this record and those after it; the earlier ones were settled by
                // writeBatch. Failing at index 6 of 10 drops 4.
                m_dropped += records.size() - (&record - records.constData());
                return false;
            }
        }
        batch += encoded;
        ++batchRecords;
    }
    writeBatch();
    dropOldest();
    return ok;
}

// Reads ahead without removing anything, so several records can be under way at once; end is what
// confirm() needs for this record. The size is raised only after a successful flush, so the reader
// never meets a record half written.
bool PublishQueue::takeNext(PublishRecord &record, Position &end)
{
    int index = segmentIndex(next.segment);
    if (index < 0)
        return false;
    if (next.offset >= segments[index].bytes) {
        if (index + 1 >= int(segments.size()))
            return false;
        ++index;
        next = {segments[index].number, 0, 0};
    }
    if (!reader || readerSegment != next.segment) {
        reader = std::make_unique<QFile>(segmentPath(next.segment));
        readerSegment = next.segment;
        if (!reader->open(QIODevice::ReadOnly)) {
            reader.reset();
            return false;
        }
    }
    int64_t recordBytes = 0;
    if (!reader->seek(next.offset) || !readRecord(*reader, record, recordBytes)) {
        // Nothing this run wrote can be damaged; should the disk say otherwise,
        // the rest of the segment is skipped rather than sent wrong.
        Segment &segment = segments[index];
        // Cutting the segment's figures back to the read position makes the next call go on to the
        // following segment; this call returns false even if more records wait there.
        const int64_t lost = segment.records - next.records;
        m_dropped += lost;
        m_count -= lost;
        totalBytes -= segment.bytes - next.offset;
        segment.bytes = next.offset;
        segment.records = next.records;
        return false;
    }
    lastTakeStart = next;
    next.offset += recordBytes;
    ++next.records;
    ++takenCount;
    end = next;
    return true;
}

// Confirms everything up to end, so callers must confirm in the order of taking; an end at or
// before the confirmed position changes nothing. With 5 of 20 records confirmed in segment 3, an
// end 2 records into segment 4 takes 15 and then 2 off the counts.
void PublishQueue::confirm(const Position &end)
{
    if (segments.empty() || end.segment < confirmed.segment
        || (end.segment == confirmed.segment && end.offset <= confirmed.offset))
        return;
    while (!segments.empty() && segments.front().number < end.segment) {
        const int64_t rest = segments.front().records - confirmed.records;
        m_count -= rest;
        takenCount -= rest;
        removeHeadSegment();
    }
    if (segments.empty() || segments.front().number != end.segment)
        return;
    const int64_t newly = end.records - confirmed.records;
    m_count -= newly;
    takenCount -= newly;
    confirmed = end;
    stateDirty = true;
    releaseConfirmedHead();
}

// Puts back only the record taken last. The mark is cleared afterwards, so a second call without a
// takeNext() between them does nothing.
void PublishQueue::untake()
{
    if (takenCount == 0 || lastTakeStart.segment < confirmed.segment)
        return;
    next = lastTakeStart;
    lastTakeStart.segment = -1;
    --takenCount;
}

// Everything taken but unconfirmed is handed out again from the oldest on.
void PublishQueue::rewind()
{
    next = confirmed;
    takenCount = 0;
}

void PublishQueue::countDropped(int64_t records)
{
    m_dropped += records;
    stateDirty = true;
}

int64_t PublishQueue::sizeBytes() const
{
    // The confirmed part of the first file is still on disk but no longer counts towards the
    // limit.
    return totalBytes - confirmed.offset;
}

void PublishQueue::dropOldest()
{
    while (segments.size() > 1 && sizeBytes() > limit) {
        const Segment &head = segments.front();
        // Worked out before the removal, which moves confirmed to the next segment and leaves head
        // dangling. With 20 records, 5 confirmed and next at 12, 15 are lost, of which 7 had been
        // taken.
        const int64_t lost = head.records - confirmed.records;
        m_dropped += lost;
        m_count -= lost;
        if (next.segment == head.number)
            takenCount -= next.records - confirmed.records;
        else
            takenCount -= lost;
        removeHeadSegment();
        if (next.segment < confirmed.segment)
            next = confirmed;
    }
}

// A head segment whose every record is confirmed goes, unless it is still written to.
void PublishQueue::releaseConfirmedHead()
{
    while (segments.size() > 1 && confirmed.segment == segments.front().number
           && confirmed.records >= segments.front().records) {
        removeHeadSegment();
        // next may still stand at the end of the removed segment, where takeNext() would find no
        // segment and stop for good.
        if (next.segment < confirmed.segment)
            next = confirmed;
    }
}

// Adjusts the bytes and the confirmed position but not m_count or takenCount; callers settle those
// first where unconfirmed records go.
void PublishQueue::removeHeadSegment()
{
    const Segment head = segments.front();
    segments.pop_front();
    totalBytes -= head.bytes;
    // Closed before the removal, since Windows may refuse to delete an open file.
    if (readerSegment == head.number) {
        reader.reset();
        readerSegment = -1;
    }
    QFile::remove(segmentPath(head.number));
    confirmed = segments.empty() ? Position{} : Position{segments.front().number, 0, 0};
    stateDirty = true;
}

bool PublishQueue::saveState()
{
    if (!stateDirty)
        return true;
    // QSaveFile replaces the old state only on commit, so a crash leaves one complete state or the
    // other. After a failure stateDirty stays set and the next call tries again; until then the
    // older position only means repeated records.
    QSaveFile file(statePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(OwnerOnly);
    file.write(QByteArray::number(qlonglong(confirmed.segment)) + ' ' + QByteArray::number(qlonglong(confirmed.offset))
               + ' ' + QByteArray::number(qlonglong(confirmed.records)) + ' '
               + QByteArray::number(qlonglong(m_dropped)) + '\n');
    if (!file.commit())
        return false;
    FileSyncer::shared().noteWritten(statePath());
    FileSyncer::shared().noteMade(statePath()); // a new file under the old name
    stateDirty = false;
    return true;
}

void PublishQueue::close()
{
    // With neither file open there is no running queue whose position could be saved, as on the
    // first open().
    if (writer || reader)
        saveState();
    writer.reset();
    reader.reset();
    readerSegment = -1;
}

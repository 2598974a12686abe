#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>

// One message waiting for the broker.
struct PublishRecord {
    QByteArray topic;
    QByteArray payload;
    uint8_t qos = 1;
    bool retain = false;

    bool operator==(const PublishRecord &other) const = default;
};

// The messages on their way to the broker, kept in order in segment files of a
// folder, so that they survive a broker that is away and a restart of the
// program. Appended records are read back in order ("taken"), and a taken record
// leaves the queue once the broker has confirmed it; records taken but not
// confirmed can be taken again. Beyond the byte limit the oldest segments are
// dropped and their records counted. The folder and its files are the user's
// alone (values of a plant are nobody else's business). Not thread-safe: one
// thread owns it.
class PublishQueue {
public:
    // Where a record ends: its segment, the offset after it and the number of
    // records of the segment up to and including it.
    struct Position {
        int64_t segment = 0;
        int64_t offset = 0;
        int64_t records = 0;
        bool operator==(const Position &other) const = default;
    };

    PublishQueue(QString folder, int64_t limitBytes);
    ~PublishQueue();
    PublishQueue(const PublishQueue &) = delete;
    PublishQueue &operator=(const PublishQueue &) = delete;

    // Loads what an earlier run left; a record cut short by a crash ends its
    // segment. False when the folder cannot be made or read.
    bool open();
    QString errorText() const { return error; }

    // Adds records at the end; drops the oldest segments beyond the limit.
    // False when the disk refused them (they are then counted as dropped).
    bool append(const QList<PublishRecord> &records);

    // The next record not yet taken; false when every record has been taken.
    bool takeNext(PublishRecord &record, Position &end);
    // Puts the record last taken back, to be taken next again.
    void untake();
    // Records up to and including the one ending at end have been confirmed.
    // A position of a segment already dropped is ignored.
    void confirm(const Position &end);
    // Every record taken but not confirmed is taken again, in order.
    void rewind();
    // Records that will never be sent (refused on their way), counted with the dropped ones.
    void countDropped(int64_t records);

    // Records waiting (not confirmed), and those dropped since the queue was made.
    int64_t count() const { return m_count; }
    int64_t untakenCount() const { return m_count - takenCount; }
    int64_t droppedCount() const { return m_dropped; }
    int64_t sizeBytes() const;
    int64_t limitBytes() const { return limit; }
    void setLimitBytes(int64_t bytes);

    // Writes the read position and the dropped count; done by append/confirm
    // every now and then, and at close.
    bool saveState();
    void close();

private:
    struct Segment {
        int64_t number = 0;
        int64_t bytes = 0;
        int64_t records = 0;
    };

    QString segmentPath(int64_t number) const;
    QString statePath() const;
    bool scanSegment(Segment &segment);
    void loadState();
    bool startSegment();
    void dropOldest();
    void releaseConfirmedHead();
    void removeHeadSegment();
    int segmentIndex(int64_t number) const;

    QString folder;
    int64_t limit;
    int64_t segmentLimit;
    QString error;

    std::deque<Segment> segments;
    int64_t totalBytes = 0;
    // The end of the last confirmed record, in the head segment.
    Position confirmed;
    // The reader: where the next record to take starts.
    Position next;
    Position lastTakeStart;
    int64_t takenCount = 0;

    int64_t m_count = 0;
    int64_t m_dropped = 0;
    bool stateDirty = false;

    std::unique_ptr<QFile> writer;
    std::unique_ptr<QFile> reader;
    int64_t readerSegment = -1;
};

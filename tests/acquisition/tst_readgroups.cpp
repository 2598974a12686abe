/*
 * Runs groupReads and combinedReadLimit through tables of cases. In the grouping table both the
 * channel reads and the expected groups are plain strings: readFrom turns each read into a
 * ChannelRead, groupReads combines them under the row's limit, and groupText writes the groups
 * back as strings. One comparison of string lists thus checks the order of the groups, the order
 * of their members, and each start and count. A second table checks separately how a chosen limit
 * becomes the largest span for a function code.
 */
#include "acquisition/polling/ReadGroups.h"

#include <QTest>

namespace {

// A read written "slot slave function interval offset count", e.g. "0 1 3 1000 10 1".
ChannelRead readFrom(const QString &text)
{
    // The fields are taken by position, so a row must have all six, with single spaces between
    // them.
    const QStringList f = text.split(QLatin1Char(' '));
    return ChannelRead{f[0].toInt(), uint8_t(f[1].toInt()), ModbusFunction(f[2].toInt()), f[3].toULongLong(),
                       f[4].toInt(), f[5].toInt()};
}

// A group written "slave/function start+count: members", e.g. "1/3 10+3: 0 2 1".
QString groupText(const ReadGroup &group)
{
    QStringList members;
    // Members are written in the order the group holds them, not sorted here, so a row also pins
    // that order.
    for (const int slot : group.members)
        members << QString::number(slot);
    // Each arg call fills the lowest marker still open, so the calls must follow the order of the
    // markers.
    return QStringLiteral("%1/%2 %3+%4: %5")
        .arg(group.slaveId)
        .arg(int(group.function))
        .arg(group.start)
        .arg(group.count)
        .arg(members.join(QLatin1Char(' ')));
}

} // namespace

// Which channels share one request: same slave, function and interval, spans
// within the limit (holes included), everything else alone.
class TestReadGroups : public QObject {
    Q_OBJECT

private slots:
    void groups_data();
    void groups();
    void limits_data();
    void limits();
};

void TestReadGroups::groups_data()
{
    QTest::addColumn<QStringList>("reads");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("neighbours of one slave, function and interval")
        << QStringList{"0 1 3 1000 10 1", "1 1 3 1000 11 1", "2 1 3 1000 12 2"} << 125
        << QStringList{"1/3 10+4: 0 1 2"};
    // Slots 0, 1 and 2 read registers 12, 10 and 11; by register that is slots 1, 2, 0.
    QTest::newRow("members in the order of their registers")
        << QStringList{"0 1 3 1000 12 1", "1 1 3 1000 10 1", "2 1 3 1000 11 1"} << 125
        << QStringList{"1/3 10+3: 1 2 0"};
    // The span runs from 0 to the end of the second value, 50 + 2 = 52, though just three
    // registers are wanted.
    QTest::newRow("a hole inside the limit is read with them")
        << QStringList{"0 1 4 500 0 1", "1 1 4 500 50 2"} << 125 << QStringList{"1/4 0+52: 0 1"};
    QTest::newRow("the same register twice")
        << QStringList{"0 1 3 1000 7 1", "1 1 3 1000 7 1"} << 125 << QStringList{"1/3 7+1: 0 1"};
    // 9 + 1 - 0 = 10 registers, equal to the limit, so they still combine.
    QTest::newRow("last register exactly at the limit")
        << QStringList{"0 1 3 1000 0 1", "1 1 3 1000 9 1"} << 10 << QStringList{"1/3 0+10: 0 1"};
    QTest::newRow("one register past the limit")
        << QStringList{"0 1 3 1000 0 1", "1 1 3 1000 10 1"} << 10
        << QStringList{"1/3 0+1: 0", "1/3 10+1: 1"};
    // The second value starts inside the limit but ends at 9 + 2 = 11. It moves whole into the
    // next group, because a value must not be split over two requests.
    QTest::newRow("a two-register value across the limit")
        << QStringList{"0 1 3 1000 0 1", "1 1 3 1000 9 2"} << 10
        << QStringList{"1/3 0+1: 0", "1/3 9+2: 1"};
    // Slot 2 would stretch the first group to 4 + 2 = 6 registers, so a new group starts at 4, and
    // its span is then measured from there.
    QTest::newRow("the limit starts a new group that combines again")
        << QStringList{"0 1 3 1000 0 2", "1 1 3 1000 2 2", "2 1 3 1000 4 2", "3 1 3 1000 6 2"} << 4
        << QStringList{"1/3 0+4: 0 1", "1/3 4+4: 2 3"};
    // Slot 1 stands between the other two in the list, yet slots 0 and 2 still combine.
    QTest::newRow("different slaves never combined")
        << QStringList{"0 1 3 1000 10 1", "1 2 3 1000 11 1", "2 1 3 1000 11 1"} << 125
        << QStringList{"1/3 10+2: 0 2", "2/3 11+1: 1"};
    QTest::newRow("different functions")
        << QStringList{"0 1 3 1000 10 1", "1 1 4 1000 11 1"} << 125
        << QStringList{"1/3 10+1: 0", "1/4 11+1: 1"};
    QTest::newRow("different intervals")
        << QStringList{"0 1 3 1000 10 1", "1 1 3 500 11 1"} << 125
        << QStringList{"1/3 10+1: 0", "1/3 11+1: 1"};
    QTest::newRow("a register write is never combined")
        << QStringList{"0 1 3 1000 10 1", "1 1 6 1000 11 1"} << 125
        << QStringList{"1/3 10+1: 0", "1/6 11+1: 1"};
    // Together they would span only 3 registers, but 65535 + 2 runs past 65536, the end of the
    // address range.
    QTest::newRow("a span past the last address stays alone")
        << QStringList{"0 1 3 1000 65534 1", "1 1 3 1000 65535 2"} << 125
        << QStringList{"1/3 65534+1: 0", "1/3 65535+2: 1"};
    QTest::newRow("a negative offset stays alone")
        << QStringList{"0 1 3 1000 -1 1", "1 1 3 1000 0 1"} << 125
        << QStringList{"1/3 -1+1: 0", "1/3 0+1: 1"};
    QTest::newRow("limit 1 reads every channel alone")
        << QStringList{"0 1 3 1000 0 1", "1 1 3 1000 1 1"} << 1 << QStringList{"1/3 0+1: 0", "1/3 1+1: 1"};
    // 500 is cut to 125: register 124 ends exactly there, and register 125 would make 126.
    QTest::newRow("a limit above the protocol's is the protocol's")
        << QStringList{"0 1 3 1000 0 1", "1 1 3 1000 124 1", "2 1 3 1000 125 1"} << 500
        << QStringList{"1/3 0+125: 0 1", "1/3 125+1: 2"};
    // 10 x 16 = 160 coils: coil 159 is the last that fits, and coil 160 opens a new group.
    QTest::newRow("coils: 16 per register of the limit")
        << QStringList{"0 1 1 1000 0 1", "1 1 1 1000 159 1", "2 1 1 1000 160 1"} << 10
        << QStringList{"1/1 0+160: 0 1", "1/1 160+1: 2"};
    QTest::newRow("coils: at most 2000")
        << QStringList{"0 1 1 1000 0 1", "1 1 1 1000 1999 1", "2 1 1 1000 2000 1"} << 125
        << QStringList{"1/1 0+2000: 0 1", "1/1 2000+1: 2"};
}

void TestReadGroups::groups()
{
    QFETCH(QStringList, reads);
    QFETCH(int, limit);
    QFETCH(QStringList, expected);

    QList<ChannelRead> channelReads;
    for (const QString &read : reads)
        channelReads << readFrom(read);
    QStringList groups;
    for (const ReadGroup &group : groupReads(channelReads, limit))
        groups << groupText(group);
    QCOMPARE(groups, expected);
}

void TestReadGroups::limits_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("expected");

    QTest::newRow("registers, default") << 3 << 125 << 125;
    QTest::newRow("input registers, chosen") << 4 << 20 << 20;
    // A limit below 1 is raised to 1, so that one register can still be read.
    QTest::newRow("registers, below 1") << 3 << 0 << 1;
    QTest::newRow("coils, default") << 1 << 125 << 2000;
    // 4 x 16 = 64 coils.
    QTest::newRow("coils, chosen") << 1 << 4 << 64;
}

void TestReadGroups::limits()
{
    QFETCH(int, function);
    QFETCH(int, limit);
    QFETCH(int, expected);
    QCOMPARE(combinedReadLimit(ModbusFunction(function), limit), expected);
}

QTEST_APPLESS_MAIN(TestReadGroups)
#include "tst_readgroups.moc"

/*
 * Checks the tables that turn stored or transmitted numbers into enum values and back:
 * communication types, serial protocols, value types and Modbus function codes. Conversions from a
 * number return an optional that stays empty when the number has no meaning, and the tests go both
 * ways wherever a way back exists. Further tests check what is derived from those values: the
 * framing and link of a connection, and the size, word order and number kind of a value type.
 */
#include "config/ProtocolWords.h"

#include <QTest>

// The numbers channel files and conf.ini keep must name the same words as
// ever, and a number that names none must not pass for one.
class tst_ProtocolWords : public QObject {
    Q_OBJECT

private slots:
    void storedNumbers_data();
    void storedNumbers();
    void functions_data();
    void functions();
    void framings_data();
    void framings();
    void valueTypes_data();
    void valueTypes();
    void registerWriteHasNoStoredNumber();
};

void tst_ProtocolWords::storedNumbers_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("named");
    // The rows sit on both sides of each limit: 2 is the last communication type, 1 the last
    // protocol and 13 the last value type. The number right after each one, and -1, must give
    // nothing.
    QTest::newRow("comm type 0") << "comm" << 0 << true;
    QTest::newRow("comm type 2") << "comm" << 2 << true;
    QTest::newRow("comm type 3") << "comm" << 3 << false;
    QTest::newRow("comm type -1") << "comm" << -1 << false;
    QTest::newRow("protocol 1") << "protocol" << 1 << true;
    QTest::newRow("protocol 2") << "protocol" << 2 << false;
    QTest::newRow("IO type 0") << "type" << 0 << true;
    QTest::newRow("IO type 7 (L64, no longer the write)") << "type" << 7 << true;
    QTest::newRow("IO type 13") << "type" << 13 << true;
    QTest::newRow("IO type 14") << "type" << 14 << false;
    QTest::newRow("IO type -1") << "type" << -1 << false;
}

void tst_ProtocolWords::storedNumbers()
{
    QFETCH(QString, word);
    QFETCH(int, number);
    QFETCH(bool, named);
    // Stays empty when the number names nothing. Otherwise the number goes to the enum value and
    // back, so two entries swapped in only one direction show up as a different number.
    std::optional<int> back;
    if (word == QLatin1String("comm")) {
        if (const auto kind = commTypeFromNumber(number))
            back = commTypeNumber(*kind);
    } else if (word == QLatin1String("protocol")) {
        if (const auto protocol = serialProtocolFromNumber(number))
            back = serialProtocolNumber(*protocol);
    } else if (const auto type = valueTypeFromNumber(number)) {
        back = valueTypeNumber(*type);
    }
    QCOMPARE(back.has_value(), named);
    if (named)
        QCOMPARE(*back, number);
}

void tst_ProtocolWords::functions_data()
{
    QTest::addColumn<int>("listIndex");
    QTest::addColumn<int>("code");
    QTest::newRow("read coils") << 0 << 1;
    QTest::newRow("read holding registers") << 1 << 3;
    QTest::newRow("read input registers") << 2 << 4;
    QTest::newRow("read discrete inputs") << 3 << 2;
    // -1 marks a function that has a code but no place in the list. The writes are used by code
    // only.
    QTest::newRow("write single register, not in the list") << -1 << 6;
    QTest::newRow("write single coil, not in the list") << -1 << 5;
    QTest::newRow("write multiple registers, not in the list") << -1 << 16;
}

void tst_ProtocolWords::functions()
{
    QFETCH(int, listIndex);
    QFETCH(int, code);
    const std::optional<ModbusFunction> function = functionFromCode(code);
    QVERIFY(function);
    QCOMPARE(int(functionCode(*function)), code);
    QCOMPARE(functionListIndex(*function), listIndex);
    // There is no index to look up for the writes, so the way back from the list is checked only
    // for the four reads.
    if (listIndex >= 0)
        QCOMPARE(functionFromListIndex(listIndex), function);
    // The list has the indexes 0 to 3, so 4 is the first one past its end.
    QVERIFY(!functionFromListIndex(4));
    QVERIFY(!functionFromCode(7));
}

void tst_ProtocolWords::framings_data()
{
    QTest::addColumn<int>("commType");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("framing"); // -1 for none
    QTest::newRow("serial RTU") << 0 << 0 << int(FramingKind::Rtu);
    QTest::newRow("serial ASCII") << 0 << 1 << int(FramingKind::Ascii);
    QTest::newRow("RTU over TCP") << 1 << 0 << int(FramingKind::Rtu);
    QTest::newRow("ASCII over TCP") << 1 << 1 << int(FramingKind::Ascii);
    QTest::newRow("Modbus TCP") << 2 << 0 << int(FramingKind::ModbusTcp);
    // The ASCII setting is not ignored for Modbus TCP: the pair has no framing at all, so callers
    // must handle the empty result.
    QTest::newRow("Modbus TCP set to ASCII") << 2 << 1 << -1;
}

void tst_ProtocolWords::framings()
{
    QFETCH(int, commType);
    QFETCH(int, protocol);
    QFETCH(int, framing);
    // Both optionals are dereferenced unchecked, so a row may use only communication types 0 to 2
    // and protocols 0 and 1.
    const std::optional<FramingKind> kind = framingOf(*commTypeFromNumber(commType), *serialProtocolFromNumber(protocol));
    // An empty result becomes -1 to fit the int column, where -1 stands for no framing.
    QCOMPARE(kind ? int(*kind) : -1, framing);
    // The link follows from the communication type alone. RTU over TCP has the serial framing but
    // still a TCP link.
    QCOMPARE(linkOf(*commTypeFromNumber(commType)), commType == 0 ? LinkKind::Serial : LinkKind::Tcp);
}

void tst_ProtocolWords::valueTypes_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("registers");
    QTest::addColumn<bool>("lowWordFirst");
    QTest::addColumn<int>("kind");
    // The kinds go through the table as int, which Qt Test can store and print without registering
    // the enum.
    const int s = int(NumberKind::Signed), u = int(NumberKind::Unsigned), f = int(NumberKind::Float);
    QTest::newRow("S16") << 0 << 1 << false << s;
    QTest::newRow("U16") << 1 << 1 << false << u;
    QTest::newRow("L32") << 2 << 2 << false << s;
    QTest::newRow("UL32") << 3 << 2 << false << u;
    QTest::newRow("F32") << 4 << 2 << false << f;
    // The numbers follow no pattern to calculate from: 5 is the unsigned type and 6 the signed
    // one, while in the pairs 2 and 3, 7 and 8, and 11 and 12 the signed type comes first. Each
    // number needs its own entry.
    QTest::newRow("RUL32") << 5 << 2 << true << u;
    QTest::newRow("RL32") << 6 << 2 << true << s;
    QTest::newRow("L64") << 7 << 4 << false << s;
    QTest::newRow("UL64") << 8 << 4 << false << u;
    QTest::newRow("F64") << 9 << 4 << false << f;
    QTest::newRow("RF32") << 10 << 2 << true << f;
    QTest::newRow("RL64") << 11 << 4 << true << s;
    QTest::newRow("RUL64") << 12 << 4 << true << u;
    QTest::newRow("RF64") << 13 << 4 << true << f;
}

void tst_ProtocolWords::valueTypes()
{
    QFETCH(int, number);
    QFETCH(int, registers);
    QFETCH(bool, lowWordFirst);
    QFETCH(int, kind);
    const std::optional<ValueType> type = valueTypeFromNumber(number);
    QVERIFY(type);
    QCOMPARE(registerCount(*type), registers);
    QCOMPARE(isLowWordFirst(*type), lowWordFirst);
    QCOMPARE(int(numberKind(*type)), kind);
}

void tst_ProtocolWords::registerWriteHasNoStoredNumber()
{
    // RegisterWrite is a value type within the program only. Its -1 must not be taken for a number
    // that can be read back, which is why the loop below starts at -1.
    QCOMPARE(valueTypeNumber(ValueType::RegisterWrite), -1);
    // An empty optional also differs from RegisterWrite, so numbers without a meaning pass here.
    // storedNumbers() checks that those stay empty.
    for (int number = -1; number <= 255; ++number)
        QVERIFY(valueTypeFromNumber(number) != ValueType::RegisterWrite);
}

QTEST_GUILESS_MAIN(tst_ProtocolWords)
#include "tst_ProtocolWords.moc"

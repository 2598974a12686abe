#include "acquisition/modbus/ModbusCheck.h"
#include "tests/acquisition/support/FramingSlot.h"

#include <QTest>

class TestModbusCheck : public QObject {
    Q_OBJECT

private slots:
    void crc16_data();
    void crc16();
    void crcOverFrameWithItsCrcIsZero();
    void lrc_data();
    void lrc();
    void requestCheck_data();
    void requestCheck();
};

void TestModbusCheck::crc16_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("crc");
    QTest::newRow("read one holding register") << QByteArray::fromHex("010300000001") << 0x0A84;
    QTest::newRow("read two holding registers") << QByteArray::fromHex("010300000002") << 0x0BC4;
    QTest::newRow("read input registers") << QByteArray::fromHex("110400080001") << 0x98B2;
    QTest::newRow("write single register") << QByteArray::fromHex("010600010003") << 0x0B98;
    QTest::newRow("nothing") << QByteArray() << 0xFFFF;
}

void TestModbusCheck::crc16()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, crc);
    QCOMPARE(::crc16(reinterpret_cast<const uint8_t *>(bytes.constData()), int(bytes.size())), uint16_t(crc));
}

void TestModbusCheck::crcOverFrameWithItsCrcIsZero()
{
    const QByteArray frame = QByteArray::fromHex("010300000001840A");
    QCOMPARE(::crc16(reinterpret_cast<const uint8_t *>(frame.constData()), int(frame.size())), uint16_t(0));
}

void TestModbusCheck::lrc_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("lrc");
    QTest::newRow("read one holding register") << QByteArray::fromHex("010300000001") << 0xFB;
    QTest::newRow("slave 17, offset 0x6B, three registers") << QByteArray::fromHex("1103006B0003") << 0x7E;
    QTest::newRow("sum a multiple of 256") << QByteArray::fromHex("0103FF0000FD") << 0x00;
    QTest::newRow("nothing") << QByteArray() << 0x00;
}

void TestModbusCheck::lrc()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, lrc);
    QCOMPARE(::lrc(reinterpret_cast<const uint8_t *>(bytes.constData()), int(bytes.size())), uint8_t(lrc));
}

void TestModbusCheck::requestCheck_data()
{
    QTest::addColumn<int>("slave");
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("check");
    QTest::newRow("RTU read") << 1 << 3 << 0 << 1 << 0 << 0x0A84;
    QTest::newRow("ASCII read") << 1 << 3 << 0 << 1 << 1 << 0xFB;
    QTest::newRow("ASCII, slave 17") << 17 << 3 << 0x6B << 3 << 1 << 0x7E;
    // A negative write value enters as its 16-bit two's complement.
    QTest::newRow("RTU write -1") << 1 << 6 << 0 << -1 << 0 << 0x7A88;
    QTest::newRow("ASCII write -1") << 1 << 6 << 0 << -1 << 1 << 0xFB;
}

void TestModbusCheck::requestCheck()
{
    QFETCH(int, slave);
    QFETCH(int, function);
    QFETCH(int, offset);
    QFETCH(int, quantity);
    QFETCH(int, protocol);
    QFETCH(int, check);
    ChannelSlot slot;
    fillRequestSlot(slot, slave, functionOfCode(function), offset, quantity);
    QCOMPARE(makeRequestCheck(slot, *serialProtocolFromNumber(protocol)), check);
}

QTEST_GUILESS_MAIN(TestModbusCheck)
#include "tst_modbuscheck.moc"

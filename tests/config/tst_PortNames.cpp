#include "config/ConfIni.h"
#include "config/SerialPortNames.h"

#include <QTest>

class tst_PortNames : public QObject {
    Q_OBJECT

private slots:
    void fallbackNamesSortedByText();
    void enumeratedNamesAreKeptAndSorted();
    void enumerationIsSorted();
    void confKeys();
    void portIdProblems_data();
    void portIdProblems();
};

void tst_PortNames::fallbackNamesSortedByText()
{
#ifdef Q_OS_WIN
    const QString prefix = QStringLiteral("COM");
#else
    const QString prefix = QStringLiteral("ttyS");
#endif
    const QStringList items = portComboItems(QStringList());
    QCOMPARE(items.size(), 50);
    QCOMPARE(items.mid(0, 5), (QStringList{prefix + "0", prefix + "1", prefix + "10", prefix + "11", prefix + "12"}));
    QCOMPARE(items.indexOf(prefix + "2"), 12);
    QCOMPARE(items.last(), prefix + "9");
    QVERIFY(items.contains(prefix + "49"));
}

void tst_PortNames::enumeratedNamesAreKeptAndSorted()
{
    QCOMPARE(portComboItems(QStringList{"ttyUSB0", "COM10", "com2", "COM1"}),
             (QStringList{"COM1", "COM10", "com2", "ttyUSB0"}));
}

void tst_PortNames::enumerationIsSorted()
{
    const QStringList ports = enumeratePorts();
    QStringList sorted = ports;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QCOMPARE(ports, sorted);
}

void tst_PortNames::confKeys()
{
    QCOMPARE(DevicesKey, QStringLiteral("DEVICES"));
    QCOMPARE(setKey(QStringLiteral("COM3")), QStringLiteral("SetCOM3"));
    QCOMPARE(setKey(QStringLiteral("10.0.0.5:502")), QStringLiteral("Set10.0.0.5:502"));
    QCOMPARE(portChannelsKey(QStringLiteral("COM3")), QStringLiteral("COM3"));
}

void tst_PortNames::portIdProblems_data()
{
    QTest::addColumn<QString>("portId");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("serial") << "COM3" << true;
    QTest::newRow("device path") << "/dev/ttyUSB0" << true;
    QTest::newRow("node") << "192.168.1.10:502" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("fixed key other case") << "devices" << false;
    QTest::newRow("chart colour key") << "GridColor" << false;
    QTest::newRow("zoom key") << "LeftMin" << false;
    QTest::newRow("settings key of another port") << "SetCOM3" << false;
    QTest::newRow("combine key of another port") << "combineCOM3" << false;
    QTest::newRow("its combine key, the limit key of another") << "LimitCOM3" << false;
    QTest::newRow("list separator") << "COM3;COM4" << false;
    QTest::newRow("key separator") << "a=b" << false;
    QTest::newRow("line break") << "COM3\r\nDEVICES" << false;
    QTest::newRow("too long for a list") << "/dev/serial/by-id/" + QString(40, QLatin1Char('x')) << false;
}

void tst_PortNames::portIdProblems()
{
    QFETCH(QString, portId);
    QFETCH(bool, accepted);
    const QString problem = portIdProblem(portId);
    QVERIFY2(problem.isEmpty() == accepted, qPrintable(problem));
}

QTEST_GUILESS_MAIN(tst_PortNames)
#include "tst_PortNames.moc"

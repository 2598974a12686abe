#include "SerialTransport.h"
#include "TestPeers.h"

#include <QTemporaryDir>
#include <QTest>

class TestSerialTransport : public QObject {
    Q_OBJECT

private slots:
    void canOpenOnlyAFreePort();
    void canOpenRefusesAMissingDevice();
};

void TestSerialTransport::canOpenOnlyAFreePort()
{
    PtyPair line;
    QVERIFY2(line.isReady(), qPrintable(line.errorText()));

    QVERIFY(SerialTransport::canOpen(line.endA()));
    // The test-open let go of the port again.
    QVERIFY(SerialTransport::canOpen(line.endA()));

    SerialSettings settings;
    settings.portName = line.endA();
    SerialTransport holder;
    holder.configure(settings);
    QVERIFY(holder.open([] { return false; }));
    QVERIFY(!SerialTransport::canOpen(line.endA()));
    QVERIFY(holder.isConnected());

    holder.close();
    QVERIFY(SerialTransport::canOpen(line.endA()));
}

void TestSerialTransport::canOpenRefusesAMissingDevice()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(!SerialTransport::canOpen(dir.filePath(QStringLiteral("no-such-tty"))));
}

QTEST_GUILESS_MAIN(TestSerialTransport)
#include "tst_serialtransport.moc"

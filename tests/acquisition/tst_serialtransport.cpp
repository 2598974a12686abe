#include "TSerialTransport.h"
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
    TPtyPair line;
    QVERIFY2(line.isReady(), qPrintable(line.errorText()));

    QVERIFY(TSerialTransport::CanOpen(line.endA()));
    // The test-open let go of the port again.
    QVERIFY(TSerialTransport::CanOpen(line.endA()));

    TSerialSettings settings;
    settings.PortName = line.endA();
    TSerialTransport holder;
    holder.Configure(settings);
    QVERIFY(holder.Open([] { return false; }));
    QVERIFY(!TSerialTransport::CanOpen(line.endA()));
    QVERIFY(holder.IsConnected());

    holder.Close();
    QVERIFY(TSerialTransport::CanOpen(line.endA()));
}

void TestSerialTransport::canOpenRefusesAMissingDevice()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(!TSerialTransport::CanOpen(dir.filePath(QStringLiteral("no-such-tty"))));
}

QTEST_GUILESS_MAIN(TestSerialTransport)
#include "tst_serialtransport.moc"

#include "acquisition/transport/SerialTransport.h"
#include "tests/peers/TestPeers.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
const QString InUse = QStringLiteral(" is using by another application!");
}

class TestSerialTransport : public QObject {
    Q_OBJECT

private slots:
    void opensOnlyAFreePort();
    void aMissingDeviceSaysSo();
};

void TestSerialTransport::opensOnlyAFreePort()
{
    PtyPair line;
    QVERIFY2(line.isReady(), qPrintable(line.errorText()));

    QCOMPARE(SerialTransport::openProblem(line.endA(), InUse), QString());
    // The test-open let go of the port again.
    QCOMPARE(SerialTransport::openProblem(line.endA(), InUse), QString());

    SerialSettings settings;
    settings.portName = line.endA();
    SerialTransport holder;
    holder.configure(settings);
    QVERIFY(holder.open([] { return false; }));
    QCOMPARE(SerialTransport::openProblem(line.endA(), InUse), line.endA() + InUse);
    QVERIFY(holder.isConnected());

    holder.close();
    QCOMPARE(SerialTransport::openProblem(line.endA(), InUse), QString());
}

void TestSerialTransport::aMissingDeviceSaysSo()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("no-such-tty"));
    QCOMPARE(SerialTransport::openProblem(missing, InUse), missing + QStringLiteral(" does not exist!"));
}

QTEST_GUILESS_MAIN(TestSerialTransport)
#include "tst_serialtransport.moc"

// The demo out of the box: the seeded base folder, the simulator and the real
// program binary. After a few seconds of polling the program is ended with
// SIGTERM, and every demo channel's data log must hold plausible values.
#include "tests/peers/TestPeers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class TestDemo : public QObject {
    Q_OBJECT

private slots:
    void demoChannelsLogPlausibleValues_data();
    void demoChannelsLogPlausibleValues();

private:
    void runDemoOnce();

    QTemporaryDir work;
    bool ran = false;
    QString home;
};

static QStringList dataLines(const QString &path, QStringList *header)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A channel without a title has an empty second header line.
    QStringList lines = QString::fromLocal8Bit(file.readAll()).split("\r\n");
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    *header = lines.mid(0, 3);
    return lines.mid(3);
}

static bool accepts(int port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    return probe.waitForConnected(200);
}

void TestDemo::runDemoOnce()
{
    if (ran)
        return;
    ran = true;
    QVERIFY(work.isValid());
    home = work.filePath("home");
    const int port = ModbusPeer::freeTcpPort();

    QProcess seed;
    seed.start(KESTROVA_SOURCE_DIR "/scripts/seed-demo", {home, QString::number(port)});
    QVERIFY(seed.waitForFinished(10000));
    QCOMPARE(seed.exitCode(), 0);

    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(KESTROVA_BINARY_DIR "/tools/kestrova-sim/kestrova-sim", {"--port", QString::number(port)});
    QVERIFY(sim.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(accepts(port) || sim.state() != QProcess::Running, 5000);
    QCOMPARE(sim.state(), QProcess::Running);

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KESTROVA_HOME", home);
    env.insert("KESTROVA_LOCK_DIR", work.path());
    env.insert("KESTROVA_NONINTERACTIVE", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", work.filePath("config"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(KESTROVA_BINARY_DIR "/src/app/kestrova", {});
    QVERIFY(program.waitForStarted(5000));

    // Channels poll once a second; give every channel a few values.
    QTest::qWait(6000);
    QCOMPARE(program.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(15000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);

    sim.terminate();
    sim.waitForFinished(5000);
}

void TestDemo::demoChannelsLogPlausibleValues_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("formatIndex");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<QString>("valuePattern");

    QTest::newRow("temperature") << "Temperature" << "1" << 20.0 << 27.0 << R"(^-?\d+[.,]\d$)";
    QTest::newRow("pressure") << "Pressure" << "3" << 0.9 << 1.2 << R"(^-?\d+[.,]\d{3}$)";
    QTest::newRow("counter") << "Counter" << "0" << 65530.0 << 70000.0 << R"(^\d+$)";
    QTest::newRow("valve") << "Valve" << "0" << 0.0 << 1.0 << R"(^[01]$)";
    // The raw count of 4000 to 20000 scaled to 0 to 5 m; the simulator keeps 0.5 to 4.5 m.
    QTest::newRow("scaled level") << "Level" << "2" << 0.5 << 4.5 << R"(^\d[.,]\d{2}$)";
}

void TestDemo::demoChannelsLogPlausibleValues()
{
    runDemoOnce();
    QFETCH(QString, channel);
    QFETCH(QString, formatIndex);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(QString, valuePattern);

    const QString path = QDir(home).filePath(QString("Log/%1_1/%1_1.txt").arg(channel));
    QStringList header;
    const QStringList lines = dataLines(path, &header);
    QVERIFY2(lines.size() >= 3, qPrintable(path + " holds " + QString::number(lines.size()) + " data lines"));
    QCOMPARE(header.value(0), channel);
    QCOMPARE(header.value(2), formatIndex);

    const QRegularExpression line(R"(^(\d+);(\d{5,}[.,]\d{10});(.*)$)");
    const QRegularExpression value(valuePattern);
    int previousNumber = -1;
    for (const QString &text : lines) {
        const auto match = line.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        const int number = match.captured(1).toInt();
        QVERIFY2(number > previousNumber, qPrintable(text));
        previousNumber = number;
        const double day = QString(match.captured(2)).replace(',', '.').toDouble();
        QVERIFY2(day > 40000 && day < 80000, qPrintable(text));
        const QString valueText = match.captured(3);
        QVERIFY2(value.match(valueText).hasMatch(), qPrintable(text));
        const double v = QString(valueText).replace(',', '.').toDouble();
        QVERIFY2(v >= low && v <= high, qPrintable(text));
    }
}

QTEST_GUILESS_MAIN(TestDemo)
#include "tst_demo.moc"

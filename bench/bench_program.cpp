// The program itself (build/src/app/kestrova, offscreen) with channels on the
// simulator, measured from outside through /proc:
//   - start-up with 247 channels on one node (1 h interval): from the start of
//     the process until every channel has logged its first value, beside the sum
//     of the loader's pauses (50 ms per channel and per port);
//   - then the whole process's CPU while those 247 channels wait for their hour;
//   - the GUI thread's CPU with 20 channels polled every 10 ms.
// Base folders are made below the build folder, in a quiet place: a folder the
// channel dialog's folder list shows is watched for changes.
#include "bench/BenchBaseFolder.h"
#include "bench/BenchTable.h"
#include "bench/Simulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

constexpr int LoaderPauseMs = 50;

// Nanoseconds a thread has run (the scheduler's own account, /proc/.../schedstat),
// or with tid 0 the sum over every thread the process has now. Exact, where the
// clock ticks of /proc/<pid>/stat would count a tenth of a percent per tick over 10 s.
double cpuNs(qint64 pid, qint64 tid = 0)
{
    const QStringList tasks = tid ? QStringList{QString::number(tid)}
                                  : QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    double total = 0;
    for (const QString &task : tasks) {
        QFile stat(QStringLiteral("/proc/%1/task/%2/schedstat").arg(pid).arg(task));
        if (stat.open(QIODevice::ReadOnly))
            total += QString::fromLatin1(stat.readAll()).section(' ', 0, 0).toDouble();
    }
    return total;
}

double percentOfCore(qint64 pid, qint64 tid, int milliseconds)
{
    const double before = cpuNs(pid, tid);
    QElapsedTimer clock;
    clock.start();
    QThread::msleep(unsigned(milliseconds));
    const double after = cpuNs(pid, tid);
    return (after - before) / 1e6 / double(clock.elapsed()) * 100.0;
}

class ProgramRun {
public:
    ProgramRun(const QString &home, const QString &scratch)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("KESTROVA_HOME", home);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // Settings and the single-instance lock of this run only.
        QDir().mkpath(scratch + "/config");
        QDir().mkpath(scratch + "/runtime");
        QFile::setPermissions(scratch + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert("XDG_CONFIG_HOME", scratch + "/config");
        environment.insert("XDG_RUNTIME_DIR", scratch + "/runtime");
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationDirPath() + "/../src/app/kestrova", {});
        process.waitForStarted(5000);
    }
    ~ProgramRun()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    qint64 pid() const { return process.processId(); }
    bool running() const { return process.state() == QProcess::Running; }

private:
    QProcess process;
};

// Every channel's first log file exists once its first value was logged.
bool allLogged(const QString &home, int count)
{
    for (int i = count; i >= 1; --i) {
        if (!QFile::exists(QStringLiteral("%1/Log/Ch%2_1/Ch%2_1.txt").arg(home).arg(i)))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int measureMs = (argc > 1 ? QString(argv[1]).toInt() : 10) * 1000;
    Simulator simulator;
    if (!simulator.isReady())
        return 1;
    QTemporaryDir work(QCoreApplication::applicationDirPath() + "/bench-program-XXXXXX");

    {
        constexpr int Channels = 247;
        const QString home = work.filePath("idle");
        writeBenchBaseFolder(home, simulator.port(), Channels, "3600");
        QElapsedTimer clock;
        clock.start();
        ProgramRun run(home, work.filePath("idle-scratch"));
        while (run.running() && !allLogged(home, Channels) && clock.elapsed() < 120000)
            QThread::msleep(20);
        const double startSeconds = double(clock.elapsed()) / 1000.0;
        const double pausesSeconds = (Channels + 1) * LoaderPauseMs / 1000.0;
        QThread::msleep(2000);
        const double idle = percentOfCore(run.pid(), 0, measureMs);
        std::printf("start-up with %d channels: %.2f s (pauses %.2f s); then idle %.2f %% of a core\n", Channels,
                    startSeconds, pausesSeconds, idle);
        printBenchRow("start-up with 247 channels", formatted("%.2f s", startSeconds),
                      formatted("%.2f s of pauses", pausesSeconds), "at most 1 s beyond the pauses");
        printBenchRow("247 idle channels (1 h interval), whole process", formatted("%.2f %% of a core", idle), "-",
                      "at most 0.5 % of a core");
    }
    {
        constexpr int Channels = 20;
        const QString home = work.filePath("fast");
        writeBenchBaseFolder(home, simulator.port(), Channels, tenMillisecondsText());
        ProgramRun run(home, work.filePath("fast-scratch"));
        QElapsedTimer clock;
        clock.start();
        while (run.running() && !allLogged(home, Channels) && clock.elapsed() < 60000)
            QThread::msleep(20);
        QThread::msleep(3000);
        const double process = percentOfCore(run.pid(), 0, measureMs);
        const double gui = percentOfCore(run.pid(), run.pid(), measureMs);
        std::printf("20 channels x 10 ms: GUI thread %.1f %% of a core, whole process %.1f %%\n", gui, process);
        printBenchRow("GUI thread at 20 channels x 10 ms", formatted("%.1f %% of a core", gui),
                      formatted("%.1f %% whole process", process), "at most 10 % of a core");
    }
    return 0;
}

// A Modbus RTU line of 9600 baud, emulated: the test slave on a pseudo-terminal
// pair hands each answer back only when a real line would have delivered it (the
// request's and the answer's wire time, 11 bits a character, and a 2 ms
// turnaround). Beside each figure stands the line's own limit, worked out from
// the frame sizes alone:
//   - 10 channels x 0.5 s (ResponseTime 10 ms, TimeOut 300 ms): reads per second
//     and the share of its reads the worst-served channel got;
//   - 60 channels on holding registers 0-59 of one slave x 1 s (ResponseTime
//     30 ms, long enough for an answer to come within it): the same;
//   - the sweep of those 60 channels falling due together: from the first request
//     to the last value.
// Each with combining off (one request per channel) and, for the 60 channels,
// on (one request for the whole block), with the requests per second on the wire.
#include "acquisition/polling/EngineReport.h"
#include "acquisition/polling/MonotonicClock.h"
#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "bench/BenchTable.h"
#include "tests/peers/TestPeers.h"
#include "tests/support/TestChannel.h"

#include <QCoreApplication>
#include <QMutex>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int LineBaud = 9600;
constexpr double BitsPerCharacter = 11;
constexpr double TurnaroundMs = 2;
constexpr int RtuRequestBytes = 8;

double characterMs() { return BitsPerCharacter * 1000.0 / LineBaud; }
// The silence between two frames: 3.5 characters, 1.75 ms above 19200 baud.
double silenceMs() { return LineBaud > 19200 ? 1.75 : 3.5 * characterMs(); }
// One read of `registers` holding registers on the line: request, turnaround,
// answer, and the silence before the next request.
double readWireMs(int registers)
{
    return (RtuRequestBytes + 5 + 2 * registers) * characterMs() + TurnaroundMs + silenceMs();
}

// One case of the line: its channels read one holding register each, channel i
// register i of slave 1; with combine, the port reads neighbouring channels with
// one request.
struct LineCase {
    const char *title;
    int channels;
    uint32_t intervalMs;
    uint32_t responseTimeMs;
    uint32_t timeOutMs;
    bool combine = false;
};

const char *combiningWord(const LineCase &lineCase) { return lineCase.combine ? "on" : "off"; }

// Per channel, the request time and the arrival time (ms on the monotonic clock)
// of every value it showed. Called on the worker's thread right after the poll.
class ValueTimes final : public EngineReport {
public:
    explicit ValueTimes(const PortWorker *&worker) : worker(worker) {}

    void showChannelValue(const QString &channelName, const QString &) override
    {
        const int slot = channelName.mid(1).toInt();
        const double arrived = double(MonotonicClock::counter()) / 1000.0;
        QMutexLocker lock(&mutex);
        requests[slot].push_back(double(worker->channelSlot(slot).lastPollCounter) / 1000.0);
        arrivals[slot].push_back(arrived);
    }
    void showCommMessage(const QString &) override {}
    void feedChartPoint(const QString &, ChannelPosition, const Sample &) override {}

    std::map<int, std::vector<double>> requests;
    std::map<int, std::vector<double>> arrivals;
    QMutex mutex;

private:
    const PortWorker *&worker;
};

struct LineRun {
    double beginMs = 0; // when the port was open and the channels started
    std::map<int, std::vector<double>> requests;
    std::map<int, std::vector<double>> arrivals;
};

// Runs the case on a fresh emulated line for `seconds` (and lets the last
// answers come in); empty when the line or the slave could not be had.
std::optional<LineRun> runOnLine(const LineCase &lineCase, double seconds)
{
    PtyPair line;
    if (!line.isReady()) {
        std::fprintf(stderr, "%s\n", qPrintable(line.errorText()));
        return std::nullopt;
    }
    auto slave = ModbusPeer::startLibmodbusRtu(line.endB(), {.lineBaud = LineBaud}, LineBaud);
    if (!slave->isReady()) {
        std::fprintf(stderr, "%s\n", qPrintable(slave->errorText()));
        return std::nullopt;
    }
    QTemporaryDir logs;
    const PortWorker *current = nullptr;
    ValueTimes report(current);
    PortRegistry registry(&report);
    const int index = registry.registerPort(line.endA());
    PortWorker &worker = *registry.worker(index);
    current = &worker;
    worker.setCommType(CommType::Serial);
    worker.setProtocol(SerialProtocol::Rtu);
    worker.setPortName(line.endA());
    worker.setBaudRate(LineBaud);
    worker.setCombining(lineCase.combine);
    for (int i = 0; i < lineCase.channels; ++i)
        registry.channelNames(index).append(QStringLiteral("C%1").arg(i));
    worker.runningChannels = lineCase.channels;
    if (!worker.openPort()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(line.endA()));
        return std::nullopt;
    }
    LineRun run;
    run.beginMs = double(MonotonicClock::counter()) / 1000.0;
    for (int i = 0; i < lineCase.channels; ++i) {
        TestChannel channel{.name = QStringLiteral("C%1").arg(i), .offset = i, .readInterval = lineCase.intervalMs,
                            .responseTime = lineCase.responseTimeMs, .timeOut = lineCase.timeOutMs,
                            .directory = logs.path()};
        startTestChannel(worker, i, channel);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(int64_t(seconds * 1000) + lineCase.timeOutMs));
    worker.stop();
    QMutexLocker lock(&report.mutex);
    run.requests = std::move(report.requests);
    run.arrivals = std::move(report.arrivals);
    return run;
}

struct Shares {
    double readsPerSecond = 0;
    double lowestPercent = 0;
    double meanPercent = 0;
    // Channels read with one request share its time: the distinct request times
    // are the requests on the wire (those that brought values).
    double requestsPerSecond = 0;
};

// The values requested within `seconds` of the start, against the reads asked.
Shares sharesOf(const LineCase &lineCase, const LineRun &run, double seconds)
{
    const double asked = seconds * 1000.0 / lineCase.intervalMs;
    Shares shares;
    shares.lowestPercent = 100.0;
    size_t total = 0;
    std::set<double> requestTimes;
    for (int i = 0; i < lineCase.channels; ++i) {
        const auto found = run.requests.find(i);
        size_t got = 0;
        if (found != run.requests.end()) {
            for (const double at : found->second) {
                if (at >= run.beginMs + seconds * 1000.0)
                    continue;
                ++got;
                requestTimes.insert(at);
            }
        }
        total += got;
        shares.lowestPercent = std::min(shares.lowestPercent, 100.0 * std::min(1.0, double(got) / asked));
    }
    shares.readsPerSecond = double(total) / seconds;
    shares.requestsPerSecond = double(requestTimes.size()) / seconds;
    shares.meanPercent = 100.0 * std::min(1.0, double(total) / (asked * lineCase.channels));
    return shares;
}

// The 60-channel block with combining on: one request of all its registers a
// round, beside that request's share of the line.
void reportCombinedCase(const LineCase &lineCase, const Shares &shares)
{
    const double requestMs = readWireMs(lineCase.channels);
    const double askedRequests = 1000.0 / lineCase.intervalMs;
    printBenchRow(formatted("%s, combining on", lineCase.title),
                  formatted("%.1f reads/s, lowest channel %.1f %% of its reads, %.1f requests/s on the wire",
                            shares.readsPerSecond, shares.lowestPercent, shares.requestsPerSecond),
                  formatted("one %d-register request %.0f ms of line: %.0f/s asked use %.0f %% of it",
                            lineCase.channels, requestMs, askedRequests, askedRequests * requestMs / 10.0),
                  "every channel >= 97 %, <= 4 requests/s");
}

void reportCase(const LineCase &lineCase, double seconds)
{
    const std::optional<LineRun> run = runOnLine(lineCase, seconds);
    if (!run)
        return;
    const Shares shares = sharesOf(lineCase, *run, seconds);
    const double askedPerSecond = lineCase.channels * 1000.0 / lineCase.intervalMs;
    const double lineLimit = 1000.0 / readWireMs(1);
    const double busyPercent = 100.0 * askedPerSecond / lineLimit;
    // With combining, one request a round carries every channel's register.
    const double requestMs = readWireMs(lineCase.channels);
    const std::string line =
        lineCase.combine
            ? formatted("one %d-register request takes %.0f ms of line, one a round %.0f %% of it", lineCase.channels,
                        requestMs, requestMs * 100.0 / lineCase.intervalMs)
            : formatted("the line carries at most %.1f reads/s, the asked ones take %.0f %% of it", lineLimit,
                        busyPercent);
    std::printf("%s, combining %s: %.1f reads/s of %.0f asked in %.1f requests/s; channels got %.1f %% of their "
                "reads on average, the lowest %.1f %%; %s\n",
                lineCase.title, combiningWord(lineCase), shares.readsPerSecond, askedPerSecond,
                shares.requestsPerSecond, shares.meanPercent, shares.lowestPercent, line.c_str());
    if (lineCase.combine) {
        reportCombinedCase(lineCase, shares);
        return;
    }
    printBenchRow(formatted("%s, combining off", lineCase.title),
                  formatted("%.1f reads/s, lowest channel %.1f %% of its reads", shares.readsPerSecond,
                            shares.lowestPercent),
                  formatted("line limit %.1f reads/s; %.0f/s asked use %.0f %% of it", lineLimit, askedPerSecond,
                            busyPercent),
                  lineCase.channels * 1000.0 / lineCase.intervalMs <= lineLimit ? "every channel >= 97 %"
                                                                                : "as many as the line carries");
}

// The k-th sweep: from the earliest k-th request of any channel to the latest
// k-th value; the median over the sweeps that every channel finished (none: 0).
double medianSweepMs(const LineRun &run, int channels)
{
    size_t finished = std::numeric_limits<size_t>::max();
    for (int i = 0; i < channels; ++i)
        finished = std::min(finished, run.requests.count(i) ? run.requests.at(i).size() : 0);
    std::vector<double> sweeps;
    for (size_t k = 0; k < finished; ++k) {
        double first = std::numeric_limits<double>::max();
        double last = 0;
        for (int i = 0; i < channels; ++i) {
            first = std::min(first, run.requests.at(i)[k]);
            last = std::max(last, run.arrivals.at(i)[k]);
        }
        sweeps.push_back(last - first);
    }
    if (sweeps.empty())
        return 0;
    std::sort(sweeps.begin(), sweeps.end());
    return sweeps[sweeps.size() / 2];
}

void reportSweep(double seconds, bool combine)
{
    constexpr int Channels = 60;
    const LineCase sweepCase{"sweep", Channels, 4000, 30, 300, combine};
    const std::optional<LineRun> run = runOnLine(sweepCase, seconds);
    if (!run)
        return;
    const double sweepMs = medianSweepMs(*run, Channels);
    // Off: 60 single reads, each with its turnaround and silence. On: one request
    // and its answer on the wire, and the slave's turnaround.
    const double wireMs = combine ? readWireMs(Channels) - TurnaroundMs - silenceMs() : Channels * readWireMs(1);
    const std::string sweep = sweepMs > 0 ? formatted("%.0f ms", sweepMs) : "no sweep got every value";
    std::printf("60 channels falling due together, combining %s: a sweep takes %s (median), the line needs %.0f ms\n",
                combiningWord(sweepCase), sweep.c_str(), combine ? wireMs + TurnaroundMs : wireMs);
    if (combine)
        printBenchRow("sweep of 60 channels on one slave at 9600 baud, combining on", sweep,
                      formatted("wire time %.0f ms + turnaround %.0f ms", wireMs, TurnaroundMs),
                      formatted("within 1.1 x wire time + turnaround: %.0f ms", 1.1 * wireMs + TurnaroundMs));
    else
        printBenchRow("sweep of 60 channels on one slave at 9600 baud, combining off", sweep,
                      formatted("wire time %.0f ms", wireMs), "within 1.1 x the wire time");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    const char *block = "9600 baud line: 60 channels on registers 0-59 of one slave x 1 s, ResponseTime 30 ms";
    const LineCase cases[] = {
        {"9600 baud line: 10 channels x 0.5 s, ResponseTime 10 ms, TimeOut 300 ms", 10, 500, 10, 300},
        {block, 60, 1000, 30, 300},
        {block, 60, 1000, 30, 300, true},
    };
    for (const LineCase &lineCase : cases)
        reportCase(lineCase, seconds);
    reportSweep(std::max(12.0, seconds / 2), false);
    reportSweep(std::max(12.0, seconds / 2), true);
    return 0;
}

#include "TExitSequence.h"

#include "ChannelFile.h"
#include "ConfIni.h"
#include "DataLog.h"
#include "KestrovaPaths.h"
#include "TMessageSeam.h"
#include "TPortRegistry.h"
#include "TSeriThread.h"
#include "TValueFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QTimer>

#include <algorithm>
#include <thread>

namespace {

// Extra time granted beyond a poll's own response time and time-out.
constexpr int PollEndMarginMs = 500;

bool RemoveKeyLine(const QString &path, const QString &key)
{
    TValueFile file;
    if (!file.Load(path)) {
        TMessageSeam::Current().Show(QStringLiteral("Error"), QStringLiteral("Cannot open file \"%1\".").arg(path));
        return false;
    }
    if (!file.Contains(key))
        return true;
    file.SetValue(key, QString());
    if (!file.Save(path)) {
        TMessageSeam::Current().Show(QStringLiteral("Error"), QStringLiteral("Cannot write file \"%1\".").arg(path));
        return false;
    }
    return true;
}

// A poll that passed its Active test just before the stop may still add a
// line; once its worker has been seen between two polls, none can.
void WaitUntilBetweenPolls(const QList<TSeriThread *> &workers, int boundMs)
{
    QList<TSeriThread *> waiting = workers;
    const QDeadlineTimer deadline(boundMs);
    while (!waiting.isEmpty() && !deadline.hasExpired()) {
        waiting.removeIf([](const TSeriThread *worker) { return worker->Busy.load() == 0; });
        if (waiting.isEmpty())
            break;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

TExitSequence::TExitSequence(TPortRegistry &portRegistry, std::function<bool()> autoSave)
    : registry(portRegistry), autoSaveSettings(std::move(autoSave))
{
}

bool TExitSequence::FormCloseQuery()
{
    // After the session ended there is nothing left to ask about.
    if (sessionEnded)
        return true;
    const bool withNo = autoSaveSettings && autoSaveSettings();
    const TMessageSeam::Answer answer =
        TMessageSeam::Current().AskCancellable(Caption, withNo ? LoadQuestion : ExitQuestion, withNo);
    if (answer == TMessageSeam::Answer::Cancel || (answer == TMessageSeam::Answer::No && !withNo))
        return false;
    StopAndFlush();
    // A file error keeps the window open; the operator can close again and answer Yes.
    if (answer == TMessageSeam::Answer::No && !ClearStartupChannels())
        return false;
    FinishExit();
    return true;
}

void TExitSequence::EndSession()
{
    sessionEnded = true;
    StopAndFlush();
    FinishExit();
}

void TExitSequence::FinishExit()
{
    if (hideTrayIcon)
        hideTrayIcon();
    StopWorkers();
}

void TExitSequence::ForEachChannelOfOpenPorts(const std::function<void(TSeriThread &, TChannelSlot &)> &visit)
{
    for (int port = 0; port < registry.PortList.size(); ++port) {
        TSeriThread *thread = registry.ThreadTable[port];
        if (!thread || !thread->IsPortOpen())
            continue;
        for (const QString &name : registry.ChannelNames[port].list()) {
            if (name.isEmpty())
                continue;
            if (const auto found = registry.FindChannel(name)) {
                TSeriThread &owner = *registry.ThreadTable[found->first];
                visit(owner, owner.Slots[found->second]);
            }
        }
    }
}

void TExitSequence::FlushPending()
{
    ForEachChannelOfOpenPorts([](TSeriThread &, TChannelSlot &slot) { FlushPendingLog(slot); });
}

void TExitSequence::StopAndFlush()
{
    if (timer1)
        timer1->stop();

    QList<TChannelSlot *> stopped;
    QList<TSeriThread *> workers;
    int boundMs = 0;
    ForEachChannelOfOpenPorts([&](TSeriThread &owner, TChannelSlot &slot) {
        slot.FlushNow.store(true, std::memory_order_release);
        slot.Active.store(false, std::memory_order_release);
        stopped.append(&slot);
        if (!workers.contains(&owner))
            workers.append(&owner);
        boundMs = std::max(boundMs, static_cast<int>(std::min<uint64_t>(uint64_t(slot.ResponseTime) + slot.TimeOut, 60000)));
    });
    WaitUntilBetweenPolls(workers, boundMs + PollEndMarginMs);
    for (TChannelSlot *slot : stopped)
        FlushPendingLog(*slot);
}

bool TExitSequence::ClearStartupChannels()
{
    const QString confFile = KestrovaPaths::ConfFile();
    for (int port = 0; port < registry.PortList.size(); ++port) {
        for (const QString &name : registry.ChannelNames[port].list()) {
            if (name.isEmpty())
                continue;
            const std::optional<QString> channelFile = KestrovaPaths::ChannelFilePath(name);
            if (channelFile && !RemoveKeyLine(*channelFile, ChannelSeriesKey))
                return false;
        }
        if (!RemoveKeyLine(confFile, DevicesKey))
            return false;
    }
    return true;
}

void TExitSequence::StopWorkers()
{
    for (TSeriThread *thread : registry.ThreadTable) {
        if (thread)
            thread->Stop();
    }
}

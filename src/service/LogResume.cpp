/*
 * Picks up one channel's charts and logging where its stored data left off. It first adds the
 * chart bindings named in the channel file, then reads the data logs of the last folder and
 * derives the next file number and the running line number from them. The other channels have to
 * be registered before the call, because their windows are looked up by name.
 */
#include "service/LogResume.h"

#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "config/ChannelFile.h"
#include "config/KestrovaPaths.h"
#include "config/ListKey.h"
#include "config/datalog/DataLogFormat.h"
#include "config/datalog/DataLogNames.h"

#include <QStringList>

std::vector<DataLogPoints> resumeChannelLog(PortRegistry &registry, ChannelPosition position, bool graphStartup,
                                            DataLogPoints::Texts texts)
{
    PortWorker &thread = *registry.worker(position.port);
    ChannelSlot &slot = thread.channelSlot(position.slot);
    const QString name = slot.channelName;

    // Starts from the bindings the slot already has, so the ones made at registration stay and the
    // new ones go behind them.
    ChartBindingList bindings = slot.chartBindings();
    QStringList others;
    if (const std::optional<QString> channelFile = KestrovaPaths::channelFilePath(name))
        readListKey(*channelFile, ChannelSeriesKey, others);
    for (const QString &other : std::as_const(others)) {
        const std::optional<ChannelPosition> found = registry.findChannel(other);
        if (!found)
            continue;
        const ChartBinding binding{name, *found};
        // A window listed twice (or the own one) would get every point twice.
        if (!bindings.contains(binding))
            bindings << binding;
    }
    slot.setChartBindings(bindings);

    // Logging resumes in the last numbered folder (folder 1 when folder 2 is missing).
    const int folder = lastDataLogFolder(slot.directory, name);
    slot.folderNumber = folder;
    slot.folderStart = localNowDays();

    const QChar decimalPoint = systemDecimalPoint().at(0);
    std::vector<DataLogPoints> files;
    for (const QString &path : dataLogFilesOf(slot.directory, name, folder))
        files.push_back(readDataLogFile(path, decimalPoint, texts));
    // Three files give number 4, and a folder without data logs gives 1.
    slot.fileNumber = int(files.size()) + 1; // the next file after the existing ones

    int lines = 0;
    // Files holding 100, 100 and 40 points add up to 240.
    for (const DataLogPoints &file : files)
        lines += file.count();
    thread.setLineNumber(position.slot, graphStartup ? 0 : lines);
    return files;
}

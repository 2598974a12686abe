#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the data logs of one channel hold once a run has ended.
struct ChannelLogCheck {
    qint64 lines = 0;
    int files = 0;
    QStringList problems; // empty when every log is whole
};

// Reads every data log of the channel below directory, folder by folder and
// file by file, and checks that each file starts with its three header lines,
// that every data line is whole ("number;time;value" ending with CR LF), and
// that the running numbers go up by one without a gap or a repeat (starting
// again at 1 in a new folder) with times that never go back. kills: when the
// engine was killed (local days); a file's last line may then be cut short, and
// before each kill the channel must have lines up to a second before it.
ChannelLogCheck checkChannelLogs(const QString &directory, const QString &channelName,
                                 const QList<double> &kills = {});

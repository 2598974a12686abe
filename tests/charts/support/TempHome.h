#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh base folder (KESTROVA_HOME) with an empty Channels folder, for one test.
class TempHome {
public:
    TempHome();
    ~TempHome();

    // Writes a channel file with the given text (CR LF line ends) and returns its path.
    QString writeChannelFile(const QString &channelName, const QString &text) const;
    static QString readFile(const QString &path);

private:
    QTemporaryDir dir;
    QByteArray previous;
};

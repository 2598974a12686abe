#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh base folder (KESTROVA_HOME) with an empty Channels folder, for one test.
class TTempHome {
public:
    TTempHome();
    ~TTempHome();

    // Writes a channel file with the given text (CR LF line ends) and returns its path.
    QString WriteChannelFile(const QString &channelName, const QString &text) const;
    static QString ReadFile(const QString &path);

private:
    QTemporaryDir dir;
    QByteArray previous;
};

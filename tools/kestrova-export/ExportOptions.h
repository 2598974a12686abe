#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// The command line of kestrova-export.
struct ExportOptions {
    bool folders = false;
    bool summary = false;
    bool help = false;
    QString format; // empty: from the output's extension
    QSize size{1024, 640};
    QString input;
    QString output;

    // nullopt with the reason in error for a command line that makes no sense.
    static std::optional<ExportOptions> parse(const QStringList &arguments, QString &error);
    static QString usage();
};

#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

// What the worker makes of judged answers: its error counter and the texts
// for the status bar's message panel.
struct ParseRecorder {
    std::atomic<int> errorCount{0};
    QStringList messages;
};

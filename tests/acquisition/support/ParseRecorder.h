#pragma once

#include "acquisition/modbus/ParseContext.h"

#include <QString>
#include <QStringList>

#include <atomic>

// Collects what a response parser reports: its error counter and panel texts.
struct ParseRecorder {
    std::atomic<int> errorCount{0};
    QStringList messages;
    ParseContext ctx{&errorCount, [this](const QString &text) { messages << text; }};
};

#pragma once

#include "config/MessageSeam.h"

#include <QStringList>

// Installs itself for its lifetime and keeps every message shown.
class RecordingSeam : public MessageSeam {
public:
    RecordingSeam() { MessageSeam::install(this); }
    ~RecordingSeam() override { MessageSeam::install(nullptr); }

    void show(const QString &caption, const QString &text) override { messages << caption + QStringLiteral(": ") + text; }
    bool ask(const QString &, const QString &) override { return false; }

    QStringList messages;
};

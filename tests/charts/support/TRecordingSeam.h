#pragma once

#include "TMessageSeam.h"

#include <QStringList>

// Installs itself for its lifetime and keeps every message shown.
class TRecordingSeam : public TMessageSeam {
public:
    TRecordingSeam() { TMessageSeam::Install(this); }
    ~TRecordingSeam() override { TMessageSeam::Install(nullptr); }

    void Show(const QString &caption, const QString &text) override { Messages << caption + QStringLiteral(": ") + text; }
    bool Ask(const QString &, const QString &) override { return false; }

    QStringList Messages;
};

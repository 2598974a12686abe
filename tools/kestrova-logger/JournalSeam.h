#pragma once

#include "config/MessageSeam.h"

// The message boxes of the engine as journal lines: an "Error" message at the
// error level, the others as warnings. There is nobody to answer a question:
// each is written and answered No (cancelled), which changes no file.
class JournalSeam : public MessageSeam {
public:
    void show(const QString &caption, const QString &text) override;
    bool ask(const QString &caption, const QString &text) override;
};

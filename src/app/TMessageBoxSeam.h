#pragma once

#include "TMessageSeam.h"

#include <QMessageBox>

// The program's real message boxes: no owner window, kept above the other
// windows, OK for messages and Yes/No for questions. With the environment
// variable KESTROVA_NONINTERACTIVE=1 the texts go to the standard error stream
// instead (questions are answered No), so unattended runs never block.
class TMessageBoxSeam final : public TMessageSeam {
public:
    void Show(const QString &caption, const QString &text) override;
    bool Ask(const QString &caption, const QString &text) override;
    Answer AskCancellable(const QString &caption, const QString &text, bool withNo) override;

    // A message with the error icon, whatever the caption.
    void ShowError(const QString &caption, const QString &text);

    static bool NonInteractive();

private:
    static int Run(QMessageBox::Icon icon, const QString &caption, const QString &text,
                   QMessageBox::StandardButtons buttons);
};

#pragma once

#include "config/MessageSeam.h"

#include <QMessageBox>

// The program's real message boxes: no owner window, kept above the other
// windows, OK for messages and Yes/No for questions. With the environment
// variable KESTROVA_NONINTERACTIVE=1 the texts go to the standard error stream
// instead (questions are answered No), so unattended runs never block.
class MessageBoxSeam final : public MessageSeam {
public:
    void show(const QString &caption, const QString &text) override;
    bool ask(const QString &caption, const QString &text) override;
    Answer askCancellable(const QString &caption, const QString &text, bool withNo) override;
    int choose(const QString &caption, const QString &text, const QStringList &buttons) override;

    void showWithErrorIcon(const QString &caption, const QString &text) override;
    bool askWithErrorIcon(const QString &caption, const QString &text) override;
    Answer askCancellableWithErrorIcon(const QString &caption, const QString &text, bool withNo) override;

    static bool nonInteractive();

private:
    static bool askYesNo(QMessageBox::Icon icon, const QString &caption, const QString &text);
    static Answer askOrCancel(QMessageBox::Icon icon, const QString &caption, const QString &text, bool withNo);
    static int run(QMessageBox::Icon icon, const QString &caption, const QString &text,
                   QMessageBox::StandardButtons buttons);
};

#pragma once

#include <QString>
#include <QStringList>

// Every message box and question of the program goes through this seam, so
// tests can read the messages and answer the questions. The window layer
// installs the real message boxes at start-up.
class MessageSeam {
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~MessageSeam() = default;

    // A message with an OK button; caption is "Warning", "Error" or "Kestrova".
    virtual void show(const QString &caption, const QString &text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool ask(const QString &caption, const QString &text) = 0;
    // A question that can be cancelled: Yes, No and Cancel, or, when withNo is
    // false, OK (answered Yes) and Cancel. Seams without such a box ask Ask's
    // question, whose No cancels: a missing button must never choose for the operator.
    virtual Answer askCancellable(const QString &caption, const QString &text, bool withNo);
    // A question answered with one of the named buttons, the last of which cancels;
    // the index of the button chosen. Seams without such a box cancel.
    virtual int choose(const QString &caption, const QString &text, const QStringList &buttons);

    // The same message and questions with the error icon, whatever the caption: a
    // fault or a refusal told under "Warning" or "Kestrova". Seams that show no icon
    // take them as the plain ones.
    virtual void showWithErrorIcon(const QString &caption, const QString &text);
    virtual bool askWithErrorIcon(const QString &caption, const QString &text);
    virtual Answer askCancellableWithErrorIcon(const QString &caption, const QString &text, bool withNo);

    // The installed seam; without one, messages go to the standard error
    // stream and questions are answered No.
    static MessageSeam &current();
    // Installs a seam (nullptr restores the fallback). The caller keeps ownership.
    static void install(MessageSeam *seam);
};

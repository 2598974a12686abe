#pragma once

#include "config/MessageSeam.h"

#include <QList>
#include <QPair>
#include <QString>

// Installs itself for its lifetime, keeps every message and question, and
// answers questions with Answer.
class AnsweringSeam final : public MessageSeam {
public:
    AnsweringSeam() { MessageSeam::install(this); }
    ~AnsweringSeam() override { MessageSeam::install(nullptr); }

    void show(const QString &caption, const QString &text) override { messages.append({caption, text}); }
    bool ask(const QString &caption, const QString &text) override
    {
        questions.append({caption, text});
        return answer;
    }

    // The boxes with the error icon are kept as the plain ones, and counted apart.
    void showWithErrorIcon(const QString &caption, const QString &text) override
    {
        withErrorIcon.append({caption, text});
        show(caption, text);
    }
    bool askWithErrorIcon(const QString &caption, const QString &text) override
    {
        withErrorIcon.append({caption, text});
        return ask(caption, text);
    }

    int choose(const QString &caption, const QString &text, const QStringList &buttons) override
    {
        questions.append({caption, text});
        choices.append(buttons);
        return choice;
    }

    bool answer = true;
    int choice = 0;
    QList<QStringList> choices;
    QList<QPair<QString, QString>> messages;
    QList<QPair<QString, QString>> questions;
    QList<QPair<QString, QString>> withErrorIcon;
};

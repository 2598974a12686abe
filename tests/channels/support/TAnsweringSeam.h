#pragma once

#include "TMessageSeam.h"

#include <QList>
#include <QPair>
#include <QString>

// Installs itself for its lifetime, keeps every message and question, and
// answers questions with Answer.
class TAnsweringSeam final : public TMessageSeam {
public:
    TAnsweringSeam() { TMessageSeam::Install(this); }
    ~TAnsweringSeam() override { TMessageSeam::Install(nullptr); }

    void Show(const QString &caption, const QString &text) override { Messages.append({caption, text}); }
    bool Ask(const QString &caption, const QString &text) override
    {
        Questions.append({caption, text});
        return Answer;
    }

    bool Answer = true;
    QList<QPair<QString, QString>> Messages;
    QList<QPair<QString, QString>> Questions;
};

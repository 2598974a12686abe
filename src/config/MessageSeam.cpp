#include "config/MessageSeam.h"

#include <QTextStream>

namespace {

class StderrSeam final : public MessageSeam {
public:
    void show(const QString &caption, const QString &text) override
    {
        QTextStream(stderr) << caption << ": " << text << Qt::endl;
    }
    bool ask(const QString &caption, const QString &text) override
    {
        show(caption, text);
        return false;
    }
};

StderrSeam fallbackSeam;
MessageSeam *installedSeam = nullptr;

} // namespace

MessageSeam::Answer MessageSeam::askCancellable(const QString &caption, const QString &text, bool)
{
    return ask(caption, text) ? Answer::Yes : Answer::Cancel;
}

int MessageSeam::choose(const QString &caption, const QString &text, const QStringList &buttons)
{
    show(caption, text);
    return int(buttons.size()) - 1;
}

void MessageSeam::showWithErrorIcon(const QString &caption, const QString &text)
{
    show(caption, text);
}

bool MessageSeam::askWithErrorIcon(const QString &caption, const QString &text)
{
    return ask(caption, text);
}

MessageSeam::Answer MessageSeam::askCancellableWithErrorIcon(const QString &caption, const QString &text, bool withNo)
{
    return askCancellable(caption, text, withNo);
}

MessageSeam &MessageSeam::current()
{
    return installedSeam ? *installedSeam : fallbackSeam;
}

void MessageSeam::install(MessageSeam *seam)
{
    installedSeam = seam;
}

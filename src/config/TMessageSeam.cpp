#include "TMessageSeam.h"

#include <QTextStream>

namespace {

class StderrSeam final : public TMessageSeam {
public:
    void Show(const QString &caption, const QString &text) override
    {
        QTextStream(stderr) << caption << ": " << text << Qt::endl;
    }
    bool Ask(const QString &caption, const QString &text) override
    {
        Show(caption, text);
        return false;
    }
};

StderrSeam fallbackSeam;
TMessageSeam *installedSeam = nullptr;

} // namespace

TMessageSeam::Answer TMessageSeam::AskCancellable(const QString &caption, const QString &text, bool)
{
    return Ask(caption, text) ? Answer::Yes : Answer::Cancel;
}

TMessageSeam &TMessageSeam::Current()
{
    return installedSeam ? *installedSeam : fallbackSeam;
}

void TMessageSeam::Install(TMessageSeam *seam)
{
    installedSeam = seam;
}

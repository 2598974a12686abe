#include "TMessageBoxSeam.h"

#include <QTextStream>

namespace {

QMessageBox::Icon iconForCaption(const QString &caption)
{
    if (caption == QLatin1String("Error"))
        return QMessageBox::Critical;
    if (caption == QLatin1String("Warning"))
        return QMessageBox::Warning;
    return QMessageBox::Information;
}

void printMessage(const QString &caption, const QString &text)
{
    QTextStream(stderr) << caption << ": " << text << Qt::endl;
}

} // namespace

bool TMessageBoxSeam::NonInteractive()
{
    return qEnvironmentVariable("KESTROVA_NONINTERACTIVE") == QLatin1String("1");
}

int TMessageBoxSeam::Run(QMessageBox::Icon icon, const QString &caption, const QString &text,
                         QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, caption, text, buttons);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return box.exec();
}

void TMessageBoxSeam::Show(const QString &caption, const QString &text)
{
    if (NonInteractive()) {
        printMessage(caption, text);
        return;
    }
    Run(iconForCaption(caption), caption, text, QMessageBox::Ok);
}

void TMessageBoxSeam::ShowError(const QString &caption, const QString &text)
{
    if (NonInteractive()) {
        printMessage(caption, text);
        return;
    }
    Run(QMessageBox::Critical, caption, text, QMessageBox::Ok);
}

bool TMessageBoxSeam::Ask(const QString &caption, const QString &text)
{
    if (NonInteractive()) {
        printMessage(caption, text);
        return false;
    }
    return Run(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

TMessageSeam::Answer TMessageBoxSeam::AskCancellable(const QString &caption, const QString &text, bool withNo)
{
    if (NonInteractive()) {
        printMessage(caption, text);
        return Answer::Cancel;
    }
    const QMessageBox::StandardButtons buttons =
        withNo ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel : QMessageBox::Ok | QMessageBox::Cancel;
    switch (Run(QMessageBox::Question, caption, text, buttons)) {
    case QMessageBox::Yes:
    case QMessageBox::Ok:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

#include "app/MessageBoxSeam.h"

#include <QPushButton>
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

bool MessageBoxSeam::nonInteractive()
{
    return qEnvironmentVariable("KESTROVA_NONINTERACTIVE") == QLatin1String("1");
}

int MessageBoxSeam::run(QMessageBox::Icon icon, const QString &caption, const QString &text,
                         QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, caption, text, buttons);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return box.exec();
}

void MessageBoxSeam::show(const QString &caption, const QString &text)
{
    if (nonInteractive()) {
        printMessage(caption, text);
        return;
    }
    run(iconForCaption(caption), caption, text, QMessageBox::Ok);
}

void MessageBoxSeam::showWithErrorIcon(const QString &caption, const QString &text)
{
    if (nonInteractive()) {
        printMessage(caption, text);
        return;
    }
    run(QMessageBox::Critical, caption, text, QMessageBox::Ok);
}

int MessageBoxSeam::choose(const QString &caption, const QString &text, const QStringList &buttons)
{
    const int cancel = int(buttons.size()) - 1;
    if (nonInteractive()) {
        printMessage(caption, text);
        return cancel;
    }
    QMessageBox box(QMessageBox::Question, caption, text);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    QList<QAbstractButton *> added;
    for (int i = 0; i < buttons.size(); ++i)
        added.append(box.addButton(buttons.at(i), i == cancel ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
    if (cancel >= 0)
        box.setEscapeButton(added.at(cancel));
    box.exec();
    const int chosen = int(added.indexOf(box.clickedButton()));
    return chosen >= 0 ? chosen : cancel;
}

bool MessageBoxSeam::ask(const QString &caption, const QString &text)
{
    return askYesNo(QMessageBox::Question, caption, text);
}

bool MessageBoxSeam::askWithErrorIcon(const QString &caption, const QString &text)
{
    return askYesNo(QMessageBox::Critical, caption, text);
}

MessageSeam::Answer MessageBoxSeam::askCancellable(const QString &caption, const QString &text, bool withNo)
{
    return askOrCancel(QMessageBox::Question, caption, text, withNo);
}

MessageSeam::Answer MessageBoxSeam::askCancellableWithErrorIcon(const QString &caption, const QString &text,
                                                                bool withNo)
{
    return askOrCancel(QMessageBox::Critical, caption, text, withNo);
}

bool MessageBoxSeam::askYesNo(QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    if (nonInteractive()) {
        printMessage(caption, text);
        return false;
    }
    return run(icon, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

MessageSeam::Answer MessageBoxSeam::askOrCancel(QMessageBox::Icon icon, const QString &caption, const QString &text,
                                                bool withNo)
{
    if (nonInteractive()) {
        printMessage(caption, text);
        return Answer::Cancel;
    }
    const QMessageBox::StandardButtons buttons =
        withNo ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel : QMessageBox::Ok | QMessageBox::Cancel;
    switch (run(icon, caption, text, buttons)) {
    case QMessageBox::Yes:
    case QMessageBox::Ok:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

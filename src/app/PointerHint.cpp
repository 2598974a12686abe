/*
 * Turns the Enter and Leave events of the whole application into one current hint. eventFilter
 * keeps track of the innermost hovered control, hintOf finds its text and follow announces it when
 * it differs from the last one. The filter returns false on every path, so the events still reach
 * their targets.
 */
#include "app/PointerHint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

PointerHint::PointerHint(QObject *parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

QString PointerHint::hintOf(const QWidget *control)
{
    for (const QWidget *up = control; up; up = up->parentWidget()) {
        if (!up->statusTip().isEmpty())
            return up->statusTip();
        if (!up->toolTip().isEmpty())
            return up->toolTip();
        if (up->isWindow())
            break;
    }
    return QString();
}

bool PointerHint::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Enter && type != QEvent::Leave)
        return false;
    const auto *control = qobject_cast<const QWidget *>(watched);
    // A tooltip popping up under the pointer must not replace the hint of the control it belongs
    // to.
    if (!control || control->window()->windowType() == Qt::ToolTip)
        return false;
    if (type == QEvent::Enter) {
        hovered = control;
        follow(hintOf(control));
        return false;
    }
    // The leave of a window can come after the pointer entered another one.
    const QWidget *under = hovered;
    if (!under || (under != control && !control->isAncestorOf(under)))
        return false;
    // Going from a child back to its parent brings no new Enter for the parent, so the step
    // outwards is made here.
    hovered = control->isWindow() ? nullptr : control->parentWidget();
    // A control with a status tip clears it itself as the pointer leaves.
    follow(control->statusTip().isEmpty() ? hintOf(hovered) : QString());
    return false;
}

void PointerHint::follow(const QString &hint)
{
    if (hint == shownHint)
        return;
    shownHint = hint;
    emit hintChanged(hint);
}

#include "app/CommStatusBar.h"

#include "app/AppIcons.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

CommStatusBar::CommStatusBar(QWidget *parent) : QStatusBar(parent)
{
    setObjectName("commStatusBar");
    setSizeGripEnabled(false);
    setFixedHeight(24);
}

void CommStatusBar::setPanelText(int panel, const QString &text)
{
    if (panel < 0 || panel >= PanelCount || texts.at(panel) == text)
        return;
    texts.at(panel) = text;
    update(panelRect(panel));
}

QString CommStatusBar::panelText(int panel) const
{
    return (panel >= 0 && panel < PanelCount) ? texts.at(panel) : QString();
}

QColor CommStatusBar::panelTextColor(int panel) const
{
    return panel == 1 ? QColor(255, 0, 0) : palette().color(QPalette::WindowText);
}

QRect CommStatusBar::panelRect(int panel) const
{
    int left = 0;
    for (int i = 0; i < panel; ++i)
        left += PanelWidths.at(i);
    return QRect(left, 0, PanelWidths.at(panel), height());
}

void CommStatusBar::setPanelToolTip(int panel, std::function<QString()> text)
{
    if (panel >= 0 && panel < PanelCount)
        toolTips.at(panel) = std::move(text);
}

QString CommStatusBar::panelToolTip(int panel) const
{
    return (panel >= 0 && panel < PanelCount && toolTips.at(panel)) ? toolTips.at(panel)() : QString();
}

bool CommStatusBar::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QStatusBar::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    for (int panel = 0; panel < PanelCount; ++panel) {
        if (!panelRect(panel).contains(help->pos()))
            continue;
        const QString text = panelToolTip(panel);
        if (text.isEmpty())
            break;
        QToolTip::showText(help->globalPos(), text, this, panelRect(panel));
        return true;
    }
    QToolTip::hideText();
    event->ignore();
    return true;
}

void CommStatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    for (int panel = 0; panel < PanelCount; ++panel) {
        const QRect r = panelRect(panel);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(r.topRight(), r.bottomRight());
        if (panel == 2) // never written, never drawn
            continue;
        painter.drawPixmap(r.left() + 5, r.top() + 2 + (r.height() - 4 - 16) / 2, AppIcons::statusImage(panel));
        painter.setPen(panelTextColor(panel));
        const QRect textRect(r.left() + 25, r.top() + 2, r.width() - 30, r.height() - 4);
        const QString shown = fontMetrics().elidedText(texts.at(panel), Qt::ElideRight, textRect.width());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
}

#include "TCommStatusBar.h"

#include "AppIcons.h"

#include <QPainter>

TCommStatusBar::TCommStatusBar(QWidget *parent) : QStatusBar(parent)
{
    setObjectName("StatusBar1");
    setSizeGripEnabled(false);
    setFixedHeight(24);
}

void TCommStatusBar::SetPanelText(int panel, const QString &text)
{
    if (panel < 0 || panel >= PanelCount || texts.at(panel) == text)
        return;
    texts.at(panel) = text;
    update(PanelRect(panel));
}

QString TCommStatusBar::PanelText(int panel) const
{
    return (panel >= 0 && panel < PanelCount) ? texts.at(panel) : QString();
}

QColor TCommStatusBar::PanelTextColor(int panel) const
{
    return panel == 1 ? QColor(255, 0, 0) : palette().color(QPalette::WindowText);
}

QRect TCommStatusBar::PanelRect(int panel) const
{
    int left = 0;
    for (int i = 0; i < panel; ++i)
        left += PanelWidths.at(i);
    return QRect(left, 0, PanelWidths.at(panel), height());
}

void TCommStatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    for (int panel = 0; panel < PanelCount; ++panel) {
        const QRect r = PanelRect(panel);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(r.topRight(), r.bottomRight());
        if (panel == 2) // never written, never drawn
            continue;
        painter.drawPixmap(r.left() + 5, r.top() + 2 + (r.height() - 4 - 16) / 2, AppIcons::StatusImage(panel));
        painter.setPen(PanelTextColor(panel));
        const QRect textRect(r.left() + 25, r.top() + 2, r.width() - 30, r.height() - 4);
        const QString shown = fontMetrics().elidedText(texts.at(panel), Qt::ElideRight, textRect.width());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
}

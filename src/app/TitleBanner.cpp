#include "app/TitleBanner.h"

#include <QFontMetrics>

#include <algorithm>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

TitleBanner::TitleBanner(const QString &bannerText, QWidget *parent) : QWidget(parent), text(bannerText)
{
    setObjectName("titleBanner");
    setAttribute(Qt::WA_TranslucentBackground);
}

QFont TitleBanner::titleFont() const
{
    // The digital face when installed; a bold sans face looks close enough otherwise.
    QFont font("Digital Readout Thick Upright");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(96);
    font.setBold(true);
    return font;
}

QSize TitleBanner::sizeHint() const
{
    const QFontMetrics metrics(titleFont());
    return QSize(metrics.horizontalAdvance(text) + 60, metrics.height() + 24);
}

void TitleBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    QFont font = titleFont();
    // Shrink the letters on a narrow page so the whole name stays visible.
    const int available = width() - 40;
    const int needed = QFontMetrics(font).horizontalAdvance(text);
    if (needed > available && available > 0)
        font.setPixelSize(std::max(12, font.pixelSize() * available / needed));
    const QFontMetrics metrics(font);

    QPainterPath letters;
    letters.addText(0, 0, font, text);
    const QRectF bounds = letters.boundingRect();
    letters.translate(width() / 2.0 - bounds.center().x(), height() / 2.0 - bounds.center().y());
    const QRectF lettersRect = letters.boundingRect();

    const QRectF plate = lettersRect.adjusted(-24, -10, 24, 10);
    painter.setPen(QPen(QColor(255, 255, 255, 90), 2));
    painter.setBrush(QColor(255, 255, 255, 40));
    painter.drawRoundedRect(plate, 14, 14);

    QLinearGradient fill(lettersRect.topLeft(), lettersRect.bottomLeft());
    fill.setColorAt(0, QColor(255, 140, 0));
    fill.setColorAt(0.5, Qt::white);
    fill.setColorAt(1, QColor(255, 230, 0));
    painter.setPen(QPen(QColor(220, 0, 0), 2.5));
    painter.setBrush(fill);
    painter.drawPath(letters);
}

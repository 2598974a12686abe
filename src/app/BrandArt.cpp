#include "app/BrandArt.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace BrandArt {

QFont digitalFont(int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("Digital Readout Thick Upright"), QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QPixmap logo(const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    const qreal h = size.height();
    const qreal gap = h * 0.2;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(qMax(8, int(h * 0.55)));
    const QString name = QStringLiteral("Kestrova");
    const qreal textRoom = size.width() - h - gap;
    // Smaller letters rather than a cut-off name on a narrow logo.
    while (font.pixelSize() > 8 && QFontMetrics(font).horizontalAdvance(name) > textRoom)
        font.setPixelSize(font.pixelSize() - 1);
    const qreal textWidth = QFontMetrics(font).horizontalAdvance(name);
    // Plate and name sit in the middle, so a centred logo looks centred.
    p.translate(qMax(0.0, (size.width() - h - gap - textWidth) / 2), 0);

    const QRectF badge(1, 1, h - 2, h - 2);
    QLinearGradient plate(badge.topLeft(), badge.bottomLeft());
    plate.setColorAt(0, QColor(64, 128, 128));
    plate.setColorAt(1, QColor(0, 0, 160));
    p.setPen(Qt::NoPen);
    p.setBrush(plate);
    p.drawRoundedRect(badge, h * 0.18, h * 0.18);

    QPainterPath trend;
    trend.moveTo(badge.left() + badge.width() * 0.15, badge.top() + badge.height() * 0.75);
    trend.lineTo(badge.left() + badge.width() * 0.38, badge.top() + badge.height() * 0.45);
    trend.lineTo(badge.left() + badge.width() * 0.58, badge.top() + badge.height() * 0.6);
    trend.lineTo(badge.left() + badge.width() * 0.85, badge.top() + badge.height() * 0.25);
    p.setPen(QPen(QColor(255, 200, 40), qMax(1.5, h / 14), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(trend);

    p.setFont(font);
    p.setPen(QColor(0, 0, 160));
    p.drawText(QRectF(badge.right() + gap, 0, textRoom, h), Qt::AlignLeft | Qt::AlignVCenter, name);
    return pixmap;
}

} // namespace BrandArt

#include "app/AppIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QPixmap blankPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void drawFolder(QPainter &p, const QRectF &r, const QColor &fill)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top() + r.height() * 0.2);
    path.lineTo(r.left() + r.width() * 0.4, r.top() + r.height() * 0.2);
    path.lineTo(r.left() + r.width() * 0.5, r.top() + r.height() * 0.35);
    path.lineTo(r.right(), r.top() + r.height() * 0.35);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(fill.darker(160), 1));
    p.setBrush(fill);
    p.drawPath(path);
}

QPixmap rootImage()
{
    QPixmap pixmap = blankPixmap(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawFolder(p, QRectF(3.5, 0.5, 12, 11), QColor(120, 160, 200));
    drawFolder(p, QRectF(0.5, 3.5, 12, 11), QColor(240, 200, 90));
    return pixmap;
}

QPixmap groupImage()
{
    QPixmap pixmap = blankPixmap(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawFolder(p, QRectF(0.5, 1.5, 15, 13), QColor(240, 200, 90));
    return pixmap;
}

QPixmap channelImage()
{
    QPixmap pixmap = blankPixmap(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 60, 110), 1));
    p.setBrush(QColor(230, 240, 250));
    p.drawRoundedRect(QRectF(0.5, 1.5, 15, 13), 2, 2);
    p.setPen(QPen(QColor(220, 30, 30), 1.5));
    p.drawPolyline(QPolygonF({{2, 11}, {5, 7}, {8, 9}, {11, 4}, {14, 6}}));
    return pixmap;
}

QPixmap infoImage()
{
    QPixmap pixmap = blankPixmap(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 100, 200));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(7, 3.5, 2, 2));
    p.drawRect(QRectF(7, 6.5, 2, 6));
    return pixmap;
}

QPixmap messageImage()
{
    QPixmap pixmap = blankPixmap(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 20, 20), 1));
    p.setBrush(QColor(235, 50, 40));
    p.drawPolygon(QPolygonF({{8, 1}, {15, 14.5}, {1, 14.5}}));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7.2, 5, 1.6, 5));
    p.drawRect(QRectF(7.2, 11, 1.6, 1.6));
    return pixmap;
}

} // namespace

namespace AppIcons {

QIcon treeLevelIcon(int level)
{
    switch (level) {
    case 0:
        return QIcon(rootImage());
    case 1:
        return QIcon(groupImage());
    case 2:
        return QIcon(channelImage());
    default:
        return QIcon();
    }
}

QPixmap statusImage(int panel)
{
    return panel == 1 ? messageImage() : infoImage();
}

QIcon openLogFileGlyph()
{
    QPixmap pixmap = blankPixmap(24);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawFolder(p, QRectF(1.5, 4.5, 21, 16), QColor(240, 200, 90));
    p.setPen(QPen(QColor(200, 30, 30), 2));
    p.drawPolyline(QPolygonF({{5, 17}, {9, 12}, {13, 15}, {19, 9}}));
    return QIcon(pixmap);
}

QIcon channelListGlyph()
{
    QPixmap pixmap = blankPixmap(24);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 60, 90), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 3.5, 19, 17));
    for (int row = 0; row < 4; ++row) {
        const qreal y = 7 + row * 4;
        p.setPen(QPen(QColor(40, 100, 200), 2));
        p.drawLine(QPointF(5, y), QPointF(13, y));
        p.setPen(QPen(QColor(220, 30, 30), 2));
        p.drawLine(QPointF(15, y), QPointF(19, y));
    }
    return QIcon(pixmap);
}

QIcon addChannelGlyph()
{
    QPixmap pixmap = blankPixmap(24);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 90, 30), 1));
    p.setBrush(QColor(60, 180, 75));
    p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
    p.setPen(QPen(Qt::white, 3));
    p.drawLine(QPointF(12, 7), QPointF(12, 17));
    p.drawLine(QPointF(7, 12), QPointF(17, 12));
    return QIcon(pixmap);
}

QIcon applicationIcon()
{
    QPixmap pixmap = blankPixmap(32);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(64, 128, 128));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    p.setPen(QPen(QColor(255, 200, 40), 3));
    p.drawPolyline(QPolygonF({{5, 23}, {11, 14}, {17, 19}, {26, 8}}));
    return QIcon(pixmap);
}

} // namespace AppIcons

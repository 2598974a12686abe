#include "charts/perspective/TexturedQuad.h"

#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

constexpr QRgb Untouched = 0xff102030;
constexpr int TextureWidth = 64;
constexpr int TextureHeight = 48;

// Every texel tells where it lies: red and green count the column and the row.
QImage numberedTexture()
{
    QImage texture(TextureWidth, TextureHeight, QImage::Format_RGB32);
    for (int y = 0; y < TextureHeight; ++y)
        for (int x = 0; x < TextureWidth; ++x)
            texture.setPixel(x, y, qRgb(x * 4, y * 5, 200));
    return texture;
}

QPolygonF textureCorners()
{
    return QPolygonF({QPointF(0, 0), QPointF(TextureWidth, 0), QPointF(TextureWidth, TextureHeight),
                      QPointF(0, TextureHeight)});
}

// Signed distance of a point from the quad's outline, positive inside (the quad is convex).
double insideBy(const QPolygonF &quad, const QPointF &point)
{
    double area = 0;
    for (int i = 0; i < 4; ++i)
        area += quad[i].x() * quad[(i + 1) % 4].y() - quad[(i + 1) % 4].x() * quad[i].y();
    double nearest = 1e9;
    for (int i = 0; i < 4; ++i) {
        const QPointF a = quad[i];
        const QPointF b = quad[(i + 1) % 4];
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        const double cross = (b.x() - a.x()) * (point.y() - a.y()) - (b.y() - a.y()) * (point.x() - a.x());
        nearest = std::min(nearest, (area > 0 ? cross : -cross) / length);
    }
    return nearest;
}

// The whole texture drawn onto the quad, in a target of the given size that held
// `Untouched`; `toTexel` is the mapping used.
QImage drawnOnto(const QPolygonF &quad, const QImage &texture, const QSize &targetSize, QTransform &toTexel)
{
    QImage target(targetSize, QImage::Format_ARGB32_Premultiplied);
    target.fill(Untouched);
    const QSizeF side = texture.size();
    if (!QTransform::quadToQuad(quad, QPolygonF({QPointF(0, 0), QPointF(side.width(), 0),
                                                 QPointF(side.width(), side.height()), QPointF(0, side.height())}),
                                toTexel))
        return QImage();
    drawTexturedQuad(target, target.rect(), quad, toTexel, texture);
    return target;
}

} // namespace

class TestTexturedQuad : public QObject {
    Q_OBJECT

private slots:
    void mapsTexelsInsideAndNothingElse_data();
    void mapsTexelsInsideAndNothingElse();
    void longForeshortenedRowsStayExact();
    void shadingOfOneColumn_data();
    void shadingOfOneColumn();
    void edgesAreAntialiased();
    void translucentTexelsBlendOverTheTarget();
};

void TestTexturedQuad::mapsTexelsInsideAndNothingElse_data()
{
    QTest::addColumn<QPolygonF>("quad");
    QTest::addColumn<QRect>("clip");
    QTest::addColumn<int>("tolerance"); // pixels
    const QRect everything(0, 0, 200, 160);
    QTest::newRow("texel for pixel") << textureCorners().translated(10, 20) << everything << 0;
    QTest::newRow("magnified, edges along the rows and columns")
        << QPolygonF({QPointF(5, 5), QPointF(195, 5), QPointF(195, 155), QPointF(5, 155)}) << everything << 1;
    QTest::newRow("corners the other way round")
        << QPolygonF({QPointF(150, 10), QPointF(20, 10), QPointF(20, 110), QPointF(150, 110)}) << everything << 1;
    QTest::newRow("turned and foreshortened")
        << QPolygonF({QPointF(30, 12), QPointF(180, 40), QPointF(170, 120), QPointF(15, 150)}) << everything << 1;
    QTest::newRow("seen from the side")
        << QPolygonF({QPointF(60, 5), QPointF(110, 40), QPointF(110, 120), QPointF(60, 155)}) << everything << 1;
    QTest::newRow("reaching past the image")
        << QPolygonF({QPointF(-80, -40), QPointF(260, -20), QPointF(240, 210), QPointF(-60, 190)}) << everything << 1;
    QTest::newRow("clipped") << QPolygonF({QPointF(30, 12), QPointF(180, 40), QPointF(170, 120), QPointF(15, 150)})
                             << QRect(50, 30, 60, 70) << 1;
    QTest::newRow("a sliver") << QPolygonF({QPointF(20, 20), QPointF(180, 21), QPointF(180, 21.5), QPointF(20, 20.2)})
                              << everything << 1;
}

// Pixels well inside the quad show the texel the exact projective mapping puts
// there (or, foreshortened, at most a pixel away); pixels outside the quad or
// the clip keep what they held.
void TestTexturedQuad::mapsTexelsInsideAndNothingElse()
{
    QFETCH(QPolygonF, quad);
    QFETCH(QRect, clip);
    QFETCH(int, tolerance);
    QImage target(200, 160, QImage::Format_ARGB32_Premultiplied);
    target.fill(Untouched);
    QTransform toTexel;
    QVERIFY(QTransform::quadToQuad(quad, textureCorners(), toTexel));
    drawTexturedQuad(target, clip, quad, toTexel, numberedTexture());

    int inside = 0;
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            const QPointF centre(x + 0.5, y + 0.5);
            const double depth = insideBy(quad, centre);
            const QRgb pixel = target.pixel(x, y);
            const QString where = QString("pixel %1,%2").arg(x).arg(y);
            if (depth <= -1 || !clip.contains(x, y)) {
                QVERIFY2(pixel == Untouched, qPrintable(where + " changed"));
                continue;
            }
            if (depth < 1)
                continue; // an edge pixel, partly covered
            ++inside;
            QVERIFY2(qBlue(pixel) == 200, qPrintable(where + " shows no texel"));
            // The texel of a point at most `tolerance` pixels from the pixel's centre.
            int lowestX = TextureWidth, highestX = -1, lowestY = TextureHeight, highestY = -1;
            for (int dy = -tolerance; dy <= tolerance; ++dy) {
                for (int dx = -tolerance; dx <= tolerance; ++dx) {
                    const QPointF texel = toTexel.map(centre + QPointF(dx, dy));
                    const int tx = std::clamp(int(std::floor(texel.x())), 0, TextureWidth - 1);
                    const int ty = std::clamp(int(std::floor(texel.y())), 0, TextureHeight - 1);
                    lowestX = std::min(lowestX, tx);
                    highestX = std::max(highestX, tx);
                    lowestY = std::min(lowestY, ty);
                    highestY = std::max(highestY, ty);
                }
            }
            const int shownX = qRed(pixel) / 4;
            const int shownY = qGreen(pixel) / 5;
            QVERIFY2(shownX >= lowestX && shownX <= highestX && shownY >= lowestY && shownY <= highestY,
                     qPrintable(where + QString(" shows texel %1,%2, not one of %3-%4,%5-%6")
                                            .arg(shownX)
                                            .arg(shownY)
                                            .arg(lowestX)
                                            .arg(highestX)
                                            .arg(lowestY)
                                            .arg(highestY)));
        }
    }
    if (QByteArray(QTest::currentDataTag()) != "a sliver")
        QVERIFY(inside > 100);
}

// Rows much longer than the stretches walked straight between exact texel
// positions, strongly foreshortened: every whole pixel still shows the texel of
// a point at most a pixel from its centre.
void TestTexturedQuad::longForeshortenedRowsStayExact()
{
    constexpr int Columns = 2048;
    QImage texture(Columns, 4, QImage::Format_RGB32);
    for (int y = 0; y < texture.height(); ++y)
        for (int x = 0; x < Columns; ++x)
            texture.setPixel(x, y, qRgb(x & 0xff, x >> 8, 200));
    // Seen from the side: the near edge 100 pixels high, the far one 14.
    const QPolygonF quad({QPointF(0, 0), QPointF(1600, 43), QPointF(1600, 57), QPointF(0, 100)});
    QTransform toTexel;
    const QImage target = drawnOnto(quad, texture, QSize(1600, 100), toTexel);
    QVERIFY(!target.isNull());

    int checked = 0;
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            const QPointF centre(x + 0.5, y + 0.5);
            if (insideBy(quad, centre) < 1)
                continue;
            const QRgb pixel = target.pixel(x, y);
            const int shown = qRed(pixel) + 256 * qGreen(pixel);
            const int lowest = std::clamp(int(std::floor(toTexel.map(centre - QPointF(1, 0)).x())), 0, Columns - 1);
            const int highest = std::clamp(int(std::floor(toTexel.map(centre + QPointF(1, 0)).x())), 0, Columns - 1);
            QVERIFY2(qBlue(pixel) == 200 && shown >= lowest && shown <= highest,
                     qPrintable(QString("pixel %1,%2 shows column %3, not one of %4-%5")
                                    .arg(x)
                                    .arg(y)
                                    .arg(shown)
                                    .arg(lowest)
                                    .arg(highest)));
            ++checked;
        }
    }
    QVERIFY(checked > 50000);
}

void TestTexturedQuad::shadingOfOneColumn_data()
{
    QTest::addColumn<QPolygonF>("quad");
    // Its rows across the screen's rows (a floor), along them (a side wall), slanted.
    QTest::newRow("floor") << QPolygonF({QPointF(20, 140), QPointF(380, 150), QPointF(300, 30), QPointF(90, 25)});
    QTest::newRow("side wall") << QPolygonF({QPointF(10, 10), QPointF(10, 190), QPointF(390, 120), QPointF(390, 70)});
    QTest::newRow("slanted") << QPolygonF({QPointF(40, 20), QPointF(10, 170), QPointF(350, 190), QPointF(380, 40)});
}

// A one-column texture (a shading) shows, at every whole pixel, the row of a
// point at most a pixel from the pixel's centre, however its rows run.
void TestTexturedQuad::shadingOfOneColumn()
{
    QFETCH(QPolygonF, quad);
    constexpr int Rows = 256;
    QImage shading(1, Rows, QImage::Format_RGB32);
    for (int row = 0; row < Rows; ++row)
        shading.setPixel(0, row, qRgb(row, 255 - row, 7));
    QTransform toTexel;
    const QImage target = drawnOnto(quad, shading, QSize(400, 200), toTexel);
    QVERIFY(!target.isNull());

    int checked = 0;
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            const QPointF centre(x + 0.5, y + 0.5);
            if (insideBy(quad, centre) < 1)
                continue;
            int lowest = Rows, highest = -1;
            for (const QPointF &offset : {QPointF(0, 0), QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)}) {
                const int row = std::clamp(int(std::floor(toTexel.map(centre + offset).y())), 0, Rows - 1);
                lowest = std::min(lowest, row);
                highest = std::max(highest, row);
            }
            const QRgb pixel = target.pixel(x, y);
            QVERIFY2(qBlue(pixel) == 7 && qRed(pixel) + qGreen(pixel) == 255 && qRed(pixel) >= lowest &&
                         qRed(pixel) <= highest,
                     qPrintable(QString("pixel %1,%2 shows row %3, not one of %4-%5")
                                    .arg(x)
                                    .arg(y)
                                    .arg(qRed(pixel))
                                    .arg(lowest)
                                    .arg(highest)));
            ++checked;
        }
    }
    QVERIFY(checked > 10000);
}

// A pixel the edge halves takes half the texel; those beside it all or nothing.
void TestTexturedQuad::edgesAreAntialiased()
{
    QImage target(80, 60, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::black);
    QImage white(8, 8, QImage::Format_RGB32);
    white.fill(Qt::white);
    const QPolygonF quad({QPointF(20.5, 10), QPointF(60.5, 10), QPointF(60.5, 50), QPointF(20.5, 50)});
    QTransform toTexel;
    QVERIFY(QTransform::quadToQuad(quad, QPolygonF({QPointF(0, 0), QPointF(8, 0), QPointF(8, 8), QPointF(0, 8)}),
                                   toTexel));
    drawTexturedQuad(target, target.rect(), quad, toTexel, white);
    QCOMPARE(qRed(target.pixel(19, 30)), 0);
    QVERIFY2(std::abs(qRed(target.pixel(20, 30)) - 128) <= 8, qPrintable(QString::number(qRed(target.pixel(20, 30)))));
    QCOMPARE(qRed(target.pixel(21, 30)), 255);
    QCOMPARE(qAlpha(target.pixel(20, 30)), 255);
}

void TestTexturedQuad::translucentTexelsBlendOverTheTarget()
{
    QImage target(40, 40, QImage::Format_ARGB32_Premultiplied);
    target.fill(QColor(0, 0, 255));
    QImage halfRed(4, 4, QImage::Format_ARGB32_Premultiplied);
    halfRed.fill(QColor(255, 0, 0, 128));
    const QPolygonF quad({QPointF(0, 0), QPointF(40, 0), QPointF(40, 40), QPointF(0, 40)});
    QTransform toTexel;
    QVERIFY(QTransform::quadToQuad(quad, QPolygonF({QPointF(0, 0), QPointF(4, 0), QPointF(4, 4), QPointF(0, 4)}),
                                   toTexel));
    drawTexturedQuad(target, target.rect(), quad, toTexel, halfRed);
    const QColor middle = target.pixelColor(20, 20);
    QVERIFY2(std::abs(middle.red() - 128) <= 3 && std::abs(middle.blue() - 127) <= 3 && middle.alpha() == 255,
             qPrintable(middle.name(QColor::HexArgb)));
}

QTEST_APPLESS_MAIN(TestTexturedQuad)
#include "tst_texturedquad.moc"

#include "charts/export/ChartExport.h"
#include "charts/export/ChartRender.h"
#include "charts/files/WholeFile.h"
#include "tests/charts/support/PictureChecks.h"
#include "tests/charts/support/SampleChart.h"

#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <QtEndian>

namespace {

const QSize Size(800, 500);

QString exportTo(SampleChart &chart, ExportFormat format, const QTemporaryDir &dir, QSize size = Size)
{
    const QString path = dir.filePath(QStringLiteral("chart.") + ChartExport::info(format).extensions.first());
    QString error;
    if (!ChartExport::exportChart(chart.view, format, path, size, error)) {
        qWarning("%s", qPrintable(error));
        return QString();
    }
    return path;
}

// Decodes a 24-bit PCX as the format defines it, failing on anything the format does not allow.
QImage decodePcx(const QByteArray &file, QString &problem)
{
    const auto u16 = [&](int at) { return int(qFromLittleEndian<quint16>(file.constData() + at)); };
    if (file.size() < 128 || quint8(file[0]) != 0x0A || file[1] != 5 || file[2] != 1 || file[3] != 8 || file[65] != 3) {
        problem = QStringLiteral("header is not ZSoft version 5, RLE, 8 bits, 3 planes");
        return QImage();
    }
    const int width = u16(8) - u16(4) + 1;
    const int height = u16(10) - u16(6) + 1;
    const int bytesPerLine = u16(66);
    if (bytesPerLine < width || bytesPerLine % 2 != 0) {
        problem = QStringLiteral("bytes per line %1 for width %2").arg(bytesPerLine).arg(width);
        return QImage();
    }
    QImage image(width, height, QImage::Format_RGB32);
    qsizetype at = 128;
    std::vector<uchar> line(size_t(3 * bytesPerLine));
    for (int y = 0; y < height; ++y) {
        // Runs never cross the end of a scan line's plane.
        for (int plane = 0; plane < 3; ++plane) {
            int filled = 0;
            while (filled < bytesPerLine) {
                if (at >= file.size()) {
                    problem = QStringLiteral("data ends in line %1").arg(y);
                    return QImage();
                }
                const uchar byte = uchar(file[at++]);
                int count = 1;
                uchar value = byte;
                if ((byte & 0xC0) == 0xC0) {
                    count = byte & 0x3F;
                    if (count == 0 || at >= file.size()) {
                        problem = QStringLiteral("bad run in line %1").arg(y);
                        return QImage();
                    }
                    value = uchar(file[at++]);
                }
                if (filled + count > bytesPerLine) {
                    problem = QStringLiteral("run crosses the end of line %1").arg(y);
                    return QImage();
                }
                std::fill_n(line.begin() + plane * bytesPerLine + filled, count, value);
                filled += count;
            }
        }
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(line[size_t(x)], line[size_t(bytesPerLine + x)], line[size_t(2 * bytesPerLine + x)]));
    }
    if (at != file.size()) {
        problem = QStringLiteral("%1 bytes after the last line").arg(file.size() - at);
        return QImage();
    }
    return image;
}

struct XmlShapes {
    QString error;
    int images = 0;
    // Shapes stroked in each colour (lower-case #rrggbb), and their largest number of coordinates.
    QHash<QString, int> stroked;
    QHash<QString, int> longest;
};

XmlShapes readXmlShapes(const QByteArray &xml)
{
    XmlShapes shapes;
    QXmlStreamReader reader(xml);
    // SVG elements take fill and stroke from their groups.
    struct Paint {
        QString fill;
        QString stroke;
    };
    QList<Paint> inherited{Paint{}};
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement)
            inherited.removeLast();
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        Paint paint = inherited.last();
        if (attributes.hasAttribute(QStringLiteral("fill")))
            paint.fill = attributes.value(QStringLiteral("fill")).toString();
        if (attributes.hasAttribute(QStringLiteral("stroke")))
            paint.stroke = attributes.value(QStringLiteral("stroke")).toString();
        inherited.append(paint);
        const QString name = reader.name().toString();
        if (name == QLatin1String("image"))
            ++shapes.images;
        QString colour;
        QString data;
        if (name == QLatin1String("path") || name == QLatin1String("polyline")) {
            if (paint.fill != QLatin1String("none"))
                continue;
            colour = paint.stroke;
            data = attributes.value(name == QLatin1String("path") ? QStringLiteral("d") : QStringLiteral("points")).toString();
        } else if (name == QLatin1String("shape") && attributes.value(QStringLiteral("stroked")) == QLatin1String("t")) {
            colour = attributes.value(QStringLiteral("strokecolor")).toString();
            data = attributes.value(QStringLiteral("path")).toString();
        } else {
            continue;
        }
        colour = colour.toLower();
        ++shapes.stroked[colour];
        shapes.longest[colour] = std::max(shapes.longest.value(colour), int(data.count(QLatin1Char(','))));
    }
    if (reader.hasError())
        shapes.error = reader.errorString();
    return shapes;
}

} // namespace

class TestChartExport : public QObject {
    Q_OBJECT
private slots:
    void formatsInOrder();
    void formatFromName_data();
    void formatFromName();
    void qtReadableImages_data();
    void qtReadableImages();
    void pcxFollowsTheFormat();
    void pdfIsVectorAndShowsTheCurves();
    void epsRendersInGhostscript();
    void xmlVectorsHoldAPathPerSeries_data();
    void xmlVectorsHoldAPathPerSeries();
    void pictureFollowsTheZoom();
    void threeDExportIsThePictureOnScreen_data();
    void threeDExportIsThePictureOnScreen();
    void failedExportKeepsTheFile();
    void longCurveExports_data();
    void longCurveExports();
};

void TestChartExport::formatsInOrder()
{
    QStringList names;
    for (const ExportFormatInfo &info : ChartExport::formats())
        names << info.name;
    QCOMPARE(names, QStringList({"JPEG", "PNG", "GIF", "PCX", "VML", "PDF", "EPS", "SVG", "Text", "CSV", "XML",
                                 "Chart file"}));
}

void TestChartExport::formatFromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::newRow("jpg") << "jpg" << int(ExportFormat::Jpeg);
    QTest::newRow("JPEG") << "JPEG" << int(ExportFormat::Jpeg);
    QTest::newRow("htm") << "htm" << int(ExportFormat::Vml);
    QTest::newRow("vml") << "vml" << int(ExportFormat::Vml);
    QTest::newRow("tee") << "tee" << int(ExportFormat::ChartFile);
    QTest::newRow("txt") << "txt" << int(ExportFormat::Text);
    QTest::newRow("Csv") << "Csv" << int(ExportFormat::Csv);
    QTest::newRow("bmp") << "bmp" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestChartExport::formatFromName()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    const std::optional<ExportFormat> found = ChartExport::formatFromName(name);
    QCOMPARE(found ? int(*found) : -1, format);
}

void TestChartExport::qtReadableImages_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("readerFormat");
    QTest::addColumn<bool>("lossy");
    QTest::newRow("PNG") << int(ExportFormat::Png) << QByteArray("png") << false;
    QTest::newRow("GIF") << int(ExportFormat::Gif) << QByteArray("gif") << false;
    QTest::newRow("JPEG") << int(ExportFormat::Jpeg) << QByteArray("jpeg") << true;
}

void TestChartExport::qtReadableImages()
{
    QFETCH(int, format);
    QFETCH(QByteArray, readerFormat);
    QFETCH(bool, lossy);
    QTemporaryDir dir;
    SampleChart chart;
    const QString path = exportTo(chart, ExportFormat(format), dir);
    QVERIFY(!path.isEmpty());
    QImageReader reader(path);
    QCOMPARE(reader.format(), readerFormat);
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), Size);
    // JPEG blurs the colour of thin lines: there the curve's colour need only stand out.
    const int red = lossy ? PictureChecks::countDominant(image, SampleChart::Red)
                          : PictureChecks::countNear(image, SampleChart::Red, 0);
    const int green = lossy ? PictureChecks::countDominant(image, SampleChart::Green)
                            : PictureChecks::countNear(image, SampleChart::Green, 0);
    QVERIFY2(red > 600 && green > 400, qPrintable(QStringLiteral("red %1, green %2").arg(red).arg(green)));
}

void TestChartExport::pcxFollowsTheFormat()
{
    QTemporaryDir dir;
    SampleChart chart;
    // An odd width needs a padding byte per plane and line.
    const QSize odd(801, 500);
    const QString path = exportTo(chart, ExportFormat::Pcx, dir, odd);
    QByteArray bytes;
    QString error;
    QVERIFY(WholeFile::read(path, bytes, error));
    QString problem;
    const QImage decoded = decodePcx(bytes, problem);
    QVERIFY2(!decoded.isNull(), qPrintable(problem));
    QCOMPARE(decoded.size(), odd);
    QVERIFY(bytes.size() < 801 * 500); // the runs of background compress
    // Lossless: the very pixels of the rendering.
    QCOMPARE(decoded, ChartRender::image(chart.view, odd).convertToFormat(QImage::Format_RGB32));
    QVERIFY(PictureChecks::countNear(decoded, SampleChart::Red, 0) > 600);
}

void TestChartExport::pdfIsVectorAndShowsTheCurves()
{
    QVERIFY2(PictureChecks::available(QStringLiteral("pdftoppm")), "poppler-utils missing (scripts/bootstrap)");
    QTemporaryDir dir;
    SampleChart chart;
    const QString path = exportTo(chart, ExportFormat::Pdf, dir);
    QString error;
    const QImage page = PictureChecks::renderPdf(path, 96, error);
    QVERIFY2(!page.isNull(), qPrintable(error));
    QVERIFY2(qAbs(page.width() - Size.width()) <= 2 && qAbs(page.height() - Size.height()) <= 2,
             qPrintable(QStringLiteral("%1 x %2").arg(page.width()).arg(page.height())));
    QVERIFY(PictureChecks::countNear(page, SampleChart::Red, 40) > 600);
    QVERIFY(PictureChecks::countNear(page, SampleChart::Green, 40) > 400);

    // Vector paths, not an embedded picture of the chart.
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    QVERIFY(images.waitForFinished(30000));
    const QList<QByteArray> lines = images.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(lines.size(), 2); // the two header lines of an empty list
}

void TestChartExport::epsRendersInGhostscript()
{
    QVERIFY2(PictureChecks::available(QStringLiteral("gs")), "ghostscript missing (scripts/bootstrap)");
    QTemporaryDir dir;
    SampleChart chart;
    const QString path = exportTo(chart, ExportFormat::Eps, dir);
    QByteArray eps;
    QString error;
    QVERIFY(WholeFile::read(path, eps, error));
    QVERIFY(eps.startsWith("%!PS-Adobe-3.0 EPSF-3.0\n"));
    QVERIFY(eps.contains("\n%%BoundingBox: 0 0 800 500\n"));
    QVERIFY(!eps.contains(" image"));
    const QImage page = PictureChecks::renderEps(path, 72, error);
    QVERIFY2(!page.isNull(), qPrintable(error));
    QCOMPARE(page.size(), Size);
    QVERIFY(PictureChecks::countNear(page, SampleChart::Red, 40) > 600);
    QVERIFY(PictureChecks::countNear(page, SampleChart::Green, 40) > 400);
    // The black background fills the box.
    QVERIFY(PictureChecks::countNear(page, Qt::black, 10) > Size.width() * Size.height() / 2);
}

void TestChartExport::xmlVectorsHoldAPathPerSeries_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("SVG") << int(ExportFormat::Svg);
    QTest::newRow("VML") << int(ExportFormat::Vml);
}

void TestChartExport::xmlVectorsHoldAPathPerSeries()
{
    QFETCH(int, format);
    QTemporaryDir dir;
    SampleChart chart;
    const QString path = exportTo(chart, ExportFormat(format), dir);
    QByteArray xml;
    QString error;
    QVERIFY(WholeFile::read(path, xml, error));
    const XmlShapes shapes = readXmlShapes(xml);
    QVERIFY2(shapes.error.isEmpty(), qPrintable(shapes.error));
    QCOMPARE(shapes.images, 0);
    // Each curve is drawn as a path of many points in its own colour.
    for (const char *colour : {"#ff0000", "#00ff00"}) {
        QVERIFY2(shapes.stroked.value(QLatin1String(colour)) >= 1, colour);
        QVERIFY2(shapes.longest.value(QLatin1String(colour)) >= 100, colour);
    }
}

void TestChartExport::pictureFollowsTheZoom()
{
    SampleChart chart;
    const QImage whole = ChartRender::image(chart.view, Size);
    // Only the first tenth of the time: the ramp stays low, so far less green is drawn.
    chart.view.setBottomAxisWindow(SampleChart::Start, SampleChart::Start + 50 / 86400.0);
    chart.view.setLeftAxisWindow(0, 100);
    const QImage zoomed = ChartRender::image(chart.view, Size);
    QVERIFY(zoomed != whole);
    QVERIFY(PictureChecks::countNear(zoomed, SampleChart::Red, 0) > 400);
}

void TestChartExport::threeDExportIsThePictureOnScreen_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("PNG") << int(ExportFormat::Png);
    QTest::newRow("PDF") << int(ExportFormat::Pdf);
}

// A chart in 3D leaves as it is seen: the file is the screen's picture, not the flat chart.
void TestChartExport::threeDExportIsThePictureOnScreen()
{
    QFETCH(int, format);
    QTemporaryDir dir;
    SampleChart chart;
    chart.view.resize(Size);
    chart.view.set3D(true);
    chart.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart.view));
    QTRY_VERIFY(chart.view.replotCount() > 0);
    const QImage screen = chart.view.grab().toImage().convertToFormat(QImage::Format_RGB32);

    const QString path = exportTo(chart, ExportFormat(format), dir, screen.size());
    QImage file;
    if (ExportFormat(format) == ExportFormat::Pdf) {
        QVERIFY2(PictureChecks::available(QStringLiteral("pdftoppm")), "poppler-utils missing (scripts/bootstrap)");
        QString error;
        file = PictureChecks::renderPdf(path, 96, error).scaled(screen.size());
        QVERIFY2(!file.isNull(), qPrintable(error));
    } else {
        file = QImage(path);
    }
    file = file.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(file.size(), screen.size());
    // The left wall of the box, where the flat chart has its black margin.
    const QRect wall(62, 200, 10, 100);
    const QImage screenWall = screen.copy(wall);
    QVERIFY(PictureChecks::countNear(screenWall, QColor(Qt::black), 30) < wall.width() * wall.height() / 10);
    QVERIFY(PictureChecks::countNear(file.copy(wall), QColor(Qt::black), 30) < wall.width() * wall.height() / 10);
    int differing = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const QColor a = screen.pixelColor(x, y);
            const QColor b = file.pixelColor(x, y);
            if (qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) > 60)
                ++differing;
        }
    // A PDF keeps the picture compressed: its thin lines differ a little.
    const int share = ExportFormat(format) == ExportFormat::Pdf ? 12 : 50;
    QVERIFY2(differing < screen.width() * screen.height() / share, qPrintable(QString::number(differing)));
    QVERIFY(PictureChecks::countDominant(file, SampleChart::Red) > 300);
}

void TestChartExport::failedExportKeepsTheFile()
{
    QTemporaryDir dir;
    SampleChart chart;
    const QString path = dir.filePath(QStringLiteral("chart.png"));
    QString error;
    QVERIFY(WholeFile::write(path, "old", error));
    QVERIFY(!ChartExport::exportChart(chart.view, ExportFormat::Png, path, QSize(0, 500), error));
    QVERIFY2(error.contains(QStringLiteral("picture size")), qPrintable(error));
    QByteArray kept;
    QVERIFY(WholeFile::read(path, kept, error));
    QCOMPARE(kept, QByteArray("old"));
    QVERIFY(!ChartExport::exportChart(chart.view, ExportFormat::Png, dir.filePath(QStringLiteral("no/such/chart.png")),
                                      Size, error));
    QVERIFY(!error.isEmpty());
}

void TestChartExport::longCurveExports_data()
{
    QTest::addColumn<int>("format");
    for (const ExportFormatInfo &info : ChartExport::formats())
        QTest::newRow(qPrintable(info.name)) << int(info.format);
}

void TestChartExport::longCurveExports()
{
    QFETCH(int, format);
    QTemporaryDir dir;
    SampleChart chart(90000);
    const QString path = exportTo(chart, ExportFormat(format), dir);
    QVERIFY(!path.isEmpty());
    QVERIFY(QFileInfo(path).size() > 1000);
}

QTEST_MAIN(TestChartExport)
#include "tst_chartexport.moc"

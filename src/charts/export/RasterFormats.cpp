#include "charts/export/RasterFormats.h"

#include <QHash>

#include <gif_lib.h>

#include <algorithm>
#include <vector>

namespace {

void appendU16(QByteArray &bytes, int value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

// One plane of one scan line: a run of up to 63 equal bytes is 0xC0 | count
// followed by the byte; a single byte below 0xC0 stands for itself.
void appendRunLength(QByteArray &out, const std::vector<uchar> &line)
{
    constexpr int MaxRun = 63;
    size_t i = 0;
    while (i < line.size()) {
        const uchar value = line[i];
        int run = 1;
        while (i + size_t(run) < line.size() && line[i + size_t(run)] == value && run < MaxRun)
            ++run;
        if (run > 1 || value >= 0xC0)
            out.append(char(0xC0 | run));
        out.append(char(value));
        i += size_t(run);
    }
}

int gifWrite(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

int squaredDistance(QRgb a, QRgb b)
{
    const int r = qRed(a) - qRed(b);
    const int g = qGreen(a) - qGreen(b);
    const int bl = qBlue(a) - qBlue(b);
    return r * r + g * g + bl * bl;
}

std::vector<QRgb> choosePalette(const QImage &image)
{
    QHash<QRgb, qint64> counts;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ++counts[line[x] | 0xFF000000];
    }
    std::vector<std::pair<qint64, QRgb>> byCount;
    byCount.reserve(size_t(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        byCount.emplace_back(it.value(), it.key());
    std::sort(byCount.begin(), byCount.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<QRgb> palette;
    for (size_t i = 0; i < byCount.size() && i < 256; ++i)
        palette.push_back(byCount[i].second);
    return palette;
}

} // namespace

namespace RasterFormats {

QByteArray toPcx(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    const int bytesPerLine = width + (width & 1); // even, as the format asks
    QByteArray out;
    out.reserve(128 + width * height);
    out.append(char(0x0A)); // ZSoft
    out.append(char(5));    // version 3.0 and later
    out.append(char(1));    // run-length encoding
    out.append(char(8));    // bits per pixel and plane
    appendU16(out, 0);
    appendU16(out, 0);
    appendU16(out, width - 1);
    appendU16(out, height - 1);
    appendU16(out, 96);
    appendU16(out, 96);
    out.append(QByteArray(48, '\0')); // EGA palette, unused with 24 bits
    out.append(char(0));              // reserved
    out.append(char(3));              // planes
    appendU16(out, bytesPerLine);
    appendU16(out, 1); // colour
    appendU16(out, width);
    appendU16(out, height);
    out.append(QByteArray(54, '\0'));

    std::vector<uchar> plane(size_t(bytesPerLine), 0);
    for (int y = 0; y < height; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int channel = 0; channel < 3; ++channel) {
            for (int x = 0; x < width; ++x)
                plane[size_t(x)] = uchar(channel == 0 ? qRed(line[x]) : channel == 1 ? qGreen(line[x]) : qBlue(line[x]));
            appendRunLength(out, plane);
        }
    }
    return out;
}

bool toGif(const QImage &source, QByteArray &gif, QString &error)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const std::vector<QRgb> palette = choosePalette(image);
    int mapSize = 2;
    while (mapSize < int(palette.size()))
        mapSize *= 2;
    std::vector<GifColorType> colours(size_t(mapSize), GifColorType{0, 0, 0});
    for (size_t i = 0; i < palette.size(); ++i)
        colours[i] = GifColorType{GifByteType(qRed(palette[i])), GifByteType(qGreen(palette[i])),
                                  GifByteType(qBlue(palette[i]))};

    QHash<QRgb, GifPixelType> indexOf;
    for (size_t i = 0; i < palette.size(); ++i)
        indexOf.insert(palette[i], GifPixelType(i));
    const auto nearest = [&](QRgb colour) {
        const auto found = indexOf.constFind(colour);
        if (found != indexOf.cend())
            return found.value();
        size_t best = 0;
        for (size_t i = 1; i < palette.size(); ++i)
            if (squaredDistance(palette[i], colour) < squaredDistance(palette[best], colour))
                best = i;
        indexOf.insert(colour, GifPixelType(best));
        return GifPixelType(best);
    };

    QByteArray bytes;
    int code = 0;
    GifFileType *file = EGifOpen(&bytes, gifWrite, &code);
    if (!file) {
        error = QStringLiteral("GIF: %1").arg(QString::fromLatin1(GifErrorString(code)));
        return false;
    }
    ColorMapObject *map = GifMakeMapObject(mapSize, colours.data());
    bool ok = map && EGifPutScreenDesc(file, image.width(), image.height(), 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(file, 0, 0, image.width(), image.height(), false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(size_t(image.width()));
    for (int y = 0; ok && y < image.height(); ++y) {
        const QRgb *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[size_t(x)] = nearest(pixels[x] | 0xFF000000);
        ok = EGifPutLine(file, line.data(), image.width()) == GIF_OK;
    }
    if (!ok)
        code = file->Error;
    int closeCode = 0;
    if (EGifCloseFile(file, &closeCode) != GIF_OK && ok) {
        ok = false;
        code = closeCode;
    }
    GifFreeMapObject(map);
    if (!ok) {
        error = QStringLiteral("GIF: %1").arg(QString::fromLatin1(GifErrorString(code)));
        return false;
    }
    gif = bytes;
    return true;
}

} // namespace RasterFormats

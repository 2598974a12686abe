/*
 * Carries a chart's four axis limits to and from a value file, as text in the locale's notation.
 * Keys ties both directions together: read() and write() pair key i with value i, so its order
 * must match the members of ZoomWindow. Failures are shown through MessageSeam before the caller
 * gets nullopt or false.
 */
#include "charts/model/ZoomWindow.h"

#include "config/MessageSeam.h"
#include "config/ValueFile.h"

#include <QFileInfo>
#include <QLocale>

#include <array>
#include <cmath>

namespace {

const QString Error = QStringLiteral("Error");
const std::array<QString, 4> Keys = {QStringLiteral("LeftMin"), QStringLiteral("LeftMax"),
                                      QStringLiteral("BottomMin"), QStringLiteral("BottomMax")};

QLocale numberLocale()
{
    QLocale locale;
    // In an English locale 1234.5 is written without a comma, and "1,234.5" is refused when read.
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

void reportMissingFile(const QString &path)
{
    MessageSeam::current().show(Error, QStringLiteral("Cannot open file \"%1\".").arg(path));
}

} // namespace

QString ZoomWindow::floatText(double value)
{
    // A day number such as 45000 uses five of the 15 digits; the ten decimals left resolve about
    // 0.01 ms.
    return numberLocale().toString(value, 'g', 15);
}

std::optional<double> ZoomWindow::floatFromText(const QString &text)
{
    bool ok = false;
    const double value = numberLocale().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<ZoomWindow> ZoomWindow::read(const QString &path, EmptyKey emptyKey)
{
    ValueFile file;
    if (!file.load(path)) {
        reportMissingFile(path);
        return std::nullopt;
    }
    std::array<double, 4> values{};
    for (size_t i = 0; i < Keys.size(); ++i) {
        const QString text = file.value(Keys[i]);
        // Skipping leaves the 0 that values was initialised with; under IsAnError the empty text
        // goes on to floatFromText, which refuses it.
        if (text.trimmed().isEmpty() && emptyKey == EmptyKey::CountsAsZero)
            continue;
        const std::optional<double> value = floatFromText(text);
        if (!value) {
            MessageSeam::current().show(Error, QStringLiteral("'%1' is not a valid floating point value").arg(text));
            return std::nullopt;
        }
        values[i] = *value;
    }
    return ZoomWindow{values[0], values[1], values[2], values[3]};
}

bool ZoomWindow::write(const QString &path) const
{
    ValueFile file;
    // Tested before any value is set, so a missing file is not created here.
    if (!QFileInfo(path).isFile() || !file.load(path)) {
        reportMissingFile(path);
        return false;
    }
    const std::array<double, 4> values = {leftMin, leftMax, bottomMin, bottomMax};
    for (size_t i = 0; i < Keys.size(); ++i)
        file.setValue(Keys[i], floatText(values[i]));
    if (!file.save(path)) {
        MessageSeam::current().show(Error, QStringLiteral("Cannot write file \"%1\".").arg(path));
        return false;
    }
    return true;
}

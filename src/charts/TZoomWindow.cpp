#include "TZoomWindow.h"

#include "TMessageSeam.h"
#include "TValueFile.h"

#include <QFileInfo>
#include <QLocale>

#include <array>
#include <cmath>

namespace {

const QString kError = QStringLiteral("Error");
const std::array<QString, 4> kKeys = {QStringLiteral("LeftMin"), QStringLiteral("LeftMax"),
                                      QStringLiteral("BottomMin"), QStringLiteral("BottomMax")};

QLocale NumberLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

void ReportMissingFile(const QString &path)
{
    TMessageSeam::Current().Show(kError, QStringLiteral("Cannot open file \"%1\".").arg(path));
}

} // namespace

QString TZoomWindow::FloatText(double value)
{
    return NumberLocale().toString(value, 'g', 15);
}

std::optional<double> TZoomWindow::FloatFromText(const QString &text)
{
    bool ok = false;
    const double value = NumberLocale().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<TZoomWindow> TZoomWindow::Read(const QString &path, EmptyKey emptyKey)
{
    TValueFile file;
    if (!file.Load(path)) {
        ReportMissingFile(path);
        return std::nullopt;
    }
    std::array<double, 4> values{};
    for (size_t i = 0; i < kKeys.size(); ++i) {
        const QString text = file.Value(kKeys[i]);
        if (text.trimmed().isEmpty() && emptyKey == EmptyKey::CountsAsZero)
            continue;
        const std::optional<double> value = FloatFromText(text);
        if (!value) {
            TMessageSeam::Current().Show(kError, QStringLiteral("'%1' is not a valid floating point value").arg(text));
            return std::nullopt;
        }
        values[i] = *value;
    }
    return TZoomWindow{values[0], values[1], values[2], values[3]};
}

bool TZoomWindow::Write(const QString &path) const
{
    TValueFile file;
    if (!QFileInfo(path).isFile() || !file.Load(path)) {
        ReportMissingFile(path);
        return false;
    }
    const std::array<double, 4> values = {LeftMin, LeftMax, BottomMin, BottomMax};
    for (size_t i = 0; i < kKeys.size(); ++i)
        file.SetValue(kKeys[i], FloatText(values[i]));
    if (!file.Save(path)) {
        TMessageSeam::Current().Show(kError, QStringLiteral("Cannot write file \"%1\".").arg(path));
        return false;
    }
    return true;
}

#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Numbers in exported files: "." as decimal point whatever the locale, the
// shortest text that reads back to the very same double.
QString exactNumberText(double value);
// The inverse; the whole text must be the number.
std::optional<double> exactNumberFromText(QStringView text);

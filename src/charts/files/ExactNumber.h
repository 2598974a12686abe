#pragma once

#include <QString>

// Numbers in exported files: "." as decimal point whatever the locale, the
// shortest text that reads back (realFromText, NumberText.h) to the very same double.
QString exactNumberText(double value);

#pragma once

#include "config/ChannelFile.h"

#include <QChar>
#include <QString>
#include <QStringList>

// The numbers the operator types into the channel dialog: the range each
// field states beside it, and the check of the typed texts against them, so a
// text that is not such a number is refused by name and range instead of
// being read as something else.

struct NumberRange {
    qint64 min;
    qint64 max;
};

inline constexpr NumberRange ReadIntervalRangeMs{10, 9'999'999'000};
inline constexpr NumberRange ResponseTimeRangeMs{1, 999};
inline constexpr NumberRange TimeOutRangeMs{1, 9999};
inline constexpr NumberRange FileIntervalRangeMinutes{0, 999'999};
inline constexpr NumberRange FolderIntervalRangeHours{0, 9999};

// The captions of the required fields that are empty, in the order of the
// dialog's pages ("Channel Name", "Group Name", ...).
QStringList missingRequiredFields(const ChannelFileFields &fields);

// The first number field, in page order, whose text is not a number in its
// range, named with its caption and range; empty when all are fine. The read
// interval is in seconds with decimalSeparator, the others whole numbers.
// Ask missingRequiredFields first: an empty field is reported here as a text
// that is not a number.
QString typedNumberProblem(const ChannelFileFields &fields, QChar decimalSeparator);

#pragma once

#include <QString>

// One value of a channel, made once when its answer came: the sample time, the
// number the answer stands for and the text it is shown, logged and published as.
// The text is the number written with the channel's decimals and the system's
// decimal separator ("NAN", "INF", "-INF" for such floats); value is exactly the
// number that text reads as. A type that carries no value has an empty text and
// a NaN value. unit is the channel's unit of the value (empty when it has none).
struct Sample {
    double time = 0; // local days since 30 Dec 1899; 0 for a value that is only shown
    double value = 0;
    QString text;
    QString unit = QString(); // given, so that {time, value, text} needs no fourth field
};

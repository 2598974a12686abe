#pragma once

#include <QString>

#include <optional>

// A stored on/off option as people and scripts write it: 1 or 0, true or false,
// yes or no, on or off (any letter case, blanks around ignored); nothing for
// any other text, which the caller must report rather than guess.
std::optional<bool> flagFromText(const QString &text);

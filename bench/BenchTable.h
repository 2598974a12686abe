#pragma once

#include <string>

// One line of the table that scripts/bench gathers from every benchmark: the
// figure's name, Kestrova's value, the reference measured in the same run ("-"
// when there is none) and the goal. The line starts with "ROW\t" and its fields
// are separated by tabs; everything else a benchmark prints is commentary.
void printBenchRow(const std::string &figure, const std::string &kestrova, const std::string &reference,
                   const std::string &goal);

// printf-style formatting into a std::string, for the row's values.
std::string formatted(const char *format, ...) __attribute__((format(printf, 1, 2)));

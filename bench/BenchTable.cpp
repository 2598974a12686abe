#include "bench/BenchTable.h"

#include <cstdarg>
#include <cstdio>

void printBenchRow(const std::string &figure, const std::string &kestrova, const std::string &reference,
                   const std::string &goal)
{
    std::printf("ROW\t%s\t%s\t%s\t%s\n", figure.c_str(), kestrova.c_str(), reference.c_str(), goal.c_str());
    std::fflush(stdout);
}

std::string formatted(const char *format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

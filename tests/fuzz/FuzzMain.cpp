// One libFuzzer program per target; KESTROVA_FUZZ_ENTRY names its entry.
#include "tests/fuzz/FuzzChartEntries.h"
#include "tests/fuzz/FuzzEntries.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    KESTROVA_FUZZ_ENTRY(QByteArrayView(data, qsizetype(size)));
    return 0;
}

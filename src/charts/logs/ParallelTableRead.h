#pragma once

#include "charts/files/CsvTable.h"
#include "charts/logs/ParallelLogRead.h"

#include <QString>

#include <functional>
#include <optional>

// A ".csv" table read on a pool of threads (ParallelLogRead's settings): a large
// one in parts split at line ends, read at the same time and joined in order into
// what one read of the whole file gives, every column straight into its curve's
// storage. Touches no widget.
namespace ParallelTableRead {

// Parts are smaller than a data log's: a table's row holds several points, so a
// part read ahead holds more memory than the bytes it was read from.
inline constexpr ParallelLogRead::Settings DefaultSettings{0, qint64(1) << 20};

// The table, or nothing once `stopped` (asked between parts) said so.
std::optional<CsvTable> read(const QString &path, const ParallelLogRead::Settings &settings = DefaultSettings,
                             const std::function<bool()> &stopped = {});

} // namespace ParallelTableRead

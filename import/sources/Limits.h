#pragma once

#include <cstddef>

// Ceilings every reader of an outside file keeps.  A supplier's price list is
// far below each of them; a damaged or hostile file reaches one and is
// refused with its cause instead of exhausting memory.
namespace orv::importing::limits {

// Bytes of one cell as stored in the file (before decoding).
inline constexpr std::size_t kMaxCellBytes = 1024 * 1024;
// Bytes of all cells of one row together.
inline constexpr std::size_t kMaxRowBytes = 4 * 1024 * 1024;
// Columns of one row (a workbook sheet has at most 16 384).
inline constexpr std::size_t kMaxColumns = 16384;
// Rows of one table.
inline constexpr std::size_t kMaxRows = 2'000'000;

} // namespace orv::importing::limits

// Ceilings of the separate reader process that runs the readers above on an
// outside file.  A format library that loops or allocates without end on a
// crafted file is stopped by the system instead of by its own checks.
namespace orv::importing::limits {

// Address space of the reader process.
inline constexpr std::size_t kReaderMemoryBytes = std::size_t(1024) * 1024 * 1024;
// Processor seconds the reader may use.
inline constexpr int kReaderCpuSeconds = 120;
// Seconds the program waits for the reader before stopping it.
inline constexpr int kReaderWallSeconds = 180;
// Bytes of the staging file the reader writes.
inline constexpr std::size_t kReaderOutputBytes = std::size_t(2) * 1024 * 1024 * 1024;

} // namespace orv::importing::limits

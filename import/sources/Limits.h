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

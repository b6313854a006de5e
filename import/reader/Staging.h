#pragma once

// What the reader process and the program agree on: the layout of the
// staging file and the reader's exit codes.
//
// The staging file is an SQLite file in the program's private temporary
// folder:
//   source_tables(position, name, is_default, staged, error)
//       every table of the file in its order; staged = 1 for the tables
//       written; error holds the reader's message when reading the table
//       stopped part way (its rows up to there are kept).
//   source_columns(table_position, position, name)
//   rows_<position>(seq, record, width)   rows in file order
//   cells_<position>(seq, col, kind, value)   the non-empty cells
// Cells are kept one per row of their own because a sheet may be wider than
// a table of the staging file can be.

namespace orv::importing::staging {

// Exit codes of orvelan-reader.
inline constexpr int kExitDone = 0;
// The file was refused; its Czech message is on standard error.
inline constexpr int kExitRefused = 2;
// Bad arguments or the staging file could not be written.
inline constexpr int kExitFailed = 3;
// An allocation failed under the memory ceiling.
inline constexpr int kExitOutOfMemory = 4;

} // namespace orv::importing::staging

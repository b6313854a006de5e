// The raw baselines of the benchmarks: rows read with the bare sqlite3 C API
// the way a careful engineer keeps them.  Numbers stay native (int64 or
// double as the column type says), text and blobs go into one byte arena
// with (offset, length) cells, and both buffers are reserved up front, so
// nothing is allocated per cell or converted that need not be.  The engine
// is measured against this, never against a slower straw man.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace rawbench {

struct Cell {
    std::uint8_t type = SQLITE_NULL;
    std::uint32_t length = 0;
    union {
        std::int64_t integer;
        double real;
        std::size_t offset;
    };
    Cell() : integer(0) {}
};

struct Rows {
    std::vector<std::string> columns;
    std::vector<Cell> cells; // row-major
    std::string arena;
    int rowCount = 0;

    int columnCount() const { return static_cast<int>(columns.size()); }
    int indexOf(const char* name) const {
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (columns[c] == name)
                return static_cast<int>(c);
        return -1;
    }
    const Cell& at(int row, int column) const {
        return cells[static_cast<std::size_t>(row) * columns.size() + static_cast<std::size_t>(column)];
    }
    double real(int row, int column) const {
        const Cell& c = at(row, column);
        return c.type == SQLITE_FLOAT     ? c.real
               : c.type == SQLITE_INTEGER ? static_cast<double>(c.integer)
                                          : 0.0;
    }
    const char* text(int row, int column) const { return arena.data() + at(row, column).offset; }
};

inline void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Room for this many rows is reserved before the first step; the buffers
// grow geometrically past it.  The row count of a statement is not known
// before it has run, and the engine does not know it either.
constexpr std::size_t kReservedRows = 4096;
constexpr std::size_t kReservedTextPerRow = 64;

inline Rows read(sqlite3* db, const char* sql) {
    Rows rows;
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db);
    const int n = sqlite3_column_count(st);
    rows.columns.reserve(static_cast<std::size_t>(n));
    for (int c = 0; c < n; ++c)
        rows.columns.emplace_back(sqlite3_column_name(st, c));
    rows.cells.reserve(kReservedRows * static_cast<std::size_t>(n));
    rows.arena.reserve(kReservedRows * kReservedTextPerRow);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            Cell& cell = rows.cells.emplace_back();
            cell.type = static_cast<std::uint8_t>(sqlite3_column_type(st, c));
            switch (cell.type) {
            case SQLITE_INTEGER:
                cell.integer = sqlite3_column_int64(st, c);
                break;
            case SQLITE_FLOAT:
                cell.real = sqlite3_column_double(st, c);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                // Blob access hands out the stored bytes without any conversion.
                const void* p = sqlite3_column_blob(st, c);
                cell.length = static_cast<std::uint32_t>(sqlite3_column_bytes(st, c));
                cell.offset = rows.arena.size();
                if (cell.length)
                    rows.arena.append(static_cast<const char*>(p), cell.length);
                break;
            }
            default:
                break;
            }
        }
        ++rows.rowCount;
    }
    check(rc, db);
    sqlite3_finalize(st);
    return rows;
}

} // namespace rawbench

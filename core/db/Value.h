#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdint>

namespace orv::db {

enum class StorageType : std::uint8_t { Null, Integer, Real, Text, Blob };

// One stored cell of a query result.  Text and blobs point into the result's
// byte arena, so reading 100 000 rows costs no allocation per field.
struct Cell {
    StorageType type = StorageType::Null;
    std::uint32_t length = 0;
    union {
        std::int64_t integer;
        double real;
        std::size_t offset;
    };
    Cell() : integer(0) {}
};

// Read access to one cell with the conversions the callers rely on.  A
// boolean is any non-zero number; text that holds a number converts like the
// engine would.  Valid only while the owning result is unchanged.
class Field {
public:
    Field() = default;
    Field(const Cell* cell, const char* arena) : m_cell(cell), m_arena(arena) {}

    bool isValid() const { return m_cell != nullptr; }
    bool isNull() const { return !m_cell || m_cell->type == StorageType::Null; }
    StorageType type() const { return m_cell ? m_cell->type : StorageType::Null; }

    QString toString() const;
    qint64 toInt() const;
    double toDouble() const;
    bool toBool() const;
    QByteArray toBytes() const;
    // Date-time columns hold the OLE day count; null stays an invalid QDateTime.
    QDateTime toDateTime() const;
    QVariant toVariant() const;

private:
    const Cell* m_cell = nullptr;
    const char* m_arena = nullptr;
};

} // namespace orv::db

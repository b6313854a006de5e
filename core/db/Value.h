#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <string>
#include <string_view>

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
    // The stored bytes of a text or blob cell (UTF-8 for text); empty for
    // every other cell.
    std::string_view bytes() const;

private:
    const Cell* m_cell = nullptr;
    const char* m_arena = nullptr;
};

// Typed text that a cell must start with, letter case ignored in every
// alphabet, exactly as QString::startsWith(text, Qt::CaseInsensitive) on the
// cell's text.  The text is folded once and text cells are compared on their
// UTF-8 bytes, so type-to-find over 100 000 rows builds no string per row.
class CaselessPrefix {
public:
    explicit CaselessPrefix(const QString& text);
    // A null cell never matches; numbers match by their text.
    bool matches(const Field& field) const;
    bool matches(std::string_view utf8) const;

private:
    QString m_text;
    std::u32string m_folded;
};

} // namespace orv::db

/*
 * Keeps every row exactly as wide as the field list: adding a field appends a null to each
 * existing row, and appending a row pads or cuts it. This lets value and set index any field of
 * any row. Name lookups ignore case and take the first match.
 */
#include "printing/MemTable.h"

#include <stdexcept>

namespace orv::printing {

int MemTable::addField(const QString& name, FieldType type, int size, const QString& caption) {
    return addField(FieldDef{name, type, size, caption});
}

int MemTable::addField(const FieldDef& field) {
    m_fields.push_back(field);
    for (Row& row : m_rows)
        row.emplace_back();
    return fieldCount() - 1;
}

int MemTable::fieldIndex(const QString& name) const {
    for (int i = 0; i < fieldCount(); ++i)
        if (m_fields[static_cast<std::size_t>(i)].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int MemTable::appendRow() {
    m_rows.emplace_back(m_fields.size());
    return rowCount() - 1;
}

void MemTable::appendRow(Row row) {
    row.resize(m_fields.size());
    m_rows.push_back(std::move(row));
}

QVariant MemTable::value(int row, const QString& field) const {
    const int i = fieldIndex(field);
    return i < 0 ? QVariant() : value(row, i);
}

// Indexes without any check, so both indices must be in range.
void MemTable::set(int row, int field, const QVariant& value) {
    m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(field)] = value;
}

void MemTable::set(int row, const QString& field, const QVariant& value) {
    const int i = fieldIndex(field);
    if (i < 0)
        throw std::logic_error("unknown field " + field.toStdString() + " in " + m_name.toStdString());
    set(row, i, value);
}

// With no filter set, every row index is returned. The filter receives the table and the row
// index.
std::vector<int> MemTable::visibleRows() const {
    std::vector<int> result;
    result.reserve(m_rows.size());
    for (int r = 0; r < rowCount(); ++r)
        if (!m_filter || m_filter(*this, r))
            result.push_back(r);
    return result;
}

} // namespace orv::printing

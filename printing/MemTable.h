#pragma once

// In-memory tables: the data handed to the report program.  A table has a
// name, typed fields in order and rows of values; an optional filter decides
// which rows a copy takes.  A null QVariant is a null value.

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace orv::printing {

enum class FieldType {
    Text,
    Memo,
    SmallInt,
    Integer,
    AutoInc,
    LargeInt,
    Word, // unsigned 16-bit
    Boolean,
    Float,
    Currency,
    Date,
    Time,
    DateTime,
    Picture,
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 20;   // text fields only
    QString caption; // empty: the field name is the caption

    QString displayLabel() const { return caption.isEmpty() ? name : caption; }
};

class MemTable {
public:
    using Row = std::vector<QVariant>;
    // Rows the filter refuses are left out of every copy of the table.
    using Filter = std::function<bool(const MemTable&, int row)>;

    MemTable() = default;
    explicit MemTable(QString name) : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    // Returns the new field's index.
    int addField(const QString& name, FieldType type, int size = 20, const QString& caption = {});
    int addField(const FieldDef& field);
    const std::vector<FieldDef>& fields() const { return m_fields; }
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    // -1 when there is no such field; names compare without regard to case.
    int fieldIndex(const QString& name) const;

    // Appends a row of nulls and returns its index.
    int appendRow();
    void appendRow(Row row);
    void reserve(int rows) { m_rows.reserve(static_cast<std::size_t>(rows)); }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    const std::vector<Row>& rows() const { return m_rows; }
    const QVariant& value(int row, int field) const {
        return m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(field)];
    }
    // The value of a named field; an unknown name gives a null value.
    QVariant value(int row, const QString& field) const;
    void set(int row, int field, const QVariant& value);
    // Sets a named field; an unknown name is a programming error and throws.
    void set(int row, const QString& field, const QVariant& value);

    void setFilter(Filter filter) { m_filter = std::move(filter); }
    void clearFilter() { m_filter = nullptr; }
    bool isFiltered() const { return static_cast<bool>(m_filter); }
    // The rows the filter lets through, in order.
    std::vector<int> visibleRows() const;

private:
    QString m_name;
    std::vector<FieldDef> m_fields;
    std::vector<Row> m_rows;
    Filter m_filter;
};

} // namespace orv::printing

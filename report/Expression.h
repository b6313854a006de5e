#pragma once

// Field references, formats and conditions of report definitions, compiled
// once per object so that each row costs only lookups.
//
//   text:      "Celkem: [mtHlavickaNab.Celkem:n2] [mtHlavickaNab.Mena]"
//   reference: [table.field], [field] (the band's table), [sum(table.field)],
//              [count(table)], [#page], [#pages]; ":format" after any of them
//   formats:   n0..n4 (Czech grouping "1 234,50"), q (up to 4 decimals,
//              no trailing zeros), d (date d.M.yyyy), dt (date and time),
//              u (upper case)
//   condition: [Poznamka] <> '' and not [Nadpisova]; operators = <> < > <= >=,
//              and, or, not, parentheses, numbers, 'text'

#include "printing/DataSetReader.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace orv::report {

// Where references look for values: the data set and each table's current row.
class DataContext {
public:
    explicit DataContext(const printing::DataSet& data);

    const printing::DataSet& data() const { return m_data; }
    // -1 when the data set has no such table.
    int tableIndex(const QString& name) const;
    const printing::MemTable& table(int index) const {
        return m_data.tables[static_cast<std::size_t>(index)];
    }
    int currentRow(int table) const { return m_current[static_cast<std::size_t>(table)]; }
    void setCurrentRow(int table, int row) { m_current[static_cast<std::size_t>(table)] = row; }

private:
    const printing::DataSet& m_data;
    std::vector<int> m_current; // 0 for tables that are not being run over
};

// Czech number text: groups of three digits separated by a space, decimal comma.
QString FormatNumber(double value, int decimals);
// Up to four decimals without trailing zeros ("2,5", "1", "1 000").
QString FormatQuantity(double value);
// A value as its format asks; without a format numbers print like
// quantities, dates as d.M.yyyy and booleans as "Ano"/"Ne".
QString FormatValue(const QVariant& value, printing::FieldType type, const QString& format);

// Markers that stand in text for the page number and count until the pages
// are known.
inline constexpr QChar kPageMarker = QChar(0xE000);
inline constexpr QChar kPagesMarker = QChar(0xE001);
bool HasPageMarkers(const QString& text);
QString ResolvePageMarkers(QString text, int page, int pages);

class CompiledText {
public:
    CompiledText() = default;
    // An unknown table or field becomes an error text; `defaultTable` is the
    // band's table for bare [field] references.
    CompiledText(const QString& source, const DataContext& context, const QString& defaultTable);

    QString evaluate(const DataContext& context) const;
    // The referenced value of a text that is one bare reference (for
    // pictures and rich text); null otherwise.
    QVariant rawValue(const DataContext& context) const;
    const QString& error() const { return m_error; }
    bool isConstant() const;

private:
    struct Segment {
        QString literal;
        int table = -1;
        int field = -1;
        QString format;
        enum class Kind { Literal, Field, Page, Pages, Constant } kind = Kind::Literal;
    };
    static Segment literalSegment(const QString& text) {
        Segment s;
        s.literal = text;
        return s;
    }
    std::vector<Segment> m_segments;
    QString m_error;
};

// Parentheses and "not" nest at most this deep in a condition, as in the
// record filter of the lists; a deeper condition is refused.
inline constexpr int kMaxConditionNesting = 64;

class CompiledCondition {
public:
    CompiledCondition() = default;
    // An empty text is always true.
    CompiledCondition(const QString& source, const DataContext& context, const QString& defaultTable);
    bool evaluate(const DataContext& context) const;
    const QString& error() const { return m_error; }
    bool isAlwaysTrue() const { return !m_root; }

    struct Node;

private:
    std::shared_ptr<const Node> m_root;
    QString m_error;
};

} // namespace orv::report

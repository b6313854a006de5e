#pragma once

#include "core/db/Params.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace orv::db {

struct ResultSet;

// A record-set filter turned into a SQL condition whose values are all bound
// parameters.  The filter texts are those the lists build from dialog entries:
//   (Popis LIKE '*šroub*') AND (Katalog = 'A-1') OR (IDStav = 2 AND DatVyrizeni = NULL)
// Terms are comparisons "column op value" (=, <>, <, >, <=, >=, LIKE), joined
// by AND/OR (AND binds tighter) and grouped with parentheses.  Values are text
// in single quotes (a quote inside doubled), numbers with a decimal point,
// NULL, True/False, and dates as #d.M.yyyy# or bare d.M.yyyy.  A LIKE pattern
// may have "*" (or "%") only at its start and end; inside it "[c]" stands for
// the character c itself (a literal "*", "%" or "[").  Text compares ignore
// letter case.  Column names must be columns of the query.
struct FilterCondition {
    QString sql; // empty for an empty filter text
    Params params;
};

// Parentheses nest at most this deep; a deeper filter is refused.
inline constexpr int kMaxFilterNesting = 64;

std::optional<FilterCondition> translateFilter(const QString& text, const QStringList& columns,
                                               QString* error);

// A text value as a LIKE pattern that matches exactly that text.
QString escapeLikePattern(const QString& text);

// The same filter compiled once into a predicate over rows already in memory.
// It keeps exactly the rows the condition of translateFilter keeps when the
// engine runs it over the statement the rows came from: LIKE through the
// engine's own matcher, numbers and texts compared with the engine's rules
// for the column's declared type, NULL never equal to anything.  Texts
// compare by their bytes (no column of ours declares a collation).
class RowFilter {
public:
    RowFilter();
    ~RowFilter();
    RowFilter(const RowFilter&);
    RowFilter& operator=(const RowFilter&);
    RowFilter(RowFilter&&) noexcept;
    RowFilter& operator=(RowFilter&&) noexcept;

    // Compiled for rows with the columns and declared types of `shape` (its
    // rows are not read).  Refused with the same texts as translateFilter.
    static std::optional<RowFilter> compile(const QString& text, const ResultSet& shape, QString* error);

    // An empty filter keeps every row.
    bool isEmpty() const;
    bool matches(const ResultSet& rows, int row) const;

    struct Node;

private:
    std::vector<Node> m_nodes; // m_nodes[0] is the root
};

} // namespace orv::db

#pragma once

#include "core/db/Params.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orv::db {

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

} // namespace orv::db

#pragma once

#include "core/GridColumns.h"
#include "core/db/Query.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <initializer_list>
#include <vector>

namespace orv {

// `field` in upper case when it names a sortable column of `columns`
// (matched without regard to case); else empty.
QString SortableField(const std::vector<GridColumn>& columns, const QString& field);

// " ORDER BY <field> COLLATE CZ[ DESC][, thenBy]", empty for an empty field.
// Text sorts in Czech alphabetical order; numbers are not touched by the collation.
QString SortClause(const QString& field, bool descending = false, const QString& thenBy = {});

// Type-to-find: the first row whose `field` starts with `text`, ignoring
// case; -1 when none does, the text is empty or the query lacks the field.
int FindRow(const db::Query& query, const QString& field, const QString& text);

// The ID (column `keyField`) of the row after the current one, or of the one
// before when the current row is the last: where a list stands after its
// current row is deleted.  -1 when the list has fewer than 2 rows.
qint64 NeighbourId(const db::Query& list, const QString& keyField = QStringLiteral("ID"));

// The IDs a user marked in a list.  Kept in the order they were marked
// (what a command over the marks works through) with a set beside it, so
// that asking a row whether it is marked stays cheap in a long list.
class ListMarks {
public:
    ListMarks() = default;
    ListMarks(std::initializer_list<qint64> ids);

    void set(qint64 id, bool marked);
    bool contains(qint64 id) const { return m_set.contains(id); }
    bool isEmpty() const { return m_order.isEmpty(); }
    qsizetype size() const { return m_order.size(); }
    void clear();

    const QList<qint64>& inMarkOrder() const { return m_order; }
    QSet<qint64> toSet() const { return m_set; }
    // The marked IDs among the rows of `query` (column ID), in row order.
    std::vector<qint64> inListOrder(const db::Query& query) const;
    // Marks every row of `query`.
    void markAll(const db::Query& query);

    QList<qint64>::const_iterator begin() const { return m_order.cbegin(); }
    QList<qint64>::const_iterator end() const { return m_order.cend(); }

private:
    QList<qint64> m_order;
    QSet<qint64> m_set;
};

// The state every list window shares, without the window: the grid's
// columns and which of them may sort, the sort column and its direction,
// the current and remembered row, finding, the neighbour to land on after a
// delete, and the marks.  The owner keeps the query (it writes the
// statement: the table, its condition, its rights) and opens it through
// `reopen`, adding orderBy() to its statement.
class ListBrowser {
public:
    // `sharedMarks` lets marks outlive the browser where commands outside
    // the list work on them; by default the browser keeps its own.
    ListBrowser(db::Query& query, std::vector<GridColumn> columns, QString defaultSortField,
                ListMarks* sharedMarks = nullptr);
    ListBrowser(const ListBrowser&) = delete;
    ListBrowser& operator=(const ListBrowser&) = delete;

    db::Query& query() { return m_query; }
    const db::Query& query() const { return m_query; }

    // --- columns and sorting ---------------------------------------------
    const std::vector<GridColumn>& columns() const { return m_columns; }
    std::vector<GridColumn>& columns() { return m_columns; }
    void setColumns(std::vector<GridColumn> columns) { m_columns = std::move(columns); }

    // A rule of the owner that refuses some sort keys (e.g. a column that
    // would give away what the user may not see).  A refused stored sort
    // goes back to the default when the list opens.
    void setSortRefusal(std::function<bool(const QString& field)> refused) { m_refused = std::move(refused); }
    // The field in upper case when it names a sortable column the rule
    // allows; else empty.
    QString sortableField(const QString& field) const;

    const QString& sortField() const { return m_sortField; }
    // As stored (user settings); checked by settleSort() when the list opens.
    void setSortField(const QString& field) { m_sortField = field; }
    bool descending() const { return m_descending; }
    void setDescending(bool descending) { m_descending = descending; }
    // The one check of the sort field: a refused one becomes the default,
    // one that names no sortable column becomes empty (statement order).
    void settleSort();
    // SortClause of the sort field, empty without a sort.
    QString orderBy(const QString& thenBy = {}) const;
    // The sort column's index in the query, -1 when there is none.
    int sortColumn() const;

    // Opens the query with the owner's statement and orderBy(); sort() uses it.
    std::function<void()> reopen;
    enum class ColumnMove { Keep, SortedFirst };
    // Title click: sorts by a sortable column, keeping the current row.
    // False (nothing changes) when the column may not sort or the query is closed.
    bool sort(const QString& field, ColumnMove move = ColumnMove::Keep);

    // --- rows --------------------------------------------------------------
    qint64 currentId() const;
    void setCurrentRow(int row);
    // Locates an ID after a requery; false (position unchanged) when it is gone.
    bool locate(qint64 id) { return m_query.isOpen() && m_query.locate(id); }
    // The next row's ID, or the previous one's for the last row: where the
    // list lands after the current row was deleted.  -1 with fewer than two rows.
    qint64 neighbourId() const;

    qint64 rememberedId() const { return m_rememberedId; }
    void setRememberedId(qint64 id) { m_rememberedId = id; }
    // Remembers the current row, if there is one, for the next showing.
    void rememberCurrent();
    // Goes to the remembered row, or the first when it is gone.
    void goToRemembered();

    // Type-to-find in the sort column: the first row whose value starts
    // with `text`, ignoring case; -1 when none does.  `shown`, when given,
    // gives a row's cell as the grid shows it, to be matched instead.
    int findRow(const QString& text, const std::function<QString(int row)>& shown = {}) const;
    // findRow and move there; false when nothing matches.
    bool find(const QString& text, const std::function<QString(int row)>& shown = {});

    // --- marks -------------------------------------------------------------
    ListMarks& marks() { return *m_marks; }
    const ListMarks& marks() const { return *m_marks; }
    void setMarked(qint64 id, bool marked) { m_marks->set(id, marked); }
    bool isMarked(qint64 id) const { return m_marks->contains(id); }
    void markAll() { m_marks->markAll(m_query); }
    void clearMarks() { m_marks->clear(); }
    qsizetype markedCount() const { return m_marks->size(); }
    // The marked IDs in list order.
    std::vector<qint64> marked() const { return m_marks->inListOrder(m_query); }

private:
    db::Query& m_query;
    std::vector<GridColumn> m_columns;
    QString m_defaultSortField;
    QString m_sortField;
    bool m_descending = false;
    std::function<bool(const QString&)> m_refused;
    qint64 m_rememberedId = 0;
    ListMarks m_ownMarks;
    ListMarks* m_marks;
};

} // namespace orv

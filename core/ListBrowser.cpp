#include "core/ListBrowser.h"

#include "core/db/Value.h"

namespace orv {

namespace {
const QString kId = QStringLiteral("ID");
}

QString SortableField(const std::vector<GridColumn>& columns, const QString& field) {
    for (const GridColumn& c : columns)
        if (c.sortable && c.fieldName.compare(field, Qt::CaseInsensitive) == 0)
            return field.toUpper();
    return {};
}

QString SortClause(const QString& field, bool descending, const QString& thenBy) {
    if (field.isEmpty())
        return {};
    QString out = QStringLiteral(" ORDER BY ") + field + QStringLiteral(" COLLATE CZ");
    if (descending)
        out += QStringLiteral(" DESC");
    if (!thenBy.isEmpty())
        out += QStringLiteral(", ") + thenBy;
    return out;
}

int FindRow(const db::Query& query, const QString& field, const QString& text) {
    if (field.isEmpty() || text.isEmpty() || !query.isOpen() || !query.hasColumn(field))
        return -1;
    const int c = query.columnIndex(field);
    const db::CaselessPrefix prefix(text);
    for (int r = 0; r < query.rowCount(); ++r)
        if (prefix.matches(query.field(r, c)))
            return r;
    return -1;
}

qint64 NeighbourId(const db::Query& list, const QString& keyField) {
    if (!list.isOpen() || list.rowCount() < 2 || list.eof())
        return -1;
    const int pos = list.position();
    return list.field(pos + 1 < list.rowCount() ? pos + 1 : pos - 1, keyField).toInt();
}

ListMarks::ListMarks(std::initializer_list<qint64> ids) {
    for (qint64 id : ids)
        set(id, true);
}

void ListMarks::set(qint64 id, bool marked) {
    if (marked && !m_set.contains(id)) {
        m_set.insert(id);
        m_order.push_back(id);
    } else if (!marked && m_set.remove(id)) {
        m_order.removeAll(id);
    }
}

void ListMarks::clear() {
    m_order.clear();
    m_set.clear();
}

std::vector<qint64> ListMarks::inListOrder(const db::Query& query) const {
    std::vector<qint64> out;
    if (m_set.isEmpty() || !query.isOpen() || !query.hasColumn(kId))
        return out;
    const int c = query.columnIndex(kId);
    for (int r = 0; r < query.rowCount(); ++r) {
        const qint64 id = query.field(r, c).toInt();
        if (m_set.contains(id))
            out.push_back(id);
    }
    return out;
}

void ListMarks::markAll(const db::Query& query) {
    if (!query.isOpen() || !query.hasColumn(kId))
        return;
    const int c = query.columnIndex(kId);
    for (int r = 0; r < query.rowCount(); ++r)
        set(query.field(r, c).toInt(), true);
}

ListBrowser::ListBrowser(db::Query& query, std::vector<GridColumn> columns, QString defaultSortField,
                         ListMarks* sharedMarks)
    : m_query(query), m_columns(std::move(columns)), m_defaultSortField(defaultSortField),
      m_sortField(std::move(defaultSortField)), m_marks(sharedMarks ? sharedMarks : &m_ownMarks) {}

QString ListBrowser::sortableField(const QString& field) const {
    if (m_refused && m_refused(field))
        return {};
    return SortableField(m_columns, field);
}

void ListBrowser::settleSort() {
    if (m_refused && m_refused(m_sortField))
        m_sortField = m_defaultSortField;
    m_sortField = sortableField(m_sortField);
}

QString ListBrowser::orderBy(const QString& thenBy) const {
    return SortClause(sortableField(m_sortField), m_descending, thenBy);
}

int ListBrowser::sortColumn() const {
    const QString sort = sortableField(m_sortField);
    if (sort.isEmpty() || !m_query.isOpen() || !m_query.hasColumn(sort))
        return -1;
    return m_query.columnIndex(sort);
}

bool ListBrowser::sort(const QString& field, ColumnMove move) {
    const QString s = sortableField(field);
    if (s.isEmpty() || !m_query.isOpen())
        return false;
    const qint64 id = currentId();
    m_sortField = s;
    if (move == ColumnMove::SortedFirst) {
        for (auto it = m_columns.begin(); it != m_columns.end(); ++it) {
            if (it->fieldName.toUpper() == s) {
                const GridColumn c = *it;
                m_columns.erase(it);
                m_columns.insert(m_columns.begin(), c);
                break;
            }
        }
    }
    if (reopen)
        reopen();
    m_query.locate(id);
    return true;
}

qint64 ListBrowser::currentId() const {
    return m_query.isOpen() && !m_query.eof() ? m_query.field(kId).toInt() : 0;
}

void ListBrowser::setCurrentRow(int row) {
    if (m_query.isOpen())
        m_query.setPosition(row);
}

qint64 ListBrowser::neighbourId() const {
    return NeighbourId(m_query);
}

void ListBrowser::rememberCurrent() {
    if (const qint64 id = currentId(); id != 0)
        m_rememberedId = id;
}

void ListBrowser::goToRemembered() {
    if (m_query.isOpen() && !m_query.locate(m_rememberedId))
        m_query.first();
}

int ListBrowser::findRow(const QString& text, const std::function<QString(int row)>& shown) const {
    if (!shown)
        return FindRow(m_query, sortableField(m_sortField), text);
    if (sortColumn() < 0 || text.isEmpty())
        return -1;
    for (int r = 0; r < m_query.rowCount(); ++r)
        if (shown(r).startsWith(text, Qt::CaseInsensitive))
            return r;
    return -1;
}

bool ListBrowser::find(const QString& text, const std::function<QString(int row)>& shown) {
    const int r = findRow(text, shown);
    if (r < 0)
        return false;
    m_query.setPosition(r);
    return true;
}

} // namespace orv

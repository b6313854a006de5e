/*
 * Stores grid column layouts and price-list positions as compact JSON tables and rebuilds a grid's
 * columns from them. Encoders write {"columns","rows"} through encodeTable. Decoders go through
 * decodeTable, which puts each row's cells in the wanted column order; any malformed row rejects
 * the whole text, so a bad stored text gives an empty result rather than a partial one.
 * LoadGridArrangement joins the stored layout with the grid's defaults through ArrangeColumns and
 * writes the effective sort field back into the settings.
 */
#include "core/GridColumns.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <limits>

namespace orv {

namespace {

// The stored tables are JSON objects {"columns": [...], "rows": [[...], ...]}.
QString encodeTable(const QStringList& columns, const QJsonArray& rows) {
    QJsonObject o;
    o.insert(QStringLiteral("columns"), QJsonArray::fromStringList(columns));
    o.insert(QStringLiteral("rows"), rows);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// The rows with their cells in the order of `columns` (column names matched
// without regard to case); nothing when the text is not such a table or a
// row lacks a cell.
std::optional<std::vector<QJsonArray>> decodeTable(const QString& text, const QStringList& columns) {
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue storedColumns = o.value(QStringLiteral("columns"));
    const QJsonValue storedRows = o.value(QStringLiteral("rows"));
    if (!storedColumns.isArray() || !storedRows.isArray())
        return std::nullopt;
    std::vector<int> cellOf;
    const QJsonArray names = storedColumns.toArray();
    // Each wanted column is looked up among the stored names without a break, so with duplicate
    // names the last one counts. For stored ["Width","FieldName"] and wanted FieldName, Width,
    // cellOf is [1,0]. Stored columns not wanted are ignored.
    for (const QString& wanted : columns) {
        int found = -1;
        for (int i = 0; i < names.size(); ++i)
            if (names.at(i).toString().compare(wanted, Qt::CaseInsensitive) == 0)
                found = i;
        if (found < 0)
            return std::nullopt;
        cellOf.push_back(found);
    }
    std::vector<QJsonArray> rows;
    for (const QJsonValue& r : storedRows.toArray()) {
        if (!r.isArray())
            return std::nullopt;
        const QJsonArray cells = r.toArray();
        QJsonArray ordered;
        for (int c : cellOf) {
            // A row too short for any needed cell rejects the whole table.
            if (c >= cells.size())
                return std::nullopt;
            ordered.append(cells.at(c));
        }
        rows.push_back(ordered);
    }
    return rows;
}

std::optional<qint64> integerCell(const QJsonValue& v) {
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // JSON numbers are doubles, so an integer is a double that survives the round trip through
    // qint64: 12.0 gives 12, while 12.5 gives nothing.
    if (d != static_cast<double>(static_cast<qint64>(d)))
        return std::nullopt;
    return static_cast<qint64>(d);
}

const QStringList& layoutColumns() {
    static const QStringList c{QStringLiteral("FieldName"), QStringLiteral("Width")};
    return c;
}
const QStringList& sheetColumns() {
    static const QStringList c{QStringLiteral("IDSkladu"), QStringLiteral("IDSkupiny"),
                               QStringLiteral("IDZasoby")};
    return c;
}
const QStringList& groupColumns() {
    static const QStringList c{QStringLiteral("IDSkupiny"), QStringLiteral("IDZasoby")};
    return c;
}

// Rows of integer cells only; empty when any cell is not an integer.
std::vector<std::vector<qint64>> integerRows(const QString& text, const QStringList& columns) {
    std::vector<std::vector<qint64>> result;
    const auto rows = decodeTable(text, columns);
    if (!rows)
        return result;
    // A single non-integer cell empties the whole result, not just its row.
    for (const QJsonArray& r : *rows) {
        std::vector<qint64> values;
        for (const QJsonValue& cell : r) {
            const auto v = integerCell(cell);
            if (!v)
                return {};
            values.push_back(*v);
        }
        result.push_back(std::move(values));
    }
    return result;
}

} // namespace

GridColumn gridColumn(const char* field, const char* title, int width, bool sortable) {
    return {QString::fromUtf8(field), QString::fromUtf8(title), width, sortable};
}

QString EncodeColumnLayout(const ColumnLayout& layout) {
    QJsonArray rows;
    for (const LayoutEntry& e : layout)
        rows.append(QJsonArray{e.fieldName, e.width});
    return encodeTable(layoutColumns(), rows);
}

ColumnLayout DecodeColumnLayout(const QString& text) {
    ColumnLayout layout;
    const auto rows = decodeTable(text, layoutColumns());
    if (!rows)
        return layout;
    for (const QJsonArray& r : *rows) {
        const auto width = integerCell(r.at(1));
        // The name must be a string and the width an integer from 0 to INT_MAX; one bad row
        // discards the whole layout, so the grid falls back to its defaults.
        if (!r.at(0).isString() || !width || *width < 0 || *width > std::numeric_limits<int>::max())
            return {};
        layout.push_back({r.at(0).toString(), static_cast<int>(*width)});
    }
    return layout;
}

// Defaults A(10), B(20), C(30) with layout [c 5, x 9, a 7] give C 5, A 7, B 20. "x" matches
// nothing, and a second entry for the same column finds it already erased from `remaining`.
std::vector<GridColumn> ArrangeColumns(const std::vector<GridColumn>& defaults, const ColumnLayout& layout) {
    std::vector<GridColumn> remaining = defaults;
    std::vector<GridColumn> shown;
    for (const LayoutEntry& e : layout) {
        for (auto it = remaining.begin(); it != remaining.end(); ++it) {
            if (it->fieldName.compare(e.fieldName, Qt::CaseInsensitive) == 0) {
                GridColumn c = *it;
                c.width = e.width;
                shown.push_back(c);
                remaining.erase(it);
                break;
            }
        }
    }
    shown.insert(shown.end(), remaining.begin(), remaining.end());
    return shown;
}

GridArrangement LoadGridArrangement(UserSettings& settings, const GridDefinition& grid) {
    GridArrangement a;
    a.columns = ArrangeColumns(grid.columns, DecodeColumnLayout(settings.memo.stored(grid.layoutKey)));
    // Without a sort key, the settings are left untouched.
    if (!grid.sortKey)
        return a;
    const QString wanted = settings.settings.sortField(*grid.sortKey);
    for (std::size_t i = 0; i < a.columns.size(); ++i) {
        // The stored field is compared exactly with each column's field name in upper case; the
        // first match gives the index into `columns`.
        if (a.columns[i].fieldName.toUpper() == wanted) {
            a.sortColumn = static_cast<int>(i);
            a.sortField = wanted;
            break;
        }
    }
    // Written back even when empty, so a sort field naming no column is replaced with the empty
    // text.
    settings.settings.setText(*grid.sortKey, a.sortField);
    return a;
}

void KeepGridLayout(UserSettings& settings, const GridDefinition& grid, const ColumnLayout& current) {
    // Only the text form is kept; the layout is not checked against the grid's columns here.
    settings.memo.setText(grid.layoutKey, EncodeColumnLayout(current));
}

QString EncodeSheetPositions(const std::vector<SheetPosition>& rows) {
    QJsonArray out;
    for (const SheetPosition& p : rows)
        out.append(QJsonArray{p.sheetId, p.groupId, p.itemId});
    return encodeTable(sheetColumns(), out);
}

std::vector<SheetPosition> DecodeSheetPositions(const QString& text) {
    std::vector<SheetPosition> result;
    // integerRows gives rows of exactly three integers in sheetColumns order, so r[0] to r[2] are
    // safe to index.
    for (const auto& r : integerRows(text, sheetColumns()))
        result.push_back({r[0], r[1], r[2]});
    return result;
}

QString EncodeGroupPositions(const std::vector<GroupPosition>& rows) {
    QJsonArray out;
    for (const GroupPosition& p : rows)
        out.append(QJsonArray{p.groupId, p.itemId});
    return encodeTable(groupColumns(), out);
}

std::vector<GroupPosition> DecodeGroupPositions(const QString& text) {
    std::vector<GroupPosition> result;
    // Each row holds two integers, in the order groupColumns lists.
    for (const auto& r : integerRows(text, groupColumns()))
        result.push_back({r[0], r[1]});
    return result;
}

} // namespace orv

#pragma once

#include "core/UserSettings.h"

#include <QString>

#include <optional>
#include <vector>

namespace orv {

// One column a grid can show.
struct GridColumn {
    QString fieldName;
    QString title;
    int width = 0;
    bool sortable = false;
    bool operator==(const GridColumn&) const = default;
};

// A column of a grid definition, from the literal texts of the definition.
GridColumn gridColumn(const char* field, const char* title, int width, bool sortable);

// A list grid whose columns the user arranges: its default columns in
// default order, where its layout is kept and which user setting holds its
// sort column.  Leading fixed columns are always shown first and are not
// part of the stored layout.
struct GridDefinition {
    QString objectName;
    std::vector<GridColumn> fixedColumns;
    std::vector<GridColumn> columns;
    MemoKey layoutKey;
    std::optional<UserKey> sortKey;
};

// Each list keeps its own grids beside its logic: offers/Grids.h,
// pricelist/Grids.h, addressbook/Grids.h.

// A stored column layout: the visible columns in display order.
struct LayoutEntry {
    QString fieldName;
    int width = 0;
    bool operator==(const LayoutEntry&) const = default;
};
using ColumnLayout = std::vector<LayoutEntry>;

// The text form of a layout in UzivMemo: a small table with the columns
// FieldName and Width.  A text that does not read as such a table decodes
// to the empty layout.
QString EncodeColumnLayout(const ColumnLayout& layout);
ColumnLayout DecodeColumnLayout(const QString& text);

// The columns a grid shows for a stored layout: first the layout's entries
// that name a default column (matched without regard to case, each default
// at most once) with the default's title and sortable flag and the stored
// width, then the remaining defaults in default order with default widths.
std::vector<GridColumn> ArrangeColumns(const std::vector<GridColumn>& defaults, const ColumnLayout& layout);

// A grid as the profile wants it.  sortColumn indexes `columns` (fixed
// columns not counted); -1 and an empty sortField when the stored sort
// column names none of them.
struct GridArrangement {
    std::vector<GridColumn> columns;
    QString sortField;
    int sortColumn = -1;
};

// Reads the grid's layout and sort column from the stores in memory.  The
// effective sort field (upper case, the default for an empty one, empty when
// no column has it) replaces the stored one, so that it is what the next
// save writes.
GridArrangement LoadGridArrangement(UserSettings& settings, const GridDefinition& grid);

// Keeps the grid's current columns (display order, fixed columns left out)
// in memory for the next save of the user settings.
void KeepGridLayout(UserSettings& settings, const GridDefinition& grid, const ColumnLayout& current);

// The remembered positions in the price list: per sheet the last group and
// item shown, per group the last item.
struct SheetPosition {
    qint64 sheetId = 0;
    qint64 groupId = 0;
    qint64 itemId = 0;
    bool operator==(const SheetPosition&) const = default;
};
struct GroupPosition {
    qint64 groupId = 0;
    qint64 itemId = 0;
    bool operator==(const GroupPosition&) const = default;
};
QString EncodeSheetPositions(const std::vector<SheetPosition>& rows);
std::vector<SheetPosition> DecodeSheetPositions(const QString& text);
QString EncodeGroupPositions(const std::vector<GroupPosition>& rows);
std::vector<GroupPosition> DecodeGroupPositions(const QString& text);

} // namespace orv

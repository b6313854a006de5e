#pragma once

#include "core/GridColumns.h"
#include "core/UserSettings.h"

#include <Qt>

class QAbstractItemModel;
class QHeaderView;
class QTableView;
class QWidget;

namespace orv::ui {

// The role under which the model of an arranged grid answers, for each
// horizontal header section, the field name of the column.  Sections
// without one are not part of the layout and stay hidden.
inline constexpr int FieldNameRole = Qt::UserRole + 100;

QString SectionFieldName(const QAbstractItemModel* model, int logicalIndex);

// Arranges the grid's sections as the profile's layout says: the fixed
// columns first, then the layout's columns, then the other default columns;
// titles and widths set, sections the grid does not know hidden, and the
// sort indicator on the stored sort column (none when no column has it).
// The model keeps its column order; only the header's order changes.
void ApplyGridLayout(QHeaderView* header, const GridDefinition& grid, UserSettings& settings);
void ApplyGridLayout(QTableView* view, const GridDefinition& grid, UserSettings& settings);

// The visible default columns in display order with their current widths.
ColumnLayout CurrentColumnLayout(const QHeaderView* header, const GridDefinition& grid);
// Keeps the current layout for the next save of the user settings.
void StoreGridLayout(const QHeaderView* header, const GridDefinition& grid, UserSettings& settings);
void StoreGridLayout(const QTableView* view, const GridDefinition& grid, UserSettings& settings);

// A top-level window's placement: position and size of its client area
// (the frame is the window system's), maximised.  For a maximised window the
// geometry is the one it returns to.
void ApplyWindowPlacement(QWidget* window, const Placement& placement);
Placement CurrentWindowPlacement(const QWidget* window);
// Registers the window with the placement store: it takes its placement
// after LoadWindowPlacements and hands it in for SaveWindowPlacements.
void BindWindowPlacement(UserSettings& settings, PlacedWindow which, QWidget* window);

} // namespace orv::ui

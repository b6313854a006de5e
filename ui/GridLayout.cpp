#include "ui/GridLayout.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QWidget>

#include <algorithm>

namespace orv::ui {

namespace {

bool isFixedColumn(const GridDefinition& grid, const QString& field) {
    for (const GridColumn& c : grid.fixedColumns)
        if (c.fieldName.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isDefaultColumn(const GridDefinition& grid, const QString& field) {
    for (const GridColumn& c : grid.columns)
        if (c.fieldName.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int sectionOfField(const QHeaderView* header, const QString& field) {
    const QAbstractItemModel* model = header->model();
    for (int logical = 0; model && logical < header->count(); ++logical)
        if (SectionFieldName(model, logical).compare(field, Qt::CaseInsensitive) == 0)
            return logical;
    return -1;
}

} // namespace

QString SectionFieldName(const QAbstractItemModel* model, int logicalIndex) {
    return model->headerData(logicalIndex, Qt::Horizontal, FieldNameRole).toString();
}

void ApplyGridLayout(QHeaderView* header, const GridDefinition& grid, UserSettings& settings) {
    const GridArrangement arrangement = LoadGridArrangement(settings, grid);
    QAbstractItemModel* model = header->model();
    if (!model)
        return;

    std::vector<GridColumn> wanted = grid.fixedColumns;
    wanted.insert(wanted.end(), arrangement.columns.begin(), arrangement.columns.end());

    // Everything hidden first: a section shown below is one the grid wants.
    for (int logical = 0; logical < header->count(); ++logical)
        header->setSectionHidden(logical, true);

    int sortSection = -1;
    int visual = 0;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const GridColumn& c = wanted[i];
        const int logical = sectionOfField(header, c.fieldName);
        if (logical < 0)
            continue;
        header->moveSection(header->visualIndex(logical), visual++);
        header->setSectionHidden(logical, false);
        // Narrow columns (the marker columns are 15 or 16 wide) are meant so.
        if (c.width < header->minimumSectionSize())
            header->setMinimumSectionSize(std::max(c.width, 1));
        header->resizeSection(logical, c.width);
        model->setHeaderData(logical, Qt::Horizontal, c.title, Qt::DisplayRole);
        if (arrangement.sortColumn >= 0 &&
            i == grid.fixedColumns.size() + std::size_t(arrangement.sortColumn))
            sortSection = logical;
    }

    if (grid.sortKey) {
        header->setSortIndicatorShown(true);
        header->setSortIndicator(sortSection, Qt::AscendingOrder);
    }
}

void ApplyGridLayout(QTableView* view, const GridDefinition& grid, UserSettings& settings) {
    ApplyGridLayout(view->horizontalHeader(), grid, settings);
}

ColumnLayout CurrentColumnLayout(const QHeaderView* header, const GridDefinition& grid) {
    ColumnLayout layout;
    const QAbstractItemModel* model = header->model();
    if (!model)
        return layout;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        const QString field = SectionFieldName(model, logical);
        if (field.isEmpty() || isFixedColumn(grid, field) || !isDefaultColumn(grid, field))
            continue;
        layout.push_back({field, header->sectionSize(logical)});
    }
    return layout;
}

void StoreGridLayout(const QHeaderView* header, const GridDefinition& grid, UserSettings& settings) {
    KeepGridLayout(settings, grid, CurrentColumnLayout(header, grid));
}

void StoreGridLayout(const QTableView* view, const GridDefinition& grid, UserSettings& settings) {
    StoreGridLayout(view->horizontalHeader(), grid, settings);
}

void ApplyWindowPlacement(QWidget* window, const Placement& p) {
    // Back to normal first, so that the geometry set here is the one a
    // maximised window returns to.
    window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
    const QRect now = window->geometry();
    window->setGeometry(p.left.value_or(now.x()), p.top.value_or(now.y()), p.width.value_or(now.width()),
                        p.height.value_or(now.height()));
    if (p.maximised)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

Placement CurrentWindowPlacement(const QWidget* window) {
    Placement p;
    p.maximised = window->isMaximized();
    const QRect client =
        p.maximised && window->normalGeometry().isValid() ? window->normalGeometry() : window->geometry();
    p.left = client.x();
    p.top = client.y();
    p.height = client.height();
    p.width = client.width();
    return p;
}

void BindWindowPlacement(UserSettings& settings, PlacedWindow which, QWidget* window) {
    QPointer<QWidget> guarded(window);
    UserSettings* store = &settings;
    settings.bindPlacement(which, {[guarded](const Placement& p) {
                                       if (guarded)
                                           ApplyWindowPlacement(guarded, p);
                                   },
                                   [guarded, store, which] {
                                       return guarded ? CurrentWindowPlacement(guarded)
                                                      : store->placements.placement(which);
                                   }});
}

} // namespace orv::ui

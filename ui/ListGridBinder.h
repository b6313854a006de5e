#pragma once

#include "core/GridColumns.h"
#include "core/Messages.h"
#include "core/db/Query.h"

#include <QObject>

#include <functional>
#include <vector>

namespace orv::ui {

class FindBox;
class ListGrid;

// What a list window's grid asks of its list logic (the logic keeps its
// state in an orv::ListBrowser).  Each runs as a guarded command.
struct ListGridCommands {
    std::function<void(int row)> setCurrentRow;
    // Title click on a sortable column; true when the list sorted, so the
    // column moves first.
    std::function<bool(const QString& field)> sort;
    // Type-to-find with the find box's text.
    std::function<void(const QString& text)> find;
    // Enter or a double click.
    std::function<void()> activate;
    // Unset for a list without marks.
    std::function<bool(qint64 id)> isMarked;
    std::function<void(qint64 id, bool marked)> setMarked;
};

// Binds a list grid (a ListGrid over a model of the list's query) and its
// find box to a list's logic: the current row in step both ways, type-to-
// find, marks by Insert, Ctrl+click and Shift+click, sorting by a title
// click.  Every list window uses one; the window keeps only its buttons,
// its dialogs and the look of its rows.
class ListGridBinder : public QObject {
    Q_OBJECT
public:
    // `columns` are the grid's default columns (the model's sections);
    // `idAt` gives the ID of a model row, 0 for none.
    ListGridBinder(QWidget* window, MessagePort& port, ListGrid* grid, FindBox* find,
                   std::vector<GridColumn> columns, std::function<qint64(int row)> idAt,
                   ListGridCommands commands);

    // The logic read, sorted or moved the query: `refill` resets the model
    // (and whatever the window measures on it), then the grid shows the
    // query's current row without handing it back to the logic.
    void rowsChanged(const db::Query& query, const std::function<void()>& refill);
    // Marks changed: the grid repaints.
    void marksChanged();
    // The window closes: the find box goes without taking the focus.
    void closeFind();

private:
    void toggleMark(int row);

    ListGrid* m_grid;
    FindBox* m_find;
    std::vector<GridColumn> m_columns;
    std::function<qint64(int)> m_idAt;
    ListGridCommands m_commands;
    bool m_syncing = false;
};

} // namespace orv::ui

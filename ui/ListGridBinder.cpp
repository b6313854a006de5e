#include "ui/ListGridBinder.h"

#include "ui/AddressGrids.h"
#include "ui/Command.h"

#include <QHeaderView>
#include <QItemSelectionModel>

namespace orv::ui {

ListGridBinder::ListGridBinder(QWidget* window, MessagePort& port, ListGrid* grid, FindBox* find,
                               std::vector<GridColumn> columns, std::function<qint64(int row)> idAt,
                               ListGridCommands commands)
    : QObject(window), m_grid(grid), m_find(find), m_columns(std::move(columns)), m_idAt(std::move(idAt)),
      m_commands(std::move(commands)) {
    const auto cmd = [&port](auto command) { return guarded(port, std::move(command)); };
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            cmd([this](const QModelIndex& current) {
                if (!m_syncing && current.isValid()) {
                    m_commands.setCurrentRow(current.row());
                    m_grid->viewport()->update();
                }
            }));
    m_grid->onEnter = cmd([this] { m_commands.activate(); });
    connect(m_grid, &QTableView::doubleClicked, this, cmd([this] { m_commands.activate(); }));
    m_grid->onType = cmd([this](const QString& t) { m_find->open(t); });
    if (m_commands.setMarked) {
        m_grid->onToggleMark = cmd([this](int row) { toggleMark(row); });
        m_grid->onMarkRange = cmd([this](int from, int to) {
            for (int row = from; row <= to; ++row)
                if (const qint64 id = m_idAt(row))
                    m_commands.setMarked(id, true);
        });
    }
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, cmd([this](int section) {
                if (section < 0 || static_cast<std::size_t>(section) >= m_columns.size())
                    return;
                const GridColumn& c = m_columns[static_cast<std::size_t>(section)];
                if (c.sortable && m_commands.sort(c.fieldName))
                    MoveSortedSection(m_grid, section, 0);
            }));
    connect(m_find, &QLineEdit::textChanged, this, cmd([this](const QString& text) {
                if (!text.isEmpty())
                    m_commands.find(text);
            }));
}

void ListGridBinder::rowsChanged(const db::Query& query, const std::function<void()>& refill) {
    m_syncing = true;
    refill();
    m_grid->showRow(query.isOpen() && !query.eof() ? query.position() : -1);
    m_syncing = false;
}

void ListGridBinder::marksChanged() {
    m_grid->viewport()->update();
}

void ListGridBinder::closeFind() {
    m_find->close(false);
}

void ListGridBinder::toggleMark(int row) {
    if (const qint64 id = m_idAt(row))
        m_commands.setMarked(id, !m_commands.isMarked(id));
}

} // namespace orv::ui

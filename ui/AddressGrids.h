#pragma once

#include "addressbook/AddressCard.h"
#include "core/GridColumns.h"

#include <QAbstractTableModel>
#include <QLineEdit>
#include <QTableView>

#include <functional>
#include <vector>

namespace orv::ui {

// A read-only list grid of the address book: Enter and typed characters go
// to the window, Insert and Ctrl+click mark a row, Shift+click a run.
class ListGrid : public QTableView {
    Q_OBJECT
public:
    explicit ListGrid(QWidget* parent);

    std::function<void(const QString&)> onType = [](const QString&) {};
    std::function<void()> onEnter = [] {};
    std::function<void(int)> onToggleMark; // unset: no marks
    std::function<void(int, int)> onMarkRange;

    // Moves the current row without the window's row callbacks seeing it.
    void showRow(int row);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
};

// The find box above a grid: opened by typing into the grid, every change
// of its text finds; Tab, Enter, Esc or leaving it closes it.
class FindBox : public QLineEdit {
    Q_OBJECT
public:
    FindBox(QWidget* parent, const char* objectName, QWidget* grid);
    // For forms, which name the box themselves; the grid comes with setGrid.
    explicit FindBox(QWidget* parent = nullptr);
    void setGrid(QWidget* grid) { m_grid = grid; }
    // Shows the box with the typed text, as wide as the grid's first column.
    void open(const QString& typed);
    void close(bool focusGrid);

protected:
    bool event(QEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    QWidget* m_grid = nullptr;
};

// The card's working sets as grids: the contacts and the documents (the
// file's icon first).  reset() after the card changed its rows.
class ContactsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ContactsModel(addressbook::AddressCard& card, QObject* parent);
    void reset();
    const std::vector<GridColumn>& columns() const;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    addressbook::AddressCard& m_card;
};

class DocumentsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    DocumentsModel(addressbook::AddressCard& card, QObject* parent);
    void reset();
    const std::vector<GridColumn>& columns() const;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    addressbook::AddressCard& m_card;
};

// Sets the widths of a grid's columns from their definitions.
void ApplyColumnWidths(QTableView* grid, const std::vector<GridColumn>& columns);
// Moves the section of a clicked column to `visual` and marks it sorted.
void MoveSortedSection(QTableView* grid, int logical, int visual);

} // namespace orv::ui

#pragma once

#include "core/GridColumns.h"
#include "core/db/Query.h"
#include "ui/ListGridBinder.h"

#include <QDialog>

#include <functional>
#include <vector>

class QHBoxLayout;
class QPushButton;

namespace orv::ui {

class FindBox;
class ListGrid;
class PrintService;

// The frame of every list window: a resizable window with its command row,
// the find box and the grid, bound to the list's logic by a ListGridBinder.
// A window derives from it and from its list's view interface; it makes its
// buttons, grid and model, and forwards its view calls to showRows and
// showMarks.  All list behaviour stays in the logic (orv::ListBrowser).
class ListWindow : public QDialog {
    Q_OBJECT
public:
    // The print dialog; without it "Tisk" is not shown.
    void setPrintService(PrintService* service);
    // Closes the find box without taking the focus, then the window.
    void reject() override;

protected:
    ListWindow(const char* objectName, const QString& title, QSize size, QWidget* parent);

    // The command row on top, the find box, the grid taking the height and
    // `below` (if any) under it.
    void layOut(QHBoxLayout* commands, QWidget* below = nullptr);
    // Ties m_grid and m_find to the list's commands; `columns` are the
    // model's sections, `idAt` the ID of a model row.
    void bindGrid(MessagePort& port, std::vector<GridColumn> columns, std::function<qint64(int row)> idAt,
                  ListGridCommands commands);
    // After the logic read, sorted or moved the query (see ListGridBinder).
    void showRows(const db::Query& query, const std::function<void()>& refill);
    void showMarks();

    void showEvent(QShowEvent* event) override;

    ListGrid* m_grid = nullptr;
    FindBox* m_find = nullptr;
    QPushButton* m_print = nullptr; // made hidden by the window
    PrintService* m_printService = nullptr;

private:
    ListGridBinder* m_binder = nullptr;
};

} // namespace orv::ui

#include "ui/ListWindow.h"

#include "ui/AddressGrids.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::ui {

ListWindow::ListWindow(const char* objectName, const QString& title, QSize size, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QLatin1String(objectName));
    setWindowTitle(title);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    resize(size);
}

void ListWindow::layOut(QHBoxLayout* commands, QWidget* below) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(commands);
    layout->addWidget(m_find, 0, Qt::AlignLeft);
    layout->addWidget(m_grid, 1);
    if (below)
        layout->addWidget(below);
}

void ListWindow::bindGrid(MessagePort& port, std::vector<GridColumn> columns,
                          std::function<qint64(int row)> idAt, ListGridCommands commands) {
    m_binder = new ListGridBinder(this, port, m_grid, m_find, std::move(columns), std::move(idAt),
                                  std::move(commands));
}

void ListWindow::showRows(const db::Query& query, const std::function<void()>& refill) {
    m_binder->rowsChanged(query, refill);
}

void ListWindow::showMarks() {
    m_binder->marksChanged();
}

void ListWindow::setPrintService(PrintService* service) {
    m_printService = service;
    m_print->setVisible(service != nullptr);
}

void ListWindow::reject() {
    m_binder->closeFind();
    QDialog::reject();
}

void ListWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_grid->setFocus();
}

} // namespace orv::ui

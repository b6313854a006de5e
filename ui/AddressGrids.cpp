#include "ui/AddressGrids.h"

#include "addressbook/Grids.h"
#include "ui/GridLayout.h"
#include "ui/PriceListModel.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace orv::ui {

ListGrid::ListGrid(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setItemDelegate(new MarkedRowDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void ListGrid::showRow(int row) {
    const QSignalBlocker block(selectionModel());
    if (row < 0 || row >= model()->rowCount()) {
        setCurrentIndex({});
        viewport()->update();
        return;
    }
    int column = currentIndex().isValid() ? currentIndex().column() : horizontalHeader()->logicalIndex(0);
    if (column < 0)
        column = 0;
    const QModelIndex index = model()->index(row, column);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
    viewport()->update();
}

void ListGrid::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        onEnter();
        return;
    }
    if (onToggleMark && e->key() == Qt::Key_Insert && e->modifiers() == Qt::NoModifier) {
        const int row = currentIndex().row();
        if (row >= 0) {
            onToggleMark(row);
            if (row + 1 < model()->rowCount())
                setCurrentIndex(model()->index(row + 1, currentIndex().column()));
        }
        return;
    }
    const QString text = e->text();
    if (!text.isEmpty() && text.at(0).unicode() > 31 && text.at(0).unicode() != 127 &&
        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        onType(text);
        return;
    }
    QTableView::keyPressEvent(e);
}

void ListGrid::mousePressEvent(QMouseEvent* e) {
    const int row = rowAt(e->position().toPoint().y());
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (onToggleMark && e->button() == Qt::LeftButton && row >= 0 && mods != Qt::NoModifier) {
        setFocus(Qt::MouseFocusReason);
        const int from = currentIndex().isValid() ? currentIndex().row() : row;
        const int column = std::max(columnAt(e->position().toPoint().x()), 0);
        setCurrentIndex(model()->index(row, column));
        if (mods == Qt::ControlModifier)
            onToggleMark(row);
        else if (onMarkRange)
            onMarkRange(std::min(from, row), std::max(from, row));
        return;
    }
    QTableView::mousePressEvent(e);
}

FindBox::FindBox(QWidget* parent, const char* objectName, QWidget* grid) : FindBox(parent) {
    setObjectName(QLatin1String(objectName));
    m_grid = grid;
}

FindBox::FindBox(QWidget* parent) : QLineEdit(parent) {
    setToolTip(QStringLiteral("vyhledávací políčko zavřete klávesou Tab"));
    setPlaceholderText(QStringLiteral("vyhledávací políčko zavřete klávesou Tab"));
    hide();
}

void FindBox::open(const QString& typed) {
    if (auto* view = qobject_cast<QTableView*>(m_grid)) {
        const QHeaderView* header = view->horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical) && header->sectionSize(logical) > 30) {
                setFixedWidth(std::max(header->sectionSize(logical), 120));
                break;
            }
        }
    }
    show();
    setFocus();
    // Setting the text runs the search.
    setText(text() + typed);
}

void FindBox::close(bool focusGrid) {
    if (isHidden())
        return;
    {
        const QSignalBlocker block(this);
        clear();
    }
    hide();
    if (focusGrid)
        m_grid->setFocus();
}

bool FindBox::event(QEvent* e) {
    // Tab must reach the box before the dialog moves the focus with it.
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter ||
            key == Qt::Key_Escape) {
            close(true);
            return true;
        }
    }
    return QLineEdit::event(e);
}

void FindBox::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    close(false);
}

// --- working sets -----------------------------------------------------------

ContactsModel::ContactsModel(addressbook::AddressCard& card, QObject* parent)
    : QAbstractTableModel(parent), m_card(card) {}

void ContactsModel::reset() {
    beginResetModel();
    endResetModel();
}

const std::vector<GridColumn>& ContactsModel::columns() const {
    return addressbook::ContactColumns();
}

int ContactsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_card.contacts.size());
}

int ContactsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns().size());
}

QVariant ContactsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const addressbook::ContactRow& row = m_card.contacts[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole)
        return row.value(columns()[static_cast<std::size_t>(index.column())].fieldName);
    if (role == Qt::FontRole && row.zobrazit) {
        // The primary contact, the one an offer shows, stands out.
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}

QVariant ContactsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section >= 0 && section < columnCount()) {
        if (role == Qt::DisplayRole)
            return columns()[static_cast<std::size_t>(section)].title;
        if (role == FieldNameRole)
            return columns()[static_cast<std::size_t>(section)].fieldName;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

DocumentsModel::DocumentsModel(addressbook::AddressCard& card, QObject* parent)
    : QAbstractTableModel(parent), m_card(card) {}

void DocumentsModel::reset() {
    beginResetModel();
    endResetModel();
}

const std::vector<GridColumn>& DocumentsModel::columns() const {
    return addressbook::DocumentColumns();
}

int DocumentsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_card.documents.size());
}

int DocumentsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns().size());
}

QVariant DocumentsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const addressbook::DocumentRow& row = m_card.documents[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case 0:
        if (role == Qt::DecorationRole && !row.iconPath.isEmpty()) {
            static QFileIconProvider icons;
            return icons.icon(QFileInfo(row.iconPath));
        }
        return {};
    case 1:
        return role == Qt::DisplayRole ? QVariant(row.popis) : QVariant();
    default:
        if (role == Qt::DisplayRole)
            return row.file;
        if (role == Qt::ToolTipRole && row.copyFile)
            return QStringLiteral("Soubor se zkopíruje do sdílené složky při uložení adresy.");
        return {};
    }
}

QVariant DocumentsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section >= 0 && section < columnCount()) {
        if (role == Qt::DisplayRole)
            return columns()[static_cast<std::size_t>(section)].title;
        if (role == FieldNameRole)
            return columns()[static_cast<std::size_t>(section)].fieldName;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

void ApplyColumnWidths(QTableView* grid, const std::vector<GridColumn>& columns) {
    QHeaderView* header = grid->horizontalHeader();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int width = columns[i].width;
        if (width < header->minimumSectionSize())
            header->setMinimumSectionSize(std::max(width, 1));
        header->resizeSection(static_cast<int>(i), width);
    }
}

void MoveSortedSection(QTableView* grid, int logical, int visual) {
    QHeaderView* header = grid->horizontalHeader();
    header->moveSection(header->visualIndex(logical), visual);
    header->setSortIndicator(logical, Qt::AscendingOrder);
}

} // namespace orv::ui

#include "ui/PriceListModel.h"

#include "pricelist/ItemCard.h"
#include "ui/GridLayout.h"

#include <QColor>
#include <QFont>
#include <QPalette>

#include <cmath>

using namespace orv::pricelist;

namespace orv::ui {

QString moneyText(double value) {
    const double rounded = std::round(value * 100.0) / 100.0;
    const QString digits = QString::number(std::fabs(rounded), 'f', 2);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString out;
    for (qsizetype i = 0; i < point; ++i) {
        if (i > 0 && (point - i) % 3 == 0)
            out += QLatin1Char(' ');
        out += digits.at(i);
    }
    out += QLatin1Char(',');
    out += digits.mid(point + 1);
    // -0,00 would only confuse.
    if (rounded < 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

PriceListModel::PriceListModel(db::Query& query, std::vector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_query(query), m_columns(std::move(columns)) {
    for (const GridColumn& c : m_columns) {
        const QString f = c.fieldName.toUpper();
        if (f == QLatin1String("PRCENABDPH") || f == QLatin1String("PRCENASDPH"))
            m_kinds.push_back(Kind::Money);
        else if (f == QLatin1String("NAKCENA"))
            m_kinds.push_back(Kind::Purchase);
        else if (f == QLatin1String("SAZBADPH"))
            m_kinds.push_back(Kind::Rate);
        else
            m_kinds.push_back(Kind::Text);
    }
    reset();
}

void PriceListModel::reset() {
    beginResetModel();
    m_indexes.clear();
    const bool open = m_query.isOpen();
    for (const GridColumn& c : m_columns)
        m_indexes.push_back(open ? m_query.columnIndex(c.fieldName) : -1);
    m_idColumn = open ? m_query.columnIndex(QStringLiteral("ID")) : -1;
    m_errorColumn = open ? m_query.columnIndex(QStringLiteral("Chyba")) : -1;
    endResetModel();
}

int PriceListModel::columnOfField(const QString& field) const {
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].fieldName.compare(field, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

qint64 PriceListModel::idAt(int row) const {
    if (m_idColumn < 0 || m_idColumn >= m_query.rows().columnCount() || row < 0 || row >= rowCount())
        return 0;
    return m_query.field(row, m_idColumn).toInt();
}

int PriceListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_query.isOpen() ? 0 : m_query.rowCount();
}

int PriceListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QString PriceListModel::text(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    const int source = m_indexes[static_cast<std::size_t>(column)];
    // A query read again with other columns before reset() shows blanks.
    if (source < 0 || source >= m_query.rows().columnCount())
        return {};
    const db::Field f = m_query.field(row, source);
    switch (m_kinds[static_cast<std::size_t>(column)]) {
    case Kind::Purchase:
        if (!purchasePricesVisible())
            return {};
        [[fallthrough]];
    case Kind::Money:
        return f.isNull() ? QString() : moneyText(f.toDouble());
    case Kind::Rate:
        return f.isNull() ? QString() : pricelist::vatRateText(f.toDouble());
    case Kind::Text:
        break;
    }
    return f.toString();
}

QVariant PriceListModel::data(const QModelIndex& index, int role) const {
    // Runs inside painting, where nothing may throw: the window's callbacks
    // (marks, purchase prices) reach the logic.
    try {
        return cell(index, role);
    } catch (const std::exception&) {
        return {};
    }
}

QVariant PriceListModel::cell(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int row = index.row();
    const bool hasErrorColumn = m_errorColumn >= 0 && m_errorColumn < m_query.rows().columnCount();
    const Kind kind = m_kinds[static_cast<std::size_t>(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return text(row, index.column());
    case Qt::TextAlignmentRole:
        return kind == Kind::Text ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                  : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        if (hasErrorColumn && m_query.field(row, m_errorColumn).toBool())
            return QColor(Qt::red);
        return {};
    case Qt::FontRole:
        if (hasErrorColumn && m_query.field(row, m_errorColumn).toBool()) {
            QFont font;
            font.setStrikeOut(true);
            return font;
        }
        return {};
    case MarkedRole:
        return isMarked && isMarked(idAt(row));
    case CurrentRole:
        return row == m_query.position();
    case Qt::ToolTipRole:
        // The one-letter availability reads in words.
        if (isAvailabilityColumn(index.column())) {
            const int i = pricelist::availabilityIndex(text(row, index.column()));
            return i > 0 ? pricelist::availabilityCaptions().value(i) : QVariant();
        }
        return {};
    default:
        return {};
    }
}

QVariant PriceListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section >= 0 && section < columnCount()) {
        const GridColumn& c = m_columns[static_cast<std::size_t>(section)];
        if (role == Qt::DisplayRole)
            return c.title;
        if (role == FieldNameRole)
            return c.fieldName;
        if (role == Qt::TextAlignmentRole)
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        if (role == Qt::ToolTipRole && isAvailabilityColumn(section))
            return availabilityTip();
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool PriceListModel::isAvailabilityColumn(int column) const {
    return column >= 0 && column < columnCount() &&
           m_columns[static_cast<std::size_t>(column)].fieldName.compare(QLatin1String("Dostupnost"),
                                                                         Qt::CaseInsensitive) == 0;
}

QString PriceListModel::availabilityTip() {
    const QStringList captions = pricelist::availabilityCaptions().mid(1);
    return QStringLiteral("Dostupnost: ") + captions.join(QStringLiteral(", "));
}

bool PriceListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                   int role) {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return false;
    m_columns[static_cast<std::size_t>(section)].title = value.toString();
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}

void MarkedRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!index.data(PriceListModel::MarkedRole).toBool())
        return;
    const bool current = index.data(PriceListModel::CurrentRole).toBool();
    const QColor back = current ? QColor(0, 0, 128) : QColor(192, 192, 192);
    const QColor fore = current ? QColor(Qt::white) : QColor(Qt::black);
    // The grid's own highlight would hide the mark.
    option->state &= ~QStyle::State_Selected;
    option->backgroundBrush = back;
    if (!index.data(Qt::ForegroundRole).isValid())
        option->palette.setColor(QPalette::Text, fore);
    else if (current)
        option->palette.setColor(QPalette::Text, QColor(255, 128, 128));
}

} // namespace orv::ui

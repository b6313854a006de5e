#include "ui/offercard/OfferItemModel.h"

#include "offers/EditOffer.h"
#include "offers/Grids.h"
#include "ui/GridLayout.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QStyle>

namespace orv::ui {

using offers::OfferItemRow;

namespace {

// Tints of the columns the eye looks for first.
QColor tintOf(const QString& field) {
    if (field == QLatin1String("PCSDPHMJ"))
        return QColor(0xE4, 0xE4, 0xE4);
    if (field == QLatin1String("PCSDPHPOL"))
        return QColor(0xDD, 0xE6, 0xF0);
    if (field == QLatin1String("ZiskPol"))
        return QColor(0xE2, 0xF4, 0xE2);
    if (field == QLatin1String("NakCena"))
        return QColor(0xFF, 0xFB, 0xDC);
    if (field == QLatin1String("NakCenaPol"))
        return QColor(0xFF, 0xEB, 0xD6);
    return QColor();
}

bool isPurchaseColumn(const QString& f) {
    return f == QLatin1String("NakCena") || f == QLatin1String("NakCenaPol") ||
           f == QLatin1String("ZiskMJ") || f == QLatin1String("ZiskPol") || f == QLatin1String("Marze") ||
           f == QLatin1String("Rabat");
}

} // namespace

const std::vector<OfferItemModel::Column>& OfferItemModel::Columns() {
    static const std::vector<Column> columns = {
        {QStringLiteral("C"), QStringLiteral("C"), 22, false},
        {QStringLiteral("N"), QStringLiteral("N"), 22, false},
        {QStringLiteral("I"), QStringLiteral("I"), 22, false},
        {QStringLiteral("Popis"), QStringLiteral("Popis"), 261, true},
        {QStringLiteral("Katalog"), QStringLiteral("Katalog"), 124, true},
        {QStringLiteral("PCBDPHMJ"), QStringLiteral("Za m.j. bez DPH"), 112, false},
        {QStringLiteral("PCSDPHMJ"), QStringLiteral("Za m.j. s DPH"), 112, false},
        {QStringLiteral("PocetMJ"), QStringLiteral("Počet"), 80, false},
        {QStringLiteral("MJ"), QStringLiteral("m.j."), 64, false},
        {QStringLiteral("PCBDPHPOL"), QStringLiteral("Celkem bez DPH"), 112, false},
        {QStringLiteral("PCSDPHPOL"), QStringLiteral("Celkem s DPH"), 112, false},
        {QStringLiteral("SazbaDPH"), QStringLiteral("DPH %"), 48, false},
        {QStringLiteral("Sleva"), QStringLiteral("Sleva %"), 53, false},
        {QStringLiteral("Marze"), QStringLiteral("Marže %"), 64, false},
        {QStringLiteral("Rabat"), QStringLiteral("Rabat %"), 64, false},
        {QStringLiteral("NakCena"), QStringLiteral("Nák. cena za m.j."), 112, false},
        {QStringLiteral("NakCenaPol"), QStringLiteral("Celkem nák. cena"), 112, false},
        {QStringLiteral("ZiskMJ"), QStringLiteral("Zisk za m.j."), 90, false},
        {QStringLiteral("ZiskPol"), QStringLiteral("Celkem zisk"), 90, false},
        {QStringLiteral("CenHladina"), QStringLiteral("Hladina"), 90, false},
        {QStringLiteral("Identif"), QStringLiteral("Identifikátory"), 124, false},
        {QStringLiteral("Poradi"), QStringLiteral("# Pořadí"), 69, true},
    };
    return columns;
}

OfferItemModel::OfferItemModel(offers::OfferCard& card, QObject* parent)
    : QAbstractTableModel(parent), m_card(card) {}

int OfferItemModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_card.items().size());
}

int OfferItemModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Columns().size());
}

void OfferItemModel::reset() {
    beginResetModel();
    endResetModel();
}

QVariant OfferItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == FieldNameRole && section >= 0 && section < columnCount())
        return Columns()[section].field;
    if (orientation == Qt::Vertical) {
        // The left edge shows the marks.
        if (role == Qt::DisplayRole && section < rowCount())
            return m_card.items()[section].marked ? QStringLiteral("✔") : QString();
        return {};
    }
    if (role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return Columns()[section].title;
    return {};
}

QVariant OfferItemModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const OfferItemRow& row = m_card.items()[index.row()];
    const QString& f = Columns()[index.column()].field;
    const pricing::OfferItem& p = row.price;
    const bool textual = row.isHeadingOrText();
    switch (role) {
    case Qt::DecorationRole: {
        if (index.column() > 2)
            return {};
        // Made once: the style builds an icon anew on every call.
        static const QIcon icons[] = {QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                      QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning),
                                      QApplication::style()->standardIcon(QStyle::SP_DialogNoButton)};
        const bool shown[] = {row.CisloKarty > 0, row.Nakladova, row.IgnorHr};
        return shown[index.column()] ? QVariant(icons[index.column()]) : QVariant();
    }
    case Qt::FontRole:
        if (p.Nadpisova) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ForegroundRole:
        if (row.Nakladova && !textual)
            return QColor(Qt::red);
        return {};
    case Qt::BackgroundRole: {
        if (row.marked)
            return QColor(0xC8, 0xC8, 0xC8);
        const QColor tint = tintOf(f);
        return tint.isValid() ? QVariant(tint) : QVariant();
    }
    case Qt::TextAlignmentRole:
        if (f == QLatin1String("Popis") || f == QLatin1String("Katalog") || f == QLatin1String("MJ") ||
            f == QLatin1String("CenHladina") || f == QLatin1String("Identif"))
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::DisplayRole:
        break;
    default:
        return {};
    }
    if (f == QLatin1String("Popis"))
        return row.Popis;
    if (f == QLatin1String("Poradi"))
        return row.Poradi;
    if (textual || f.size() == 1)
        return {};
    if (!m_purchase && isPurchaseColumn(f))
        return {};
    if (f == QLatin1String("Katalog"))
        return row.Katalog;
    if (f == QLatin1String("MJ"))
        return row.MJ;
    if (f == QLatin1String("CenHladina"))
        return row.CenHladina.isEmpty() ? QStringLiteral("<zákl. prodejní>") : row.CenHladina;
    if (f == QLatin1String("Identif"))
        return row.Identif;
    if (f == QLatin1String("PocetMJ"))
        return offers::FormatQuantity(p.PocetMJ);
    const std::pair<const char*, double> money[] = {
        {"PCBDPHMJ", p.PCBDPHMJ},     {"PCSDPHMJ", p.PCSDPHMJ}, {"PCBDPHPOL", p.PCBDPHPOL},
        {"PCSDPHPOL", p.PCSDPHPOL},   {"SazbaDPH", p.SazbaDPH}, {"Sleva", p.Sleva},
        {"Marze", p.Marze},           {"Rabat", p.Rabat},       {"NakCena", p.NakCena},
        {"NakCenaPol", p.NakCenaPol}, {"ZiskMJ", p.ZiskMJ},     {"ZiskPol", p.ZiskPol},
    };
    for (const auto& [name, value] : money)
        if (f == QLatin1String(name))
            return offers::FormatMoney(value);
    return {};
}

} // namespace orv::ui

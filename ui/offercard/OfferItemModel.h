#pragma once

// The item grid's model over the card's working rows.

#include "offers/OfferCard.h"

#include <QAbstractTableModel>

#include <vector>

namespace orv::ui {

class OfferItemModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
        int width;
        bool sortable;
    };
    static const std::vector<Column>& Columns(); // C, N, I, then the catalogue

    explicit OfferItemModel(offers::OfferCard& card, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void reset();
    void setPurchaseVisible(bool on) { m_purchase = on; }

private:
    offers::OfferCard& m_card;
    bool m_purchase = true;
};

} // namespace orv::ui

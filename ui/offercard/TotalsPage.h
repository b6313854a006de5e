#pragma once

// The offer's totals under the items, its price level and the bulk commands
// on the items.

#include "offers/BulkOperations.h"
#include "ui/offercard/OfferCardPage.h"

#include <memory>

namespace Ui {
class TotalsPage;
}

namespace orv::ui {

class TotalsPage : public OfferCardPage {
    Q_OBJECT
public:
    explicit TotalsPage(QWidget* parent = nullptr);
    ~TotalsPage() override;

    void load() override;
    // The totals drawn anew.
    void refresh();
    // The offer's price level and whether it follows the address.
    void refreshLevel();

protected:
    void attached() override;

private:
    void bulk(offers::BulkField field);

    std::unique_ptr<Ui::TotalsPage> m_ui;
};

} // namespace orv::ui

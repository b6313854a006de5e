#pragma once

// "Položky nabídky": the item grid with its commands, marks, search and the
// sums of the marked rows under it.

#include "ui/offercard/OfferCardPage.h"

#include <memory>

class QLineEdit;
class QTableView;

namespace Ui {
class ItemsPage;
}

namespace orv::ui {

class ItemsPage : public OfferCardPage {
    Q_OBJECT
public:
    explicit ItemsPage(QWidget* parent = nullptr);
    ~ItemsPage() override;

    void load() override;
    // The rows, the current one, the marks and their sums drawn anew.
    void refresh();
    QTableView* grid() const;

protected:
    void attached() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addFromPriceList();
    void titleClicked(int section);
    void markAll(bool on);
    void openSearch(const QString& text);
    void closeSearch();

    std::unique_ptr<Ui::ItemsPage> m_ui;
    QLineEdit* m_search = nullptr; // the grid's search box while open
    int m_searchColumn = -1;
};

} // namespace orv::ui

#pragma once

#include "core/Session.h"
#include "core/UserSettings.h"
#include "pricelist/ItemCard.h"
#include "pricelist/PriceListBrowser.h"
#include "ui/BulkWizardWindows.h"
#include "ui/IdentifierWindows.h"
#include "ui/ItemFilterWindows.h"
#include "ui/PriceLevelWindows.h"
#include "ui/PriceListDialogs.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTabBar;
class QTableView;
class QWidget;

namespace orv::ui {

using pricelist::PriceListBrowser;
using pricelist::PriceListMode;
using pricelist::PriceListPhase;
using pricelist::PriceListWindow;

class PriceGrid;
class PriceListModel;

// The price list window "Ceník": the sheets as tabs, the groups of the
// active sheet in the left panel, the items on the right.  All behaviour is
// the browser's; the window draws its queries and forwards its commands.
// Created once and reused; it binds its placement, the browse state and the
// layouts of both grids to the user settings given.
class TfrmZasoby : public QDialog, public PriceListWindow {
    Q_OBJECT
public:
    explicit TfrmZasoby(Session& session, UserSettings* settings = nullptr, QWidget* parent = nullptr);
    ~TfrmZasoby() override;

    Outcome ShowPriceList(PriceListMode mode, bool closeAfter, PriceListPhase phase);
    PriceListBrowser& browser() { return m_browser; }

    // The company's settings the item card needs (VAT rates, picture
    // folder, currency), read at every opening of the card.
    std::function<pricelist::ItemCardSettings()> itemCardSettings;

    // The windows repricing and bulk setting open: this window's choosers and both wizards. The main
    // window's "Operace s ceníkem" starts them with these too.
    pricelist::BulkWizardServices bulkWizardServices();

    // Redraws the purchase prices after session.purchasePricesVisible changed.
    void purchasePricesChanged();

    // PriceListWindow
    using QDialog::exec;
    Outcome exec(PriceListBrowser& browser) override;
    void tabsChanged() override;
    void groupsChanged() override;
    void itemsChanged() override;
    void marksChanged() override;
    void buttonsChanged() override;
    void focusItemGrid() override;
    void focusGroupGrid() override;

    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class CardWindow;

    void build();
    void bindSettings();
    void applySettings();
    void collectSettings();
    void applyCatalogueWidths(QTableView* grid, const GridDefinition& grid_);
    void showPanels();
    void applyPanelWidth();
    bool panelWidthChosen() const;
    int fittedPanelWidth() const;
    void updateSortIndicators();
    void syncGrid(QTableView* grid, PriceListModel* model, const db::Query& query);
    void openSearch(bool groups, const QString& typed);
    void closeSearch(QLineEdit* box, bool focusGrid);
    void toggleMark(bool groups, int row);
    void markRange(bool groups, int from, int to);
    void activateItem();
    void confirm();
    void togglePurchasePrices();

    Session& m_session;
    UserSettings* m_settings;
    PriceListDialogs m_dialogs;
    PriceLevelDialogs m_levelDialogs;
    IdentifierDialogs m_identifierDialogs;
    ItemFilterDialogs m_filterDialogs;
    BulkWizardDialogs m_bulkWizards;
    std::unique_ptr<CardWindow> m_cardWindow;
    std::unique_ptr<pricelist::ItemCardService> m_itemCards;
    PriceListBrowser m_browser;

    QTabBar* m_tabs = nullptr;
    QSplitter* m_splitter = nullptr;
    QWidget* m_groupPanel = nullptr;
    QLabel* m_groupCaption = nullptr;
    QLabel* m_itemCaption = nullptr;
    QPushButton* m_hideGroups = nullptr;
    QPushButton* m_showGroups = nullptr;
    QLineEdit* m_findGroup = nullptr;
    QLineEdit* m_findItem = nullptr;
    PriceGrid* m_groupGrid = nullptr;
    PriceGrid* m_itemGrid = nullptr;
    PriceListModel* m_groupModel = nullptr;
    PriceListModel* m_itemModel = nullptr;

    QPushButton* m_ok = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_filter = nullptr;
    QAction* m_moveToGroup = nullptr;

    bool m_syncing = false;        // the window itself moves a grid
    bool m_groupRowMoving = false; // the user moves the group grid
    bool m_focusGroupsOnShow = false;
};

} // namespace orv::ui

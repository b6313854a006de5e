#include "ui/TfrmZasoby.h"

#include "core/GridColumns.h"
#include "core/Login.h"
#include "pricelist/Grids.h"
#include "ui/AddressGrids.h"
#include "ui/Command.h"
#include "ui/GridLayout.h"
#include "ui/PriceListModel.h"
#include "ui/TfrmKartaZasoby.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <tuple>

#include <algorithm>

using namespace orv::pricelist;

namespace orv::ui {

// A list grid of the price list: the shared list grid, always with marks,
// which also tells the window when it takes the focus (the current grid
// decides what the commands act on).
class PriceGrid : public ListGrid {
public:
    explicit PriceGrid(QWidget* parent) : ListGrid(parent) {
        onToggleMark = [](int) {};
        onMarkRange = [](int, int) {};
    }

    using QTableView::sizeHintForColumn; // the groups panel fits its width to the names

    std::function<void()> onFocus = [] {};

protected:
    void focusInEvent(QFocusEvent* e) override {
        ListGrid::focusInEvent(e);
        onFocus();
    }
};

// The item card window, made afresh for every card over the window that is
// active then.
class TfrmZasoby::CardWindow : public pricelist::ItemCardView {
public:
    explicit CardWindow(QWidget* fallback) : m_fallback(fallback) {}
    bool showItemCard(pricelist::ItemCardData& card, const pricelist::ItemCardContext& context) override {
        QWidget* modal = QApplication::activeModalWidget();
        TfrmKartaZasoby window(modal ? modal : m_fallback);
        return window.showItemCard(card, context);
    }

private:
    QWidget* m_fallback;
};

namespace {

// The small "S" that hides or shows the groups panel.
QPushButton* groupsSwitch(QWidget* parent, const char* name, const QString& tip) {
    auto* b = new QPushButton(QStringLiteral("S"), parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolTip(tip);
    const int side = b->fontMetrics().height() + 6;
    b->setFixedSize(side, side);
    return b;
}

QLabel* panelCaption(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setContentsMargins(6, 1, 6, 1);
    l->setAutoFillBackground(true);
    return l;
}

void highlightCaption(QLabel* caption, bool on) {
    QPalette p = caption->palette();
    const QPalette app = QApplication::palette();
    p.setColor(QPalette::Window, on ? app.color(QPalette::Highlight) : app.color(QPalette::Window));
    p.setColor(QPalette::WindowText,
               on ? app.color(QPalette::HighlightedText) : app.color(QPalette::WindowText));
    caption->setPalette(p);
    QFont f = caption->font();
    f.setBold(on);
    caption->setFont(f);
}

QLineEdit* searchBox(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setToolTip(QStringLiteral("vyhledávací políčko zavřete klávesou Tab"));
    e->setPlaceholderText(QStringLiteral("vyhledávací políčko zavřete klávesou Tab"));
    e->hide();
    return e;
}

} // namespace

TfrmZasoby::TfrmZasoby(Session& session, UserSettings* settings, QWidget* parent)
    : QDialog(parent), m_session(session), m_settings(settings), m_dialogs(this, *session.port),
      m_levelDialogs(this, *session.port), m_identifierDialogs(this, *session.port),
      m_filterDialogs(this, *session.port), m_bulkWizards(this, *session.port),
      m_cardWindow(std::make_unique<CardWindow>(this)), m_browser(session, {}, m_identifierDialogs.views()) {
    setObjectName(QStringLiteral("TfrmZasoby"));
    setWindowTitle(QStringLiteral("Ceník"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    resize(1180, 660);

    m_itemCards = std::make_unique<pricelist::ItemCardService>(session, *m_cardWindow, [this] {
        return itemCardSettings ? itemCardSettings() : pricelist::ItemCardSettings{};
    });
    m_itemCards->clearItemMarks = [this] { m_browser.clearItemMarks(); };
    // The item card's "..." of the price group: the group list in choose mode, on the item's group.
    m_itemCards->choosePriceGroup = [this](const QString& currentCode) -> std::optional<qint64> {
        qint64 chosen = 0;
        const qint64 current = pricelist::PriceGroupIdByCode(m_session.agenda, currentCode);
        if (pricelist::ShowPriceGroups(m_session, m_levelDialogs.views(), pricelist::PriceGroupListMode::Pick,
                                       current, &chosen) != Outcome::Chosen)
            return std::nullopt;
        return chosen;
    };
    m_itemCards->editIdentifiers = [this](QString& identif) {
        return pricelist::EditIdentifiers(m_session, m_identifierDialogs.views(), identif) == Outcome::Saved;
    };
    // The filter's "..." of the price group: the group list in choose mode on the remembered group.
    m_browser.itemFilter().choosePriceGroup = [this](qint64 currentId) -> std::optional<qint64> {
        qint64 chosen = 0;
        if (pricelist::ShowPriceGroups(m_session, m_levelDialogs.views(), pricelist::PriceGroupListMode::Pick,
                                       currentId, &chosen) != Outcome::Chosen)
            return std::nullopt;
        return chosen;
    };

    PriceListViews views;
    views.window = this;
    views.itemCard = m_itemCards.get();
    views.itemFilter = &m_filterDialogs;
    m_dialogs.fill(views);
    m_browser.setViews(views);

    build();
    if (m_settings)
        bindSettings();
    else {
        applyCatalogueWidths(m_itemGrid, PriceItemsGrid());
        applyCatalogueWidths(m_groupGrid, PriceGroupsGrid());
    }
    showPanels();
}

TfrmZasoby::~TfrmZasoby() = default;

void TfrmZasoby::build() {
    // ----- Commands -----
    auto* commands = new QHBoxLayout;
    commands->setSpacing(4);
    m_ok = commandButton(this, "btnOK", QStringLiteral("Přenést položku do nabídky (Enter)"));
    m_ok->hide();
    QPushButton* add = commandButton(this, "btnPridat", QStringLiteral("Přidat"));
    auto* addMenu = new QMenu(add);
    QAction* addItem = addMenu->addAction(QStringLiteral("Položku"));
    addItem->setObjectName(QStringLiteral("acPridatPolozku"));
    addItem->setShortcut(QKeySequence(Qt::ALT | Qt::Key_P));
    QAction* addGroup = addMenu->addAction(QStringLiteral("Skupinu"));
    addGroup->setObjectName(QStringLiteral("acPridatSkupinu"));
    QAction* addSheet = addMenu->addAction(QStringLiteral("List"));
    addSheet->setObjectName(QStringLiteral("acPridatList"));
    add->setMenu(addMenu);
    addAction(addItem);

    m_edit = commandButton(this, "btnOpravit", QStringLiteral("Opravit"));
    m_copy = commandButton(this, "btnKopirovat", QStringLiteral("Kopírovat"));
    m_delete = commandButton(this, "btnVyjmout", QStringLiteral("Vyjmout"));
    QPushButton* refresh = commandButton(this, "btnObnovit", QStringLiteral("Obnovit"));
    m_filter = commandButton(this, "btnFiltr", QStringLiteral("Filtr"));
    m_filter->setToolTip(QStringLiteral("Filtr seznamu"));
    QPushButton* other = commandButton(this, "btnOstatni", QStringLiteral("Ostatní"));
    auto* otherMenu = new QMenu(other);
    m_moveToGroup = otherMenu->addAction(QStringLiteral("Přesunout do skupiny..."));
    m_moveToGroup->setObjectName(QStringLiteral("acPresunoutDoSkupiny"));
    QAction* moveToSheet = otherMenu->addAction(QStringLiteral("Přesunout do listu..."));
    moveToSheet->setObjectName(QStringLiteral("acPresunoutDoListu"));
    otherMenu->addSeparator();
    QAction* reprice = otherMenu->addAction(QStringLiteral("Přecenit nákupní a prodejní ceny"));
    reprice->setObjectName(QStringLiteral("acPrecenit"));
    QAction* bulkSet = otherMenu->addAction(QStringLiteral("Hromadně nastavit údaje na položkách"));
    bulkSet->setObjectName(QStringLiteral("acHromadneNastaveni"));
    other->setMenu(otherMenu);
    QPushButton* sheets = commandButton(this, "btnListy", QStringLiteral("Listy"));
    QPushButton* close = commandButton(this, "btnZavrit", QStringLiteral("Zavřít"));
    m_edit->setToolTip(QStringLiteral("Alt+O"));
    m_copy->setToolTip(QStringLiteral("Alt+K"));
    sheets->setToolTip(QStringLiteral("Alt+L"));
    close->setToolTip(QStringLiteral("Esc"));

    commands->addWidget(m_ok);
    for (QPushButton* b : {add, m_edit, m_copy, m_delete, refresh, m_filter, other, sheets})
        commands->addWidget(b);
    commands->addStretch(1);
    commands->addWidget(close);

    // ----- Sheets as tabs -----
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("tcListy"));
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(true);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setFocusPolicy(Qt::NoFocus);

    // ----- Groups panel -----
    m_groupPanel = new QWidget(this);
    m_groupPanel->setObjectName(QStringLiteral("panSkupiny"));
    auto* groupLayout = new QVBoxLayout(m_groupPanel);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->setSpacing(2);
    auto* groupHead = new QHBoxLayout;
    groupHead->setSpacing(4);
    m_hideGroups = groupsSwitch(m_groupPanel, "btnSkrytSkupiny", QStringLiteral("Skrýt skupiny (Alt+S)"));
    m_groupCaption = panelCaption(m_groupPanel, "lblSkupiny", QStringLiteral("Skupiny"));
    m_findGroup = searchBox(m_groupPanel, "edtHledatSkupiny");
    groupHead->addWidget(m_hideGroups);
    groupHead->addWidget(m_groupCaption);
    groupHead->addWidget(m_findGroup);
    groupHead->addStretch(1);
    m_groupGrid = new PriceGrid(m_groupPanel);
    m_groupGrid->setObjectName(QStringLiteral("grSkupiny"));
    m_groupModel = new PriceListModel(m_browser.groups(), PriceGroupsGrid().columns, this);
    m_groupModel->isMarked = [this](qint64 id) { return m_browser.isGroupMarked(id); };
    m_groupGrid->setModel(m_groupModel);
    // The names take whatever the panel has, so a wider panel shows longer names.
    m_groupGrid->horizontalHeader()->setSectionResizeMode(
        m_groupModel->columnOfField(QStringLiteral("Nazev")), QHeaderView::Stretch);
    groupLayout->addLayout(groupHead);
    groupLayout->addWidget(m_groupGrid, 1);

    // ----- Items panel -----
    auto* itemPanel = new QWidget(this);
    itemPanel->setObjectName(QStringLiteral("panPolozky"));
    auto* itemLayout = new QVBoxLayout(itemPanel);
    itemLayout->setContentsMargins(0, 0, 0, 0);
    itemLayout->setSpacing(2);
    auto* itemHead = new QHBoxLayout;
    itemHead->setSpacing(4);
    m_showGroups = groupsSwitch(itemPanel, "btnZobrazitSkupiny", QStringLiteral("Zobrazit skupiny (Alt+S)"));
    m_itemCaption = panelCaption(itemPanel, "lblPolozky", QStringLiteral("Položky"));
    m_findItem = searchBox(itemPanel, "edtHledatPolozky");
    itemHead->addWidget(m_showGroups);
    itemHead->addWidget(m_itemCaption);
    itemHead->addWidget(m_findItem);
    itemHead->addStretch(1);
    m_itemGrid = new PriceGrid(itemPanel);
    m_itemGrid->setObjectName(QStringLiteral("grZasoby"));
    m_itemModel = new PriceListModel(m_browser.items(), PriceItemsGrid().columns, this);
    m_itemModel->isMarked = [this](qint64 id) { return m_browser.isItemMarked(id); };
    m_itemModel->purchasePricesVisible = [this] { return m_session.purchasePricesVisible; };
    m_itemGrid->setModel(m_itemModel);
    itemLayout->addLayout(itemHead);
    itemLayout->addWidget(m_itemGrid, 1);

    // Both heads are as tall as a search box, so that opening one moves nothing.
    const int headHeight = m_findItem->sizeHint().height();
    for (QLabel* l : {m_groupCaption, m_itemCaption})
        l->setFixedHeight(headHeight);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splSkupiny"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_groupPanel);
    m_splitter->addWidget(itemPanel);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(commands);
    layout->addWidget(m_tabs);
    layout->addWidget(m_splitter, 1);

    // ----- Wiring -----
    // Every command runs guarded: a database error is shown and the window stays.
    const auto cmd = [this](auto command) { return guarded(*m_session.port, std::move(command)); };
    connectOnce(m_ok, cmd([this] { confirm(); }));
    connect(addItem, &QAction::triggered, this, cmd([this] { m_browser.addItem(); }));
    connect(addGroup, &QAction::triggered, this, cmd([this] { m_browser.addGroup(); }));
    connect(addSheet, &QAction::triggered, this, cmd([this] { m_browser.addSheet(); }));
    connectOnce(m_edit, cmd([this] { m_browser.edit(); }));
    connectOnce(m_copy, cmd([this] { m_browser.copy(); }));
    connectOnce(m_delete, cmd([this] { m_browser.remove(); }));
    connectOnce(refresh, cmd([this] { m_browser.refresh(); }));
    connectOnce(m_filter, cmd([this] { m_browser.applyItemFilter(); }));
    connectOnce(sheets, cmd([this] { m_browser.showSheets(); }));
    connect(close, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(m_moveToGroup, &QAction::triggered, this, cmd([this] { m_browser.moveToGroup(); }));
    connect(moveToSheet, &QAction::triggered, this, cmd([this] { m_browser.moveToSheet(); }));
    connect(reprice, &QAction::triggered, this, cmd([this] {
                m_browser.bulkOnMarks([this](pricelist::PassScope scope) {
                    return pricelist::StartRepricing(m_session, bulkWizardServices(), std::move(scope));
                });
            }));
    connect(bulkSet, &QAction::triggered, this, cmd([this] {
                m_browser.bulkOnMarks([this](pricelist::PassScope scope) {
                    return pricelist::StartBulkSet(m_session, bulkWizardServices(), std::move(scope));
                });
            }));
    connect(m_hideGroups, &QPushButton::clicked, this, cmd([this] { m_browser.toggleGroups(); }));
    connect(m_showGroups, &QPushButton::clicked, this, cmd([this] { m_browser.toggleGroups(); }));

    connect(keyAction(this, "acOpravit", QKeySequence(Qt::ALT | Qt::Key_O)), &QAction::triggered, this,
            cmd([this] {
                if (m_edit->isEnabled())
                    m_browser.edit();
            }));
    connect(keyAction(this, "acKopirovat", QKeySequence(Qt::ALT | Qt::Key_K)), &QAction::triggered, this,
            cmd([this] {
                if (m_copy->isEnabled())
                    m_browser.copy();
            }));
    connect(keyAction(this, "acListy", QKeySequence(Qt::ALT | Qt::Key_L)), &QAction::triggered, this,
            cmd([this] { m_browser.showSheets(); }));
    connect(keyAction(this, "acSkupiny", QKeySequence(Qt::ALT | Qt::Key_S)), &QAction::triggered, this,
            cmd([this] { m_browser.toggleGroups(); }));
    connect(keyAction(this, "acSHNC", QKeySequence(Qt::CTRL | Qt::Key_Q)), &QAction::triggered, this,
            cmd([this] { togglePurchasePrices(); }));
    // Sheets from the keyboard, round the ends as tabs elsewhere do.
    const auto switchSheet = [this](int step) {
        const int count = m_tabs->count();
        if (count > 1)
            m_tabs->setCurrentIndex((m_tabs->currentIndex() + step + count) % count);
    };
    for (const auto& [name, key, step] :
         {std::tuple{"acDalsiList", QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
          std::tuple{"acPredchoziList", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
          std::tuple{"acPredchoziList2", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
          std::tuple{"acDalsiList2", QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
          std::tuple{"acPredchoziList3", QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}})
        connect(keyAction(this, name, key), &QAction::triggered, this,
                cmd([switchSheet, step] { switchSheet(step); }));

    // The letters of the Alt shortcuts above, underlined on their buttons.
    underlineAltLetter(add, QLatin1Char('P'));
    underlineAltLetter(m_edit, QLatin1Char('O'));
    underlineAltLetter(m_copy, QLatin1Char('K'));
    underlineAltLetter(sheets, QLatin1Char('L'));
    underlineAltLetter(m_hideGroups, QLatin1Char('S'));
    underlineAltLetter(m_showGroups, QLatin1Char('S'));
    deleteKeyPresses(m_groupGrid, m_delete);
    deleteKeyPresses(m_itemGrid, m_delete);

    connect(m_tabs, &QTabBar::currentChanged, this, cmd([this](int index) {
                if (!m_syncing)
                    m_browser.changeTab(index);
            }));
    // Only a width the user drags is kept; the default one fits the names anew
    // on every showing.  A drag to exactly the default width would read as
    // "not chosen", hence the pixel more.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
        if (!m_groupPanel->isVisible())
            return;
        const int width = m_splitter->sizes().value(0);
        m_browser.state().groupsPanelWidth = width == BrowseState{}.groupsPanelWidth ? width + 1 : width;
    });

    // The grids move the queries' current rows.
    connect(m_groupGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            cmd([this](const QModelIndex& current) {
                if (m_syncing || !current.isValid())
                    return;
                const QScopedValueRollback<bool> moving(m_groupRowMoving, true);
                m_browser.setCurrentGroupRow(current.row());
            }));
    connect(m_itemGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            cmd([this](const QModelIndex& current) {
                if (!m_syncing && current.isValid())
                    m_browser.setCurrentItemRow(current.row());
            }));
    m_groupGrid->onFocus = cmd([this] { m_browser.setGroupGridFocused(true); });
    m_itemGrid->onFocus = cmd([this] { m_browser.setGroupGridFocused(false); });
    m_groupGrid->onEnter = cmd([this] { m_browser.activateGroup(false); });
    m_itemGrid->onEnter = cmd([this] { activateItem(); });
    connect(m_groupGrid, &QTableView::doubleClicked, this, cmd([this] { m_browser.activateGroup(true); }));
    connect(m_itemGrid, &QTableView::doubleClicked, this, cmd([this] { activateItem(); }));
    m_groupGrid->onType = cmd([this](const QString& t) { openSearch(true, t); });
    m_itemGrid->onType = cmd([this](const QString& t) { openSearch(false, t); });
    m_groupGrid->onToggleMark = cmd([this](int row) { toggleMark(true, row); });
    m_itemGrid->onToggleMark = cmd([this](int row) { toggleMark(false, row); });
    m_groupGrid->onMarkRange = cmd([this](int from, int to) { markRange(true, from, to); });
    m_itemGrid->onMarkRange = cmd([this](int from, int to) { markRange(false, from, to); });

    connect(m_groupGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, cmd([this](int section) {
                m_browser.sortGroups(m_groupModel->columns()[static_cast<std::size_t>(section)].fieldName);
                updateSortIndicators();
            }));
    connect(m_itemGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, cmd([this](int section) {
                m_browser.sortItems(m_itemModel->columns()[static_cast<std::size_t>(section)].fieldName);
                updateSortIndicators();
            }));

    connect(m_findGroup, &QLineEdit::textChanged, this, cmd([this](const QString& text) {
                if (!text.isEmpty())
                    m_browser.findGroup(text);
            }));
    connect(m_findItem, &QLineEdit::textChanged, this, cmd([this](const QString& text) {
                if (!text.isEmpty())
                    m_browser.findItem(text);
            }));
    m_findGroup->installEventFilter(this);
    m_findItem->installEventFilter(this);
}

// --- settings ------------------------------------------------------------------

void TfrmZasoby::bindSettings() {
    BindWindowPlacement(*m_settings, PlacedWindow::PriceList, this);
    m_settings->bind({[this] { applySettings(); }, [this] { collectSettings(); }});
    // A window made after the settings were loaded starts from them too.
    applySettings();
}

void TfrmZasoby::applySettings() {
    UserSettings& s = *m_settings;
    m_browser.state() = LoadBrowseState(s);
    m_browser.itemColumns() = LoadGridArrangement(s, PriceItemsGrid()).columns;
    m_browser.groupColumns() = LoadGridArrangement(s, PriceGroupsGrid()).columns;
    ApplyGridLayout(m_itemGrid, PriceItemsGrid(), s);
    ApplyGridLayout(m_groupGrid, PriceGroupsGrid(), s);
    updateSortIndicators();
    showPanels();
}

void TfrmZasoby::collectSettings() {
    UserSettings& s = *m_settings;
    StoreGridLayout(m_itemGrid, PriceItemsGrid(), s);
    StoreGridLayout(m_groupGrid, PriceGroupsGrid(), s);
    KeepBrowseState(s, m_browser.state());
}

void TfrmZasoby::applyCatalogueWidths(QTableView* grid, const GridDefinition& definition) {
    QHeaderView* header = grid->horizontalHeader();
    for (std::size_t i = 0; i < definition.columns.size(); ++i) {
        const int width = definition.columns[i].width;
        if (width < header->minimumSectionSize())
            header->setMinimumSectionSize(std::max(width, 1));
        header->resizeSection(static_cast<int>(i), width);
    }
}

// --- drawing -------------------------------------------------------------------

void TfrmZasoby::showPanels() {
    const bool shown = m_browser.state().groupsShown;
    const bool wasShown = !m_groupPanel->isHidden();
    m_groupPanel->setVisible(shown);
    m_showGroups->setVisible(!shown);
    if (shown && !wasShown && isVisible())
        applyPanelWidth();
}

// The stored width is the default one until the user drags the splitter.
bool TfrmZasoby::panelWidthChosen() const {
    return m_browser.state().groupsPanelWidth != BrowseState{}.groupsPanelWidth;
}

void TfrmZasoby::applyPanelWidth() {
    const int wanted = panelWidthChosen() ? m_browser.state().groupsPanelWidth : fittedPanelWidth();
    const int total = m_splitter->width();
    const int left = std::clamp(wanted, 60, std::max(total - 200, 60));
    m_splitter->setSizes({left, std::max(total - left, 1)});
}

// The default width, or wider to show the longest group name whole, up to
// a width that still leaves the items most of the window.
int TfrmZasoby::fittedPanelWidth() const {
    constexpr int kWidest = 400;
    const QHeaderView* header = m_groupGrid->horizontalHeader();
    const int name = m_groupModel->columnOfField(QStringLiteral("Nazev"));
    int columns = 0;
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        columns += section == name
                       ? std::max(m_groupGrid->sizeHintForColumn(section), header->sectionSizeHint(section))
                       : header->sectionSize(section);
    }
    // The scroll bar is counted even when the list is short: it appears as
    // soon as groups are added, and the names should not lose a pixel then.
    const int chrome = 2 * m_groupGrid->frameWidth() +
                       m_groupGrid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_groupGrid);
    return std::clamp(columns + chrome, BrowseState{}.groupsPanelWidth, kWidest);
}

void TfrmZasoby::updateSortIndicators() {
    auto set = [](QTableView* grid, PriceListModel* model, const QString& field) {
        const int section = field.isEmpty() ? -1 : model->columnOfField(field);
        grid->horizontalHeader()->setSortIndicator(section, Qt::AscendingOrder);
    };
    set(m_itemGrid, m_itemModel, m_browser.state().itemSortField);
    set(m_groupGrid, m_groupModel, m_browser.state().groupSortField);
}

void TfrmZasoby::syncGrid(QTableView* grid, PriceListModel* model, const db::Query& query) {
    const QScopedValueRollback<bool> syncing(m_syncing, true);
    const QModelIndex before = grid->currentIndex();
    const int column =
        before.isValid() ? before.column() : std::max(grid->horizontalHeader()->logicalIndex(0), 0);
    model->reset();
    if (query.isOpen() && !query.eof()) {
        const QModelIndex index = model->index(query.position(), column);
        grid->setCurrentIndex(index);
        grid->scrollTo(index);
    }
}

void TfrmZasoby::tabsChanged() {
    const QScopedValueRollback<bool> syncing(m_syncing, true);
    const std::vector<SheetTab>& tabs = m_browser.tabs();
    bool same = m_tabs->count() == static_cast<int>(tabs.size());
    for (int i = 0; same && i < m_tabs->count(); ++i)
        same = m_tabs->tabData(i).toLongLong() == tabs[static_cast<std::size_t>(i)].id &&
               m_tabs->tabText(i) == tabs[static_cast<std::size_t>(i)].caption;
    if (!same) {
        while (m_tabs->count() > 0)
            m_tabs->removeTab(0);
        for (const SheetTab& t : tabs) {
            const int i = m_tabs->addTab(t.caption);
            m_tabs->setTabData(i, t.id);
        }
    }
    m_tabs->setCurrentIndex(m_browser.activeTab());
}

void TfrmZasoby::groupsChanged() {
    showPanels();
    if (m_groupRowMoving) {
        // The user moved the grid itself; its rows are the same.
        m_groupGrid->viewport()->update();
        return;
    }
    syncGrid(m_groupGrid, m_groupModel, m_browser.groups());
    // A longer name (another sheet, a new group) widens a fitted panel; it
    // never narrows while the window is open, so the grids do not jump.
    if (!panelWidthChosen() && m_groupPanel->isVisible() && isVisible() &&
        fittedPanelWidth() > m_splitter->sizes().value(0))
        applyPanelWidth();
}

void TfrmZasoby::itemsChanged() {
    syncGrid(m_itemGrid, m_itemModel, m_browser.items());
}

void TfrmZasoby::marksChanged() {
    m_itemGrid->viewport()->update();
    m_groupGrid->viewport()->update();
}

void TfrmZasoby::buttonsChanged() {
    const BrowseButtons b = m_browser.UpdateBrowseButtons();
    highlightCaption(m_groupCaption, b.groupsCaptionHighlighted);
    highlightCaption(m_itemCaption, !b.groupsCaptionHighlighted);
    m_ok->setVisible(b.okVisible);
    m_ok->setEnabled(b.okEnabled);
    m_edit->setEnabled(b.editEnabled);
    m_copy->setEnabled(b.copyEnabled);
    m_delete->setEnabled(b.deleteEnabled);
    m_moveToGroup->setEnabled(b.moveToGroupEnabled);
    m_filter->setText(b.filterCaption);
    QFont f = m_filter->font();
    f.setBold(b.filterBold);
    m_filter->setFont(f);
}

void TfrmZasoby::focusItemGrid() {
    m_focusGroupsOnShow = false;
    if (isVisible())
        m_itemGrid->setFocus();
}

void TfrmZasoby::focusGroupGrid() {
    m_focusGroupsOnShow = true;
    if (isVisible() && m_groupGrid->isVisible())
        m_groupGrid->setFocus();
}

void TfrmZasoby::purchasePricesChanged() {
    m_itemGrid->viewport()->update();
}

void TfrmZasoby::togglePurchasePrices() {
    SetPurchasePriceVisibility(m_session, true);
    purchasePricesChanged();
}

// --- opening and closing ----------------------------------------------------------

Outcome TfrmZasoby::ShowPriceList(PriceListMode mode, bool closeAfter, PriceListPhase phase) {
    return m_browser.ShowPriceList(mode, closeAfter, phase);
}

Outcome TfrmZasoby::exec(PriceListBrowser&) {
    m_ok->setDefault(m_browser.mode() == PriceListMode::Pick);
    buttonsChanged();
    return QDialog::exec() == QDialog::Accepted ? Outcome::Chosen : Outcome::Closed;
}

void TfrmZasoby::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_browser.state().groupsShown)
        applyPanelWidth();
    if (m_focusGroupsOnShow && m_groupGrid->isVisible())
        m_groupGrid->setFocus();
    else
        m_itemGrid->setFocus();
}

void TfrmZasoby::done(int result) {
    closeSearch(m_findGroup, false);
    closeSearch(m_findItem, false);
    QDialog::done(result);
}

void TfrmZasoby::reject() {
    done(QDialog::Rejected);
}

// --- commands ---------------------------------------------------------------------

void TfrmZasoby::activateItem() {
    if (m_browser.activateItem())
        accept();
}

void TfrmZasoby::confirm() {
    if (m_browser.ok())
        accept();
}

void TfrmZasoby::toggleMark(bool groups, int row) {
    PriceListModel* model = groups ? m_groupModel : m_itemModel;
    const qint64 id = model->idAt(row);
    if (id == 0)
        return;
    if (groups)
        m_browser.setGroupMarked(id, !m_browser.isGroupMarked(id));
    else
        m_browser.setItemMarked(id, !m_browser.isItemMarked(id));
}

void TfrmZasoby::markRange(bool groups, int from, int to) {
    PriceListModel* model = groups ? m_groupModel : m_itemModel;
    for (int row = from; row <= to; ++row) {
        const qint64 id = model->idAt(row);
        if (id == 0)
            continue;
        if (groups)
            m_browser.setGroupMarked(id, true);
        else
            m_browser.setItemMarked(id, true);
    }
}

// --- type-to-find -----------------------------------------------------------------

void TfrmZasoby::openSearch(bool groups, const QString& typed) {
    QLineEdit* box = groups ? m_findGroup : m_findItem;
    QTableView* grid = groups ? static_cast<QTableView*>(m_groupGrid) : m_itemGrid;
    QHeaderView* header = grid->horizontalHeader();
    int first = 0;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical)) {
            first = header->sectionSize(logical);
            break;
        }
    }
    box->setFixedWidth(std::max(first - 12, 80));
    box->show();
    box->setFocus();
    // Setting the text runs the search.
    box->setText(box->text() + typed);
}

void TfrmZasoby::closeSearch(QLineEdit* box, bool focusGrid) {
    if (box->isHidden())
        return;
    box->blockSignals(true);
    box->clear();
    box->blockSignals(false);
    box->hide();
    if (focusGrid)
        (box == m_findGroup ? static_cast<QWidget*>(m_groupGrid) : m_itemGrid)->setFocus();
}

bool TfrmZasoby::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && (box == m_findGroup || box == m_findItem)) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return ||
                key == Qt::Key_Enter || key == Qt::Key_Escape) {
                closeSearch(box, true);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            closeSearch(box, false);
        }
    }
    return QDialog::eventFilter(watched, event);
}

pricelist::BulkWizardServices TfrmZasoby::bulkWizardServices() {
    pricelist::BulkWizardServices services;
    services.priceList = m_browser.views();
    services.levels = m_levelDialogs.views();
    services.identifiers = m_identifierDialogs.views();
    services.repricing = &m_bulkWizards;
    services.bulkSet = &m_bulkWizards;
    return services;
}

} // namespace orv::ui

#include "ui/offercard/ItemsPage.h"

#include "offers/EditOffer.h"
#include "ui/GridFooter.h"
#include "ui/offercard/OfferItemModel.h"

#include "ui_ItemsPage.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

namespace orv::ui {

ItemsPage::ItemsPage(QWidget* parent) : OfferCardPage(parent), m_ui(std::make_unique<Ui::ItemsPage>()) {
    m_ui->setupUi(this);
    QPalette markedPalette = m_ui->lblOznaceno->palette();
    markedPalette.setColor(QPalette::Window, QColor(0, 0, 128));
    markedPalette.setColor(QPalette::WindowText, Qt::white);
    m_ui->lblOznaceno->setPalette(markedPalette);
    // An arrow needs no command button's width; the row fits a small screen.
    for (QPushButton* b : {m_ui->btnNahoru, m_ui->btnDolu})
        b->setFixedWidth(b->fontMetrics().height() + 16);

    QTableView* grid = m_ui->grPolozky;
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setFixedWidth(22);
    grid->verticalHeader()->setMinimumWidth(18);
    // Palette, not a style sheet: a style sheet on the grid slows every paint of it.
    QPalette gridPalette = grid->palette();
    gridPalette.setColor(QPalette::Highlight, QColor(0, 0, 128));
    gridPalette.setColor(QPalette::HighlightedText, Qt::white);
    grid->setPalette(gridPalette);
    m_ui->grSoucetOzn->setGrid(grid);
}

ItemsPage::~ItemsPage() = default;

QTableView* ItemsPage::grid() const {
    return m_ui->grPolozky;
}

void ItemsPage::attached() {
    OfferCardContext& c = ctx();
    QTableView* grid = m_ui->grPolozky;
    grid->setModel(&c.model);
    const auto& cols = OfferItemModel::Columns();
    for (int col = 0; col < static_cast<int>(cols.size()); ++col)
        grid->setColumnWidth(col, cols[col].width);
    grid->installEventFilter(this);

    offers::OfferCard& card = c.card;
    struct Cmd {
        QPushButton* button;
        QList<QKeySequence> keys;
        std::function<void()> run;
    };
    const Cmd commands[] = {
        {m_ui->btnPridat,
         {QKeySequence(Qt::ALT | Qt::Key_P), QKeySequence(Qt::Key_F2)},
         [&card] { card.addFreeItem(); }},
        {m_ui->btnPridatCenik,
         {QKeySequence(Qt::ALT | Qt::Key_C), QKeySequence(Qt::Key_F4)},
         [this] { addFromPriceList(); }},
        {m_ui->btnNadpis,
         {QKeySequence(Qt::ALT | Qt::Key_N), QKeySequence(Qt::Key_F9)},
         [&card] { card.addHeading(true); }},
        {m_ui->btnText,
         {QKeySequence(Qt::ALT | Qt::Key_T), QKeySequence(Qt::Key_F12)},
         [&card] { card.addHeading(false); }},
        {m_ui->btnOpravit, {QKeySequence(Qt::ALT | Qt::Key_O)}, [&card] { card.editCurrent(); }},
        {m_ui->btnVyjmout,
         {QKeySequence(Qt::ALT | Qt::Key_V), QKeySequence(Qt::CTRL | Qt::Key_Delete)},
         [&card] { card.removeCurrent(); }},
        {m_ui->btnNahoru, {QKeySequence(Qt::CTRL | Qt::Key_Up)}, [&card] { card.moveCurrent(-1); }},
        {m_ui->btnDolu, {QKeySequence(Qt::CTRL | Qt::Key_Down)}, [&card] { card.moveCurrent(+1); }},
    };
    for (const Cmd& cmd : commands) {
        const std::function<void()> run = cmd.run;
        connect(cmd.button, &QPushButton::clicked, this, [this, run] { ctx().command(run); });
        for (const QKeySequence& k : cmd.keys) {
            auto* s = new QShortcut(k, this);
            connect(s, &QShortcut::activated, this, [this, run] { ctx().command(run); });
        }
    }
    m_ui->btnPridatCenik->setVisible(static_cast<bool>(c.services.pickPriceListItems));

    connect(m_ui->chkSoucetOzn, &QCheckBox::toggled, this, [this](bool on) {
        ctx().card.setSumMarked(on);
        ctx().refreshItems();
    });
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &ItemsPage::titleClicked);
    connect(grid->verticalHeader(), &QHeaderView::sectionClicked, this, [this](int row) {
        ctx().card.toggleMark(row);
        ctx().refreshItems();
    });
    connect(grid, &QTableView::doubleClicked, this,
            [this] { ctx().command([this] { ctx().card.editCurrent(); }); });
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!ctx().loading)
                    ctx().card.setCurrent(current.row());
            });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus), this), &QShortcut::activated, this,
            [this] { markAll(true); });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), this), &QShortcut::activated, this,
            [this] { markAll(false); });

    // The grid's own menu.
    connect(grid, &QTableView::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Označit vše (Ctrl+plus)"), this, [this] { markAll(true); });
        menu.addAction(QStringLiteral("Zrušit označení (Ctrl+mínus)"), this, [this] { markAll(false); });
        menu.addAction(QStringLiteral("Nastavit zámek"), this,
                       [this] { ctx().command([this] { ctx().card.setItemLocks(true, false); }); });
        menu.addAction(QStringLiteral("Zrušit zámek"), this,
                       [this] { ctx().command([this] { ctx().card.setItemLocks(false, false); }); });
        menu.exec(m_ui->grPolozky->viewport()->mapToGlobal(at));
    });
}

void ItemsPage::markAll(bool on) {
    ctx().card.markAll(on);
    ctx().refreshItems();
}

void ItemsPage::load() {
    m_ui->chkSoucetOzn->setChecked(ctx().copy.sumMarked);
}

void ItemsPage::refresh() {
    OfferCardContext& c = ctx();
    QTableView* grid = m_ui->grPolozky;
    const bool before = c.loading;
    c.loading = true;
    c.model.reset();
    const int cur = c.card.current();
    if (cur >= 0)
        grid->setCurrentIndex(c.model.index(cur, std::max(3, grid->currentIndex().column())));
    c.loading = before;
    const QString marked = c.card.markedText();
    m_ui->lblOznaceno->setText(marked);
    m_ui->lblOznaceno->setVisible(!marked.isEmpty());
    GridFooter* footer = m_ui->grSoucetOzn;
    if (c.copy.sumMarked) {
        // Under their own columns; purchase sums only while purchase prices are shown.
        const auto& columns = OfferItemModel::Columns();
        for (int col = 0; col < static_cast<int>(columns.size()); ++col) {
            const QString& f = columns[col].field;
            const bool summed = f == QLatin1String("PCBDPHPOL") || f == QLatin1String("PCSDPHPOL") ||
                                (c.session.purchasePricesVisible &&
                                 (f == QLatin1String("NakCenaPol") || f == QLatin1String("ZiskPol")));
            footer->setText(col, summed ? c.card.markedSum(f) : QString());
        }
        footer->show();
    } else {
        footer->hide();
    }
}

bool ItemsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_search) {
        if (event->type() == QEvent::FocusOut) {
            QTimer::singleShot(0, this, &ItemsPage::closeSearch);
        } else if (event->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(event)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Tab || k == Qt::Key_Escape) {
                closeSearch();
                return true;
            }
        }
    }
    if (watched == m_ui->grPolozky && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            ctx().command([this] { ctx().card.editCurrent(); });
            return true;
        }
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            ctx().card.toggleMark(ctx().card.current());
            ctx().refreshItems();
            return true;
        }
        const QString text = key->text();
        if (!text.isEmpty() && text.at(0).isPrint() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            openSearch(text);
            return true;
        }
    }
    return OfferCardPage::eventFilter(watched, event);
}

void ItemsPage::openSearch(const QString& text) {
    QTableView* grid = m_ui->grPolozky;
    m_searchColumn = std::max(3, grid->currentIndex().column());
    if (!m_search) {
        m_search = new QLineEdit(grid);
        m_search->setObjectName(QStringLiteral("edtHledat"));
        m_search->setToolTip(QStringLiteral("vyhledávací políčko zavřete klávesou Tab"));
        m_search->installEventFilter(this);
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString& typed) {
            if (typed.isEmpty())
                return;
            OfferItemModel& model = ctx().model;
            // The first row whose shown value starts with the text, ignoring case.
            for (int r = 0; r < model.rowCount(); ++r)
                if (model.index(r, m_searchColumn).data().toString().startsWith(typed, Qt::CaseInsensitive)) {
                    ctx().card.setCurrent(r);
                    m_ui->grPolozky->setCurrentIndex(model.index(r, m_searchColumn));
                    break;
                }
        });
    }
    QHeaderView* header = grid->horizontalHeader();
    const int x = header->sectionViewportPosition(m_searchColumn) + grid->verticalHeader()->width();
    m_search->setGeometry(x, 0, std::max(120, header->sectionSize(m_searchColumn)), header->height());
    m_search->show();
    m_search->raise();
    m_search->setFocus();
    m_search->setText(text);
}

void ItemsPage::closeSearch() {
    if (!m_search || !m_search->isVisible())
        return;
    m_search->hide();
    m_search->clear();
    m_ui->grPolozky->setFocus();
}

void ItemsPage::titleClicked(int section) {
    const auto& cols = OfferItemModel::Columns();
    if (section < 0 || section >= static_cast<int>(cols.size()) || !cols[section].sortable)
        return;
    const QString& f = cols[section].field;
    const offers::ItemSortColumn column = f == QLatin1String("Popis")     ? offers::ItemSortColumn::Popis
                                          : f == QLatin1String("Katalog") ? offers::ItemSortColumn::Katalog
                                                                          : offers::ItemSortColumn::Poradi;
    ctx().command([this, column] { ctx().card.sortBy(column); });
}

void ItemsPage::addFromPriceList() {
    OfferCardContext& c = ctx();
    if (!c.services.pickPriceListItems)
        return;
    const bool inBulk = c.settings().profile.addMarkedItemsInBulk;
    for (;;) {
        const std::vector<qint64> ids = c.services.pickPriceListItems();
        if (ids.empty())
            return;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            std::optional<offers::ItemDialogData> data =
                offers::PriceListItemDialogData(c.session.agenda, ids[i], c.copy.currentLevel());
            if (!data)
                continue;
            // Marked rows come in bulk when the user wishes so; the chosen row always shows its dialog.
            const bool dialog = !(inBulk && ids.size() > 1);
            c.card.addPriceListItem(std::move(*data), dialog);
            c.refreshItems();
        }
        // After a single row the list is offered again; marked rows end the round.
        if (ids.size() > 1)
            return;
    }
}

} // namespace orv::ui

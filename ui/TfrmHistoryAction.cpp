#include "ui/TfrmHistoryAction.h"

#include "core/Login.h"
#include "core/ProgramSettings.h"
#include "core/db/OleDate.h"
#include "offers/Offer.h"
#include "ui/Command.h"

#include <QAction>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orv::ui {

namespace {

// Column of a snapshot row by name; -1 when the snapshot lacks it.
int columnOf(const SnapshotTable& t, const QString& name) {
    return static_cast<int>(t.columns.indexOf(name));
}

QVariant valueOf(const SnapshotTable& t, std::size_t row, const QString& name) {
    const int c = columnOf(t, name);
    if (c < 0 || row >= t.rows.size() || c >= static_cast<int>(t.rows[row].size()))
        return {};
    return t.rows[row][static_cast<std::size_t>(c)];
}

QString dateText(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return {};
    return db::fromOleDate(v.toDouble()).toString(QStringLiteral("dd.MM.yyyy"));
}

// A line edit's frame and text margins around its text.
constexpr int kLineEditPadding = 16;

QLineEdit* field(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    return e;
}

struct ItemColumn {
    const char* caption;
    const char* field;
    bool quantity; // four decimals; otherwise money
};
// The preview's item grid: the description, then the quantities and prices.
constexpr ItemColumn kItemColumns[] = {
    {"Popis položky", "Popis", false},
    {"Počet", "PocetMJ", true},
    {"m.j.", "MJ", false},
    {"Za m.j. bez DPH", "PCBDPHMJ", false},
    {"Za m.j. s DPH", "PCSDPHMJ", false},
    {"Sleva %", "Sleva", false},
    {"DPH %", "SazbaDPH", false},
    {"Celkem bez DPH", "PCBDPHPOL", false},
    {"Celkem s DPH", "PCSDPHPOL", false},
};

} // namespace

TfrmHistoryAction::TfrmHistoryAction(Session& session, QWidget* parent)
    : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("TfrmHistoryAction"));
    setWindowTitle(QStringLiteral("Historie akcí"));
    setSizeGripEnabled(true);
    resize(980, 680);

    m_list = new QTableWidget(0, 5, this);
    m_list->setObjectName(QStringLiteral("grList"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Čas"),
                                       QStringLiteral("Typ akce"), QStringLiteral("Uživatel"),
                                       QStringLiteral("Popis")});
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    // Sized to their content (fitListColumns); the description takes the width left over.
    m_list->horizontalHeader()->setStretchLastSection(false);
    m_list->viewport()->installEventFilter(this);

    auto* help = new QLabel(
        QStringLiteral("Pomocí historie akcí (seznam se plní automaticky po každém uložení dokladu) můžete "
                       "dohledat prováděné změny s konkrétní nabídkou. Úroveň logování je možné nastavit v "
                       "globálním nastavení programu."),
        this);
    help->setObjectName(QStringLiteral("lblNapoveda"));
    help->setWordWrap(true);

    m_detail = new QStackedWidget(this);
    m_detail->setObjectName(QStringLiteral("pcDetail"));
    auto* none = new QLabel(QStringLiteral("Náhled není k dispozici."), m_detail);
    none->setObjectName(QStringLiteral("lblNahledNeniKDispozici"));
    none->setAlignment(Qt::AlignCenter);
    m_detail->addWidget(none);

    auto* offer = new QWidget(m_detail);
    offer->setObjectName(QStringLiteral("tsNabidka"));
    m_caption = new QLabel(offer);
    m_caption->setObjectName(QStringLiteral("lblNahled"));
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);

    auto* header = new QFormLayout;
    header->addRow(QStringLiteral("Interní popis"), field(offer, "edtPopis"));
    header->addRow(QStringLiteral("Stav nabídky"), field(offer, "edtStav"));
    header->addRow(QStringLiteral("Vystaveno"), field(offer, "edtDatVystaveni"));
    header->addRow(QStringLiteral("Platnost do"), field(offer, "edtDatPlatnosti"));
    header->addRow(QStringLiteral("Vyřízeno (zamítnuto)"), field(offer, "edtDatVyrizeni"));

    auto* customer = new QGroupBox(QStringLiteral("Odběratel"), offer);
    auto* customerLayout = new QVBoxLayout(customer);
    for (const char* name : {"edtAdrNazev", "edtAdrKontakt", "edtAdrUlice"})
        customerLayout->addWidget(field(customer, name));
    auto* town = new QHBoxLayout;
    town->addWidget(field(customer, "edtAdrPsc"), 1);
    town->addWidget(field(customer, "edtAdrMisto"), 3);
    customerLayout->addLayout(town);

    auto* sums = new QGroupBox(QStringLiteral("Součty"), offer);
    auto* sumsLayout = new QFormLayout(sums);
    QLineEdit* purchase = field(sums, "edtCelkemNC");
    QLineEdit* profit = field(sums, "edtZisk");
    for (QLineEdit* e : {purchase, profit}) {
        e->setAlignment(Qt::AlignRight);
        m_sums << e;
    }
    sumsLayout->addRow(QStringLiteral("Celkem nákupní cena"), purchase);
    sumsLayout->addRow(QStringLiteral("Celkový zisk"), profit);
    m_purchaseRow = purchase;
    m_profitRow = profit;
    for (const auto& [caption, name] :
         {std::pair{"Celkem bez DPH", "edtCelkemBDPH"}, std::pair{"Celkem s DPH", "edtCelkem"}}) {
        QLineEdit* e = field(sums, name);
        e->setAlignment(Qt::AlignRight);
        sumsLayout->addRow(QString::fromUtf8(caption), e);
        m_sums << e;
    }

    auto* top = new QHBoxLayout;
    top->addLayout(header, 3);
    top->addWidget(customer, 3);
    top->addWidget(sums, 2);

    m_items = new QTableWidget(0, static_cast<int>(std::size(kItemColumns)), offer);
    m_items->setObjectName(QStringLiteral("grNabidkaItems"));
    QStringList captions;
    for (const ItemColumn& c : kItemColumns)
        captions << QString::fromUtf8(c.caption);
    m_items->setHorizontalHeaderLabels(captions);
    m_items->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_items->verticalHeader()->hide();
    // Every figure whole, in the bold font of the headings too; the description takes the rest.
    m_items->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_items->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);

    auto* offerLayout = new QVBoxLayout(offer);
    offerLayout->addWidget(m_caption);
    offerLayout->addLayout(top);
    offerLayout->addWidget(m_items, 1);
    m_detail->addWidget(offer);

    auto* close = new QPushButton(QStringLiteral("Zavřít"), this);
    close->setObjectName(QStringLiteral("btnZavrit"));
    close->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_list);
    split->addWidget(m_detail);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(help);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);

    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QTableWidget::currentCellChanged, this,
            guarded(*m_session.port, [this](int row) { selectAction(row); }));
    auto* purchasePrices = new QAction(this);
    purchasePrices->setObjectName(QStringLiteral("acSHNC"));
    purchasePrices->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    addAction(purchasePrices);
    connect(purchasePrices, &QAction::triggered, this, guarded(*m_session.port, [this] {
                SetPurchasePriceVisibility(m_session, true);
                applyPurchasePriceVisibility();
            }));
    applyPurchasePriceVisibility();
}

bool TfrmHistoryAction::showHistory(THistoryAction& history) {
    m_history = &history;
    const auto& actions = history.actions();
    m_list->setRowCount(static_cast<int>(actions.size()));
    for (int r = 0; r < static_cast<int>(actions.size()); ++r) {
        const HistoryListRow& a = actions[static_cast<std::size_t>(r)];
        m_list->setItem(r, 0, new QTableWidgetItem(a.when.toString(QStringLiteral("dd.MM.yyyy"))));
        m_list->setItem(r, 1, new QTableWidgetItem(a.when.toString(QStringLiteral("hh:mm"))));
        m_list->setItem(r, 2, new QTableWidgetItem(HistoryActionText(a.action)));
        m_list->setItem(r, 3, new QTableWidgetItem(a.userName));
        m_list->setItem(r, 4, new QTableWidgetItem(a.description));
    }
    fitListColumns();
    m_detail->setCurrentIndex(0);
    // The newest action first.
    if (!actions.empty())
        m_list->setCurrentCell(static_cast<int>(actions.size()) - 1, 0);
    m_list->setFocus();
    const bool ok = QDialog::exec() == QDialog::Accepted;
    m_history = nullptr;
    return ok;
}

bool TfrmHistoryAction::ShowHistory(Session& session, HistoryObject object, qint64 objectId,
                                    QWidget* parent) {
    TfrmHistoryAction window(session, parent);
    return orv::ShowHistory(session.agenda, window, object, objectId);
}

void TfrmHistoryAction::selectAction(int row) {
    if (!m_history || row < 0 || row >= static_cast<int>(m_history->actions().size())) {
        m_detail->setCurrentIndex(0);
        return;
    }
    const HistoryListRow& action = m_history->actions()[static_cast<std::size_t>(row)];
    fill(action, m_history->LoadSnapshot(action.id));
}

void TfrmHistoryAction::fill(const HistoryListRow& action, const HistorySnapshot& snapshot) {
    if (!snapshot.header || snapshot.header->rows.empty()) {
        m_detail->setCurrentIndex(0);
        return;
    }
    const SnapshotTable& h = *snapshot.header;
    const auto text = [&h](const char* name) { return valueOf(h, 0, QLatin1String(name)).toString(); };
    const QString currency = m_session.programSettings
                                 ? m_session.programSettings->values().currencySymbol.trimmed()
                                 : QStringLiteral("Kč");
    const auto money = [&](const char* name) {
        return offers::FormatMoney(valueOf(h, 0, QLatin1String(name)).toDouble()) + QLatin1Char(' ') +
               currency;
    };
    m_caption->setText(QStringLiteral("Náhled na nabídku %1 k %2 hod.")
                           .arg(text("Doklad"), action.when.toString(QStringLiteral("dd.MM.yyyy hh:mm"))));
    const auto set = [this](const char* name, const QString& value) {
        if (auto* e = findChild<QLineEdit*>(QLatin1String(name))) {
            e->setText(value);
            e->setCursorPosition(0);
        }
    };
    set("edtPopis", text("Popis"));
    set("edtStav",
        offers::OfferStateText(static_cast<int>(valueOf(h, 0, QStringLiteral("IDStav")).toLongLong())));
    set("edtDatVystaveni", dateText(valueOf(h, 0, QStringLiteral("DatVystaveni"))));
    set("edtDatPlatnosti", dateText(valueOf(h, 0, QStringLiteral("DatPlatnosti"))));
    set("edtDatVyrizeni", dateText(valueOf(h, 0, QStringLiteral("DatVyrizeni"))));
    for (const char* name : {"AdrNazev", "AdrKontakt", "AdrUlice", "AdrPsc", "AdrMisto"})
        set((QByteArray("edt") + name).constData(), text(name));
    set("edtCelkemNC", money("CelkemNC"));
    set("edtZisk", money("Zisk"));
    set("edtCelkemBDPH", money("CelkemBDPH"));
    set("edtCelkem", money("Celkem"));
    // The sums are read whole: the fields grow to the widest of them.
    int widest = 0;
    for (QLineEdit* e : m_sums)
        widest = std::max(widest, e->fontMetrics().horizontalAdvance(e->text()));
    for (QLineEdit* e : m_sums)
        e->setMinimumWidth(widest + kLineEditPadding);

    const std::size_t count = snapshot.items ? snapshot.items->rows.size() : 0;
    m_items->setRowCount(static_cast<int>(count));
    for (std::size_t r = 0; r < count; ++r) {
        const SnapshotTable& items = *snapshot.items;
        const bool heading = valueOf(items, r, QStringLiteral("Nadpisova")).toLongLong() != 0;
        const bool textOnly = valueOf(items, r, QStringLiteral("Textova")).toLongLong() != 0;
        for (int c = 0; c < static_cast<int>(std::size(kItemColumns)); ++c) {
            const ItemColumn& column = kItemColumns[c];
            const QVariant v = valueOf(items, r, QLatin1String(column.field));
            QString shown;
            if (c == 0 || column.field == QLatin1String("MJ"))
                shown = v.toString();
            else if (!v.isNull())
                shown = column.quantity ? offers::FormatQuantity(v.toDouble())
                                        : offers::FormatMoney(v.toDouble());
            // Heading and text items carry only their description.
            if ((heading || textOnly) && c != 0)
                shown.clear();
            auto* cell = new QTableWidgetItem(shown);
            if (c != 0 && column.field != QLatin1String("MJ"))
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (heading) {
                QFont f = cell->font();
                f.setBold(true);
                cell->setFont(f);
            }
            m_items->setItem(static_cast<int>(r), c, cell);
        }
    }
    m_detail->setCurrentIndex(1);
}

void TfrmHistoryAction::fitListColumns() {
    // Uses each cell's own font, so bold text is measured bold.
    m_list->resizeColumnsToContents();
    const int last = m_list->columnCount() - 1;
    int used = 0;
    for (int c = 0; c < last; ++c)
        used += m_list->columnWidth(c);
    const int rest = m_list->viewport()->width() - used;
    if (m_list->columnWidth(last) < rest)
        m_list->setColumnWidth(last, rest);
}

bool TfrmHistoryAction::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list->viewport() && event->type() == QEvent::Resize)
        fitListColumns();
    return QDialog::eventFilter(watched, event);
}

void TfrmHistoryAction::applyPurchasePriceVisibility() {
    const bool shown = m_session.purchasePricesVisible;
    for (QWidget* w : {m_purchaseRow, m_profitRow}) {
        w->setVisible(shown);
        if (auto* form = qobject_cast<QFormLayout*>(w->parentWidget()->layout()))
            if (QWidget* label = form->labelForField(w))
                label->setVisible(shown);
    }
}

} // namespace orv::ui

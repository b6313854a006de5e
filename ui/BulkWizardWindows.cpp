#include "ui/BulkWizardWindows.h"

#include "pricelist/ItemCard.h"
#include "ui/Command.h"
#include "ui/DialogHost.h"
#include "ui/NumberEdit.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pl = orv::pricelist;
using orv::pricing::RepriceHow;

namespace orv::ui {

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text = {}) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    return l;
}

QComboBox* makeCombo(QWidget* parent, const char* name, const QStringList& items) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    return c;
}

QLineEdit* makeEdit(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

NumberEdit* makeNumber(QWidget* parent, const char* name, int decimals, double minimum, MessagePort& port,
                       const QString& caption) {
    NumberRules rules;
    rules.decimals = decimals;
    rules.minimum = minimum;
    auto* e = new NumberEdit(rules, parent);
    e->setObjectName(QLatin1String(name));
    e->setMessagePort(&port);
    e->setCaption(caption);
    return e;
}

QStringList amountActions(bool multiply) {
    QStringList a{QStringLiteral("Nastavit jednotně"), QStringLiteral("Navýšit o")};
    if (multiply)
        a << QStringLiteral("Vynásobit koef.");
    return a;
}

} // namespace

// --- BulkWizardWindow ---------------------------------------------------------------------

BulkWizardWindow::BulkWizardWindow(MessagePort& port, QWidget* parent) : QDialog(parent), m_port(port) {}

QCheckBox* BulkWizardWindow::checkBox(const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption, this);
    c->setObjectName(QLatin1String(name));
    connect(c, &QCheckBox::toggled, this, [this] {
        if (m_syncing || !m_base)
            return;
        collect();
        redraw();
    });
    return c;
}

void BulkWizardWindow::buildPages(const QString& heading, QWidget* welcomeExtra, QWidget* settingsPage,
                                  bool vatFilter) {
    auto* layout = new QVBoxLayout(this);
    QLabel* title = makeLabel(this, "lblNadpis", heading);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pcStranky"));
    layout->addWidget(m_pages, 1);

    // 0 welcome
    auto* welcome = new QWidget(m_pages);
    welcome->setObjectName(QStringLiteral("tsUvod"));
    auto* w = new QVBoxLayout(welcome);
    if (welcomeExtra)
        w->addWidget(welcomeExtra);
    m_others = makeLabel(welcome, "lblUpozorneni");
    m_others->setStyleSheet(QStringLiteral("color: maroon"));
    w->addWidget(m_others);
    m_tip = makeLabel(welcome, "lblTip");
    w->addWidget(m_tip);
    QLabel* warning = makeLabel(welcome, "lblVarovani", QStringLiteral("Varování:"));
    warning->setFont(bold);
    w->addWidget(warning);
    w->addWidget(makeLabel(welcome, "lblVarovaniText", BulkWizardBase::backupWarning().trimmed()));
    w->addStretch(1);
    w->addWidget(makeLabel(welcome, "lblPokracovat", QStringLiteral("Pokračovat můžete tlačítkem [Další]")));
    m_pages->addWidget(welcome);

    // 1 settings
    m_pages->addWidget(settingsPage);

    // 2 filter
    auto* filterPage = new QWidget(m_pages);
    filterPage->setObjectName(QStringLiteral("tsFiltr"));
    auto* f = new QVBoxLayout(filterPage);
    m_all =
        checkBox("chckVse",
                 QStringLiteral("provést změny na všech položkách v ceníku (ve všech listech a skupinách)"));
    f->addWidget(m_all);
    QLabel* filterTitle = makeLabel(filterPage, "lblFiltr", QStringLiteral("Filtr"));
    filterTitle->setFont(bold);
    f->addWidget(filterTitle);
    auto* grid = new QGridLayout;
    m_bySheet = checkBox("chckList", QStringLiteral("pouze list"));
    m_sheet = makeEdit(filterPage, "edtList", 0);
    m_sheet->setReadOnly(true);
    m_sheetChoose = makeButton(filterPage, "btnList", QStringLiteral("..."));
    grid->addWidget(m_bySheet, 0, 0);
    grid->addWidget(m_sheet, 0, 1);
    grid->addWidget(m_sheetChoose, 0, 2);
    m_byGroup = checkBox("chckSkupina", QStringLiteral("pouze skupina"));
    m_group = makeEdit(filterPage, "edtSkupina", 0);
    m_group->setReadOnly(true);
    m_groupChoose = makeButton(filterPage, "btnSkupina", QStringLiteral("..."));
    grid->addWidget(m_byGroup, 1, 0);
    grid->addWidget(m_group, 1, 1);
    grid->addWidget(m_groupChoose, 1, 2);
    if (vatFilter) {
        m_byVat = checkBox("chckSazba", QStringLiteral("pouze položky se sazbou DPH"));
        m_vat =
            makeNumber(filterPage, "curSazba", 2, 0, m_port, QStringLiteral("pouze položky se sazbou DPH"));
        grid->addWidget(m_byVat, 2, 0);
        grid->addWidget(m_vat, 2, 1);
        grid->addWidget(new QLabel(QStringLiteral("%"), filterPage), 2, 2);
    }
    f->addLayout(grid);
    f->addStretch(1);
    m_pages->addWidget(filterPage);
    connect(m_sheetChoose, &QPushButton::clicked, this, guarded(m_port, [this] {
                collect();
                m_base->chooseSheet();
                redraw();
            }));
    connect(m_groupChoose, &QPushButton::clicked, this, guarded(m_port, [this] {
                collect();
                m_base->chooseGroup();
                redraw();
            }));

    // 3 before start
    auto* start = new QWidget(m_pages);
    start->setObjectName(QStringLiteral("tsStart"));
    auto* s = new QVBoxLayout(start);
    s->addWidget(
        makeLabel(start, "lblDokoncit", QStringLiteral("Operaci dokončíte stisknutím tlačítka [Další]")));
    s->addStretch(1);
    m_pages->addWidget(start);

    // 4 working
    auto* working = new QWidget(m_pages);
    working->setObjectName(QStringLiteral("tsPrace"));
    auto* k = new QVBoxLayout(working);
    k->addWidget(makeLabel(working, "lblPracuji", QStringLiteral("Pracuji, prosím čekejte...")));
    m_groupLabel = makeLabel(working, "lblAktSkupina");
    k->addWidget(m_groupLabel);
    m_phase = makeLabel(working, "lblFaze");
    k->addWidget(m_phase);
    m_progress = new QProgressBar(working);
    m_progress->setObjectName(QStringLiteral("pbPrubeh"));
    m_progress->setValue(0);
    k->addWidget(m_progress);
    k->addStretch(1);
    m_pages->addWidget(working);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_back = makeButton(this, "btnZpet", QStringLiteral("< Zpět"));
    m_next = makeButton(this, "btnDalsi", QStringLiteral("Další >"));
    m_next->setDefault(true);
    m_cancel = makeButton(this, "btnStorno", QStringLiteral("Storno"));
    m_abort = makeButton(this, "btnPrerusit", QStringLiteral("Přerušit"));
    m_abort->hide();
    row->addWidget(m_back);
    row->addWidget(m_next);
    row->addWidget(m_cancel);
    row->addWidget(m_abort);
    layout->addLayout(row);
    connect(m_next, &QPushButton::clicked, this, [this] { step(true); });
    connect(m_back, &QPushButton::clicked, this, [this] { step(false); });
    connect(m_cancel, &QPushButton::clicked, this, &BulkWizardWindow::reject);
    connect(m_abort, &QPushButton::clicked, this, [] { abort_request::set(); });
    resize(620, 460);
}

void BulkWizardWindow::step(bool forward) {
    if (!m_base || m_base->running())
        return;
    // A number typed but not yet read is read now, or refused with the focus left in it.
    if (NumberEdit::firstRefused(this))
        return;
    collect();
    if (forward && m_base->page() == 3) {
        m_back->hide();
        m_next->hide();
        m_cancel->hide();
        m_abort->show();
        m_pages->setCurrentIndex(4);
    }
    std::optional<BulkWizardBase::Step> outcome;
    runCommand(m_port, [&] { outcome = forward ? next() : back(); });
    if (outcome == BulkWizardBase::Step::Finished) {
        done(QDialog::Accepted);
        return;
    }
    if (m_base->page() == 4) {
        // The pass stopped on an error it did not handle itself: nothing more to do here.
        done(QDialog::Rejected);
        return;
    }
    redraw();
}

void BulkWizardWindow::collectFilter() {
    pl::ScopeFilter& f = m_base->filter;
    f.allItems = m_all->isChecked();
    f.bySheet = m_bySheet->isChecked();
    f.byGroup = m_byGroup->isChecked();
    if (m_byVat) {
        f.byVat = m_byVat->isChecked();
        f.vatRate = m_vat->value();
    }
    if (f.allItems && !m_syncing)
        m_base->setAllItems(true);
}

void BulkWizardWindow::redrawCommon() {
    const pl::ScopeFilter& f = m_base->filter;
    m_pages->setCurrentIndex(m_base->page());
    m_others->setText(m_base->othersWarning());
    m_others->setVisible(!m_base->othersWarning().isEmpty());
    m_tip->setText(m_base->scopeTip());
    m_tip->setVisible(!m_base->scopeTip().isEmpty());
    m_all->setChecked(f.allItems);
    m_bySheet->setChecked(f.bySheet);
    m_bySheet->setEnabled(!f.allItems);
    // The chosen sheet and group are shown in fields that look disabled while their filter is off.
    m_sheet->setText(f.sheetName);
    m_sheet->setEnabled(!f.allItems && f.bySheet);
    m_sheetChoose->setEnabled(!f.allItems && f.bySheet);
    m_byGroup->setChecked(f.byGroup);
    m_byGroup->setEnabled(!f.allItems);
    m_group->setText(f.groupName);
    m_group->setEnabled(!f.allItems && f.byGroup);
    m_groupChoose->setEnabled(!f.allItems && f.byGroup);
    if (m_byVat) {
        m_byVat->setChecked(f.byVat);
        m_byVat->setEnabled(!f.allItems);
        m_vat->setEnabled(!f.allItems && f.byVat);
        m_vat->setValue(f.vatRate);
    }
    m_back->setVisible(m_base->backVisible());
    m_next->setFocus(Qt::OtherFocusReason);
}

void BulkWizardWindow::runWizard(BulkWizardBase& wizard) {
    m_base = &wizard;
    m_syncing = true;
    redraw();
    m_syncing = false;
}

void BulkWizardWindow::phase(const QString& text) {
    m_phase->setText(text);
    QCoreApplication::processEvents();
}

void BulkWizardWindow::groupLabel(const QString& text) {
    m_groupLabel->setText(text);
}

void BulkWizardWindow::setMaximum(int maximum) {
    m_progress->setRange(0, std::max(maximum, 1));
}

void BulkWizardWindow::setValue(int value) {
    m_progress->setValue(std::min(value, m_progress->maximum()));
}

void BulkWizardWindow::setAbortable(bool abortable) {
    m_abort->setEnabled(abortable);
}

void BulkWizardWindow::checkpoint() {
    // Paint, and let a click on "Přerušit" through. Every other window is behind this modal one.
    QCoreApplication::processEvents();
}

void BulkWizardWindow::reject() {
    // While the pass runs only "Přerušit" stops it.
    if (m_base && m_base->running())
        return;
    QDialog::reject();
}

// --- TfrmPreceneni ----------------------------------------------------------------------------

TfrmPreceneni::TfrmPreceneni(MessagePort& port, QWidget* parent) : BulkWizardWindow(port, parent) {
    setObjectName(QStringLiteral("TfrmPreceneni"));
    setWindowTitle(QStringLiteral("Hromadné operace - přecenění"));

    auto* intro = new QWidget(this);
    auto* i = new QVBoxLayout(intro);
    i->setContentsMargins(0, 0, 0, 0);
    i->addWidget(
        makeLabel(intro, "lblUvod",
                  QStringLiteral("Funkce přepočítá prodejní ceny a ceny cenových hladin všech vybraných "
                                 "položek podle jejich nákupních cen, marží, rabatů a cenových skupin, "
                                 "stejně jako při uložení karty položky. Zaškrtnete-li políčko níže, "
                                 "nastaví před přepočtem na všech položkách také vybrané cenové hodnoty.")));
    m_settingsOn = checkBox("chckNastavit", QStringLiteral("hromadně nastavit také vybrané cenové hodnoty"));
    i->addWidget(m_settingsOn);

    auto* settings = new QWidget(this);
    settings->setObjectName(QStringLiteral("tsNastavit"));
    auto* s = new QVBoxLayout(settings);
    QLabel* title = makeLabel(settings, "lblNastavit", QStringLiteral("Nastavit na položky"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    s->addWidget(title);
    auto* g = new QGridLayout;
    int r = 0;
    m_setVat = checkBox("chckSazbaDPH", QStringLiteral("sazbu DPH"));
    m_vatRate = makeNumber(settings, "curSazbaDPH", 2, 0, m_port, QStringLiteral("sazbu DPH"));
    g->addWidget(m_setVat, r, 0);
    g->addWidget(m_vatRate, r, 2);
    g->addWidget(new QLabel(QStringLiteral("%"), settings), r++, 3);
    auto amountRow = [&](AmountRow& row, const char* box, const char* how, const char* amount,
                         const QString& caption, bool multiply, int decimals, const QString& unit) {
        row.box = checkBox(box, caption);
        row.how = makeCombo(settings, how, amountActions(multiply));
        row.amount = makeNumber(settings, amount, decimals, -999999999, m_port, caption);
        g->addWidget(row.box, r, 0);
        g->addWidget(row.how, r, 1);
        g->addWidget(row.amount, r, 2);
        g->addWidget(new QLabel(unit, settings), r++, 3);
        connect(row.how, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_syncing && m_wizard) {
                collect();
                redraw();
            }
        });
    };
    amountRow(m_purchase, "chckNakCena", "cbxNakCena", "curNakCena", QStringLiteral("nákupní cenu bez DPH"),
              true, 4, {});
    amountRow(m_margin, "chckMarze", "cbxMarze", "curMarze", QStringLiteral("pevnou marži *)"), false, 2,
              QStringLiteral("%"));
    amountRow(m_rabat, "chckRabat", "cbxRabat", "curRabat", QStringLiteral("pevný rabat *)"), false, 2,
              QStringLiteral("%"));
    amountRow(m_basic, "chckProdCena", "cbxProdCena", "curProdCena", QStringLiteral("zákl. prodejní cenu"),
              true, 4, {});
    m_setGroup = checkBox("chckCenSkupina", QStringLiteral("Cenovou skupinu"));
    m_priceGroup = makeEdit(settings, "edtCenSkupina", 10);
    m_priceGroup->setReadOnly(true);
    m_groupPick = makeButton(settings, "btnCenSkupina", QStringLiteral("..."));
    m_groupClear = makeButton(settings, "btnCenSkupinaX", QStringLiteral("x"));
    auto* groupButtons = new QHBoxLayout;
    groupButtons->addWidget(m_groupPick);
    groupButtons->addWidget(m_groupClear);
    g->addWidget(m_setGroup, r, 0);
    g->addWidget(m_priceGroup, r, 2);
    g->addLayout(groupButtons, r++, 3);
    m_setRounding = checkBox("chckZaok", QStringLiteral("Zaokrouhlení při výpočtu *)"));
    m_rounding = makeCombo(settings, "cbxZaok", pl::roundingCaptions());
    g->addWidget(m_setRounding, r, 0);
    g->addWidget(m_rounding, r++, 1);
    m_setType = checkBox("chckTypCeny", QStringLiteral("Typ ceny *)"));
    m_type = makeCombo(settings, "cbxTypCeny", pl::priceTypeCaptions());
    g->addWidget(m_setType, r, 0);
    g->addWidget(m_type, r++, 1);
    m_setRecompute = checkBox("chckPrepocitat", QStringLiteral("Aut. přepočítat *)"));
    m_recompute = makeCombo(settings, "cbxPrepocitat", {QStringLiteral("ano"), QStringLiteral("ne")});
    m_valueType = makeCombo(settings, "cbxTypHodnoty", pl::valueTypeCaptions());
    g->addWidget(m_setRecompute, r, 0);
    g->addWidget(m_recompute, r, 1);
    g->addWidget(m_valueType, r++, 2);
    g->setColumnStretch(2, 1);
    s->addLayout(g);
    QLabel* warning = makeLabel(settings, "lblPozor", pl::priceGroupsOverrideText());
    warning->setStyleSheet(QStringLiteral("color: maroon"));
    s->addWidget(warning);
    s->addStretch(1);
    connect(m_groupPick, &QPushButton::clicked, this, guarded(m_port, [this] {
                collect();
                m_wizard->choosePriceGroup();
                redraw();
            }));
    connect(m_groupClear, &QPushButton::clicked, this, guarded(m_port, [this] {
                collect();
                m_wizard->clearPriceGroup();
                redraw();
            }));

    buildPages(pl::repricingHeading(), intro, settings, true);
}

bool TfrmPreceneni::exec(RepricingWizard& wizard) {
    m_wizard = &wizard;
    runWizard(wizard);
    const bool ok = QDialog::exec() == QDialog::Accepted;
    m_wizard = nullptr;
    m_base = nullptr;
    return ok;
}

void TfrmPreceneni::collect() {
    if (!m_wizard)
        return;
    pl::RepricingSettings& s = m_wizard->settings;
    m_wizard->settingsOn = m_settingsOn->isChecked();
    s.setVat = m_setVat->isChecked();
    s.vatRate = m_vatRate->value();
    auto readRow = [](const AmountRow& row, bool& set, RepriceHow& how, double& amount) {
        set = row.box->isChecked();
        how = static_cast<RepriceHow>(row.how->currentIndex());
        amount = row.amount->value();
    };
    readRow(m_purchase, s.setPurchase, s.purchaseHow, s.purchaseAmount);
    readRow(m_margin, s.setMargin, s.marginHow, s.marginAmount);
    readRow(m_rabat, s.setRabat, s.rabatHow, s.rabatAmount);
    readRow(m_basic, s.setBasicPrice, s.basicPriceHow, s.basicPriceAmount);
    s.setPriceGroup = m_setGroup->isChecked();
    s.setRounding = m_setRounding->isChecked();
    s.zaok = m_rounding->currentIndex();
    s.setPriceType = m_setType->isChecked();
    s.withVat = m_type->currentIndex() == 1;
    s.setRecompute = m_setRecompute->isChecked();
    s.recompute = m_recompute->currentIndex() == 0;
    s.typHodnoty = m_valueType->currentIndex();
    m_wizard->setBasicPriceHow(s.basicPriceHow);
    collectFilter();
}

void TfrmPreceneni::redraw() {
    if (!m_wizard)
        return;
    const bool was = m_syncing;
    m_syncing = true;
    const pl::RepricingSettings& s = m_wizard->settings;
    m_settingsOn->setChecked(m_wizard->settingsOn);
    m_setVat->setChecked(s.setVat);
    m_vatRate->setEnabled(s.setVat);
    m_vatRate->setValue(s.vatRate);
    auto drawRow = [](const AmountRow& row, bool set, RepriceHow how, double amount) {
        row.box->setChecked(set);
        row.how->setCurrentIndex(static_cast<int>(how));
        row.how->setEnabled(set);
        row.amount->setEnabled(set);
        row.amount->setValue(amount);
    };
    drawRow(m_purchase, s.setPurchase, s.purchaseHow, s.purchaseAmount);
    drawRow(m_margin, s.setMargin, s.marginHow, s.marginAmount);
    drawRow(m_rabat, s.setRabat, s.rabatHow, s.rabatAmount);
    drawRow(m_basic, s.setBasicPrice, s.basicPriceHow, s.basicPriceAmount);
    const bool groupAllowed = m_wizard->priceGroupEnabled();
    m_setGroup->setEnabled(groupAllowed);
    m_setGroup->setChecked(s.setPriceGroup);
    m_priceGroup->setText(s.priceGroup);
    m_priceGroup->setEnabled(s.setPriceGroup);
    m_groupPick->setEnabled(s.setPriceGroup);
    m_groupClear->setEnabled(s.setPriceGroup);
    m_setRounding->setChecked(s.setRounding);
    m_rounding->setCurrentIndex(s.zaok);
    m_rounding->setEnabled(s.setRounding);
    m_setType->setEnabled(m_wizard->priceTypeEnabled());
    m_setType->setChecked(s.setPriceType);
    m_type->setCurrentIndex(s.withVat ? 1 : 0);
    m_type->setEnabled(s.setPriceType);
    m_setRecompute->setChecked(s.setRecompute);
    m_recompute->setCurrentIndex(s.recompute ? 0 : 1);
    m_recompute->setEnabled(s.setRecompute);
    m_valueType->setCurrentIndex(s.typHodnoty);
    m_valueType->setEnabled(s.setRecompute);
    redrawCommon();
    m_syncing = was;
}

BulkWizardBase::Step TfrmPreceneni::next() {
    return m_wizard->next(*this);
}

BulkWizardBase::Step TfrmPreceneni::back() {
    return m_wizard->back();
}

// --- TfrmNastavText --------------------------------------------------------------------------

TfrmNastavText::TfrmNastavText(MessagePort& port, QWidget* parent) : BulkWizardWindow(port, parent) {
    setObjectName(QStringLiteral("TfrmNastavText"));
    setWindowTitle(QStringLiteral("Hromadné operace - nastavení textových údajů"));

    auto* settings = new QWidget(this);
    settings->setObjectName(QStringLiteral("tsNastavit"));
    auto* s = new QVBoxLayout(settings);
    QLabel* title = makeLabel(settings, "lblNastavit", QStringLiteral("Nastavit na položky"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    s->addWidget(title);
    auto* g = new QGridLayout;
    int r = 0;
    auto textRow = [&](TextRow& row, const char* box, const char* edit, const QString& caption,
                       int maxLength) {
        row.box = checkBox(box, caption);
        row.edit = makeEdit(settings, edit, maxLength);
        g->addWidget(row.box, r, 0);
        g->addWidget(row.edit, r++, 1, 1, 3);
    };
    textRow(m_popis, "chckPopis", "edtPopis", QStringLiteral("Popis"), 50);
    textRow(m_katalog, "chckKatalog", "edtKatalog", QStringLiteral("Katalog"), 20);
    textRow(m_barCode, "chckBarCode", "edtBarCode", QStringLiteral("Čárový kód"), 20);
    textRow(m_plu, "chckPLU", "edtPLU", QStringLiteral("PLU"), 6);
    textRow(m_zkratka, "chckZkratka", "edtZkratka", QStringLiteral("Zkratku"), 20);
    textRow(m_textMJ, "chckTextMJ", "edtTextMJ", QStringLiteral("Měrnou jednotku"), 10);
    m_setPoznamka = checkBox("chckPoznamka", QStringLiteral("Poznámku"));
    m_poznamka = new QPlainTextEdit(settings);
    m_poznamka->setObjectName(QStringLiteral("memPoznamka"));
    m_poznamka->setMaximumHeight(60);
    g->addWidget(m_setPoznamka, r, 0);
    g->addWidget(m_poznamka, r++, 1, 1, 3);
    m_setIdentif = checkBox("chckIdentif", QStringLiteral("Identifikátory"));
    m_identifHow =
        makeCombo(settings, "cbxIdentif",
                  {QStringLiteral("Nastavit jednotně"), QStringLiteral("Přidat"), QStringLiteral("Odebrat")});
    m_identif = makeEdit(settings, "edtIdentif", 255);
    m_identif->setReadOnly(true);
    m_identifEdit = makeButton(settings, "btnIdentif", QStringLiteral("..."));
    g->addWidget(m_setIdentif, r, 0);
    g->addWidget(m_identifHow, r, 1);
    g->addWidget(m_identif, r, 2);
    g->addWidget(m_identifEdit, r++, 3);
    m_setDostupnost = checkBox("chckDostupnost", QStringLiteral("Dostupnost"));
    m_dostupnost = makeCombo(settings, "cbxDostupnost", pl::availabilityCaptions());
    g->addWidget(m_setDostupnost, r, 0);
    g->addWidget(m_dostupnost, r++, 1);
    g->setColumnStretch(2, 1);
    s->addLayout(g);
    s->addStretch(1);
    connect(m_identifEdit, &QPushButton::clicked, this, guarded(m_port, [this] {
                collect();
                m_wizard->editIdentifiers();
                redraw();
            }));

    buildPages(pl::bulkSetHeading(), nullptr, settings, false);
    // The working page names what is being done.
    m_phase->setText(QStringLiteral("Nastavení údajů na položkách, prosím čekejte..."));
}

bool TfrmNastavText::exec(BulkSetWizard& wizard) {
    m_wizard = &wizard;
    runWizard(wizard);
    const bool ok = QDialog::exec() == QDialog::Accepted;
    m_wizard = nullptr;
    m_base = nullptr;
    return ok;
}

void TfrmNastavText::collect() {
    if (!m_wizard)
        return;
    pl::BulkSetFields& f = m_wizard->fields;
    auto readRow = [](const TextRow& row, bool& set, QString& value) {
        set = row.box->isChecked();
        value = row.edit->text();
    };
    readRow(m_popis, f.setPopis, f.popis);
    readRow(m_katalog, f.setKatalog, f.katalog);
    readRow(m_barCode, f.setBarCode, f.barCode);
    readRow(m_plu, f.setPlu, f.plu);
    readRow(m_zkratka, f.setZkratka, f.zkratka);
    readRow(m_textMJ, f.setTextMJ, f.textMJ);
    f.setPoznamka = m_setPoznamka->isChecked();
    f.poznamka = m_poznamka->toPlainText();
    f.setIdentif = m_setIdentif->isChecked();
    f.identifAction = static_cast<pl::IdentifierAction>(m_identifHow->currentIndex());
    f.setDostupnost = m_setDostupnost->isChecked();
    f.dostupnost = m_dostupnost->currentIndex();
    collectFilter();
}

void TfrmNastavText::redraw() {
    if (!m_wizard)
        return;
    const bool was = m_syncing;
    m_syncing = true;
    const pl::BulkSetFields& f = m_wizard->fields;
    auto drawRow = [](const TextRow& row, bool set, const QString& value) {
        row.box->setChecked(set);
        row.edit->setEnabled(set);
        if (row.edit->text() != value)
            row.edit->setText(value);
    };
    drawRow(m_popis, f.setPopis, f.popis);
    drawRow(m_katalog, f.setKatalog, f.katalog);
    drawRow(m_barCode, f.setBarCode, f.barCode);
    drawRow(m_plu, f.setPlu, f.plu);
    drawRow(m_zkratka, f.setZkratka, f.zkratka);
    drawRow(m_textMJ, f.setTextMJ, f.textMJ);
    m_setPoznamka->setChecked(f.setPoznamka);
    m_poznamka->setEnabled(f.setPoznamka);
    if (m_poznamka->toPlainText() != f.poznamka)
        m_poznamka->setPlainText(f.poznamka);
    m_setIdentif->setChecked(f.setIdentif);
    m_identifHow->setCurrentIndex(static_cast<int>(f.identifAction));
    m_identifHow->setEnabled(f.setIdentif);
    m_identif->setText(f.identif);
    m_identif->setEnabled(f.setIdentif);
    m_identifEdit->setEnabled(f.setIdentif);
    m_setDostupnost->setChecked(f.setDostupnost);
    m_dostupnost->setCurrentIndex(f.dostupnost);
    m_dostupnost->setEnabled(f.setDostupnost);
    redrawCommon();
    m_syncing = was;
}

BulkWizardBase::Step TfrmNastavText::next() {
    return m_wizard->next(*this);
}

BulkWizardBase::Step TfrmNastavText::back() {
    return m_wizard->back();
}

// --- BulkWizardDialogs ------------------------------------------------------------------------

QWidget* BulkWizardDialogs::parent() const {
    return dialogParent(m_parent);
}

bool BulkWizardDialogs::exec(RepricingWizard& wizard) {
    return execWindow<TfrmPreceneni>(m_port, m_parent, wizard);
}

bool BulkWizardDialogs::exec(BulkSetWizard& wizard) {
    return execWindow<TfrmNastavText>(m_port, m_parent, wizard);
}

} // namespace orv::ui

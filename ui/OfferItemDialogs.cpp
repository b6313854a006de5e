#include "ui/OfferItemDialogs.h"

#include "core/NumberText.h"
#include "offers/BulkOperations.h"
#include "offers/Offer.h"
#include "ui/NumberEdit.h"
#include "ui/OfferDialogs.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv::ui {

using offers::ItemDialogData;
using pricing::ItemField;

namespace {

QLineEdit* textField(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

NumberEdit* numberField(QWidget* parent, const char* name, const NumberRules& rules, MessagePort& port,
                        const QString& caption) {
    auto* e = new NumberEdit(rules, parent);
    e->setObjectName(QLatin1String(name));
    e->setMessagePort(&port);
    e->setCaption(caption);
    return e;
}

QLabel* figure(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameShape(QFrame::StyledPanel);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(110);
    l->setAutoFillBackground(true);
    return l;
}

void setColours(QWidget* w, const QColor& fg, const QColor& bg) {
    if (!fg.isValid()) {
        w->setStyleSheet(QString());
        return;
    }
    w->setStyleSheet(QStringLiteral("color: %1; background-color: %2;").arg(fg.name(), bg.name()));
}

const NumberRules kPrice{.decimals = 4, .minimum = -999999999.0, .maximum = 999999999.0};
const NumberRules kPercent{.decimals = 2, .minimum = -99999.99, .maximum = 99999.99};
const NumberRules kQuantity{.decimals = 4, .minimum = pricing::kMinQuantity, .maximum = 999999999.0};
const NumberRules kOrder{.decimals = 0, .minimum = 1, .maximum = 999999999, .grouped = false};

} // namespace

TfrmPolozkaNab::TfrmPolozkaNab(MessagePort& port, const TUser& user, const QString& currency,
                               const pricing::OfferRates& rates, bool purchasePricesVisible, QWidget* parent)
    : QDialog(parent), m_port(port), m_user(user), m_currency(currency), m_rates(rates) {
    setObjectName(QStringLiteral("TfrmPolozkaNab"));
    build();
    showPurchasePrices(purchasePricesVisible);
}

void TfrmPolozkaNab::showPurchasePrices(bool shown) {
    m_purchaseShown = shown;
    for (QWidget* w : m_purchaseWidgets)
        w->setVisible(shown);
    // The focus must not stay in a field the user cannot see.
    if (!shown && m_purchaseWidgets.contains(focusWidget()))
        m_prodCena->setFocus();
}

void TfrmPolozkaNab::build() {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    layout->addLayout(top);
    int r = 0;
    auto addRow = [&](const QString& caption, QWidget* w, int col = 0, QWidget* extra = nullptr) {
        auto* l = new QLabel(caption, this);
        l->setBuddy(w);
        top->addWidget(l, r, col * 3);
        top->addWidget(w, r, col * 3 + 1);
        if (extra)
            top->addWidget(extra, r, col * 3 + 2);
    };
    m_popis = textField(this, "edtPopis", 50);
    addRow(QStringLiteral("Popis položky"), m_popis);
    ++r;
    m_katalog = textField(this, "edtKatalog", 20);
    m_barCode = textField(this, "edtBarCode", 20);
    addRow(QStringLiteral("Katalog"), m_katalog);
    addRow(QStringLiteral("Čárový kód"), m_barCode, 1);
    ++r;
    m_plu = textField(this, "edtPLU", 6);
    m_zkratka = textField(this, "edtZkratka", 20);
    addRow(QStringLiteral("PLU"), m_plu);
    addRow(QStringLiteral("Zkratka (alternativní Katalog)"), m_zkratka, 1);
    ++r;
    m_poznamka = new QPlainTextEdit(this);
    m_poznamka->setObjectName(QStringLiteral("memPoznamka"));
    m_poznamka->setTabChangesFocus(true);
    m_poznamka->setMaximumHeight(60);
    addRow(QStringLiteral("Poznámka"), m_poznamka);
    m_identif = textField(this, "edtIdentif", 255);
    m_identif->setReadOnly(true);
    m_identifButton = new QToolButton(this);
    m_identifButton->setObjectName(QStringLiteral("btnIdentif"));
    m_identifButton->setText(QStringLiteral("..."));
    m_identifButton->setToolTip(QStringLiteral("Editor identifikátorů (F3)"));
    m_identifButton->setFocusPolicy(Qt::NoFocus);
    connect(m_identifButton, &QToolButton::clicked, this, &TfrmPolozkaNab::chooseIdentifiers);
    addRow(QStringLiteral("Identifikátory"), m_identif, 1, m_identifButton);
    ++r;

    auto* prices = new QGroupBox(this);
    auto* pg = new QGridLayout(prices);
    layout->addWidget(prices);
    int pr = 0;
    // purchase: a purchase-price, margin, rabat or profit row, hidden with its caption.
    auto priceRow = [&](const QString& caption, QWidget* w, QWidget* extra = nullptr,
                        QLabel** label = nullptr, bool money = true, bool purchase = false) {
        auto* l = new QLabel(caption, prices);
        l->setBuddy(w);
        pg->addWidget(l, pr, 0);
        pg->addWidget(w, pr, 1);
        QList<QWidget*> row{l, w};
        if (extra) {
            pg->addWidget(extra, pr, 2);
            row << extra;
        }
        if (money) {
            auto* unit = new QLabel(m_currency, prices);
            pg->addWidget(unit, pr, 3);
            row << unit;
        }
        if (label)
            *label = l;
        if (purchase)
            m_purchaseWidgets << row;
        ++pr;
    };
    auto calcButton = [&](const char* name, const QString& hint, bool purchase) {
        auto* b = new QToolButton(prices);
        b->setObjectName(QLatin1String(name));
        b->setText(QStringLiteral("%"));
        b->setToolTip(hint);
        connect(b, &QToolButton::clicked, this, [this, purchase] { percentCalculator(purchase); });
        return b;
    };
    m_nakCena = numberField(prices, "edtNakCena", kPrice, m_port, QStringLiteral("Nákupní cena bez DPH"));
    priceRow(QStringLiteral("Nákupní cena bez DPH (F9)"), m_nakCena,
             calcButton("btnKalkNakCena", QStringLiteral("Úprava nákupní ceny pomocí % kalkulačky"), true),
             nullptr, true, true);
    m_prodCena = numberField(prices, "edtProdCena", kPrice, m_port, QStringLiteral("Prodejní cena"));
    priceRow(
        QStringLiteral("Prodejní cena (F11)"), m_prodCena,
        calcButton("btnKalkProdCena", QStringLiteral("Úprava prodejní ceny pomocí % kalkulačky"), false));
    m_typCeny = new QComboBox(prices);
    m_typCeny->setObjectName(QStringLiteral("cbTypCeny"));
    m_typCeny->addItems({QStringLiteral("bez daně"), QStringLiteral("s daní")});
    m_sazba = new QComboBox(prices);
    m_sazba->setObjectName(QStringLiteral("cbSazbaDPH"));
    auto* typRow = new QHBoxLayout;
    typRow->addWidget(m_typCeny);
    typRow->addWidget(new QLabel(QStringLiteral("DPH %"), prices));
    typRow->addWidget(m_sazba);
    pg->addWidget(new QLabel(QStringLiteral("Typ ceny"), prices), pr, 0);
    pg->addLayout(typRow, pr++, 1, 1, 3);
    m_sleva = numberField(prices, "edtSleva", kPercent, m_port, QStringLiteral("Sleva v %"));
    priceRow(QStringLiteral("Sleva v % (F7)"), m_sleva, nullptr, &m_slevaLabel, false);
    m_prodCenaPo =
        numberField(prices, "edtProdCenaPo", kPrice, m_port, QStringLiteral("Výsledná prod. cena"));
    priceRow(QStringLiteral("Výsledná prod. cena"), m_prodCenaPo);
    m_marze = numberField(prices, "edtMarze", kPercent, m_port, QStringLiteral("Marže %"));
    m_rabat = numberField(prices, "edtRabat", kPercent, m_port, QStringLiteral("Rabat %"));
    priceRow(QStringLiteral("Marže % (F5)"), m_marze, nullptr, nullptr, false, true);
    priceRow(QStringLiteral("Rabat % (F6)"), m_rabat, nullptr, nullptr, false, true);
    m_zaok = new QComboBox(prices);
    m_zaok->setObjectName(QStringLiteral("cbZaok"));
    m_zaok->addItems(
        {QStringLiteral("nezaokrouhlovat"), QStringLiteral("na koruny"), QStringLiteral("na desetníky")});
    pg->addWidget(new QLabel(QStringLiteral("Zaokrouhlení při výpočtu"), prices), pr, 0);
    pg->addWidget(m_zaok, pr++, 1);
    m_hladina = new QComboBox(prices);
    m_hladina->setObjectName(QStringLiteral("cbHladina"));
    m_neexistuje = new QLabel(QStringLiteral("[neexistuje]"), prices);
    m_neexistuje->setObjectName(QStringLiteral("lblNeexistuje"));
    m_neexistuje->setStyleSheet(QStringLiteral("color: red;"));
    pg->addWidget(new QLabel(QStringLiteral("Cenová hladina"), prices), pr, 0);
    pg->addWidget(m_hladina, pr, 1);
    pg->addWidget(m_neexistuje, pr++, 2);
    m_ziskMJ = figure(prices, "lblZiskMJ");
    m_ziskPol = figure(prices, "lblZiskPol");
    priceRow(QStringLiteral("Zisk za m.j."), m_ziskMJ, nullptr, nullptr, true, true);
    priceRow(QStringLiteral("Zisk za položku"), m_ziskPol, nullptr, nullptr, true, true);

    auto* summary = new QGroupBox(QStringLiteral("Ceny - souhrn"), this);
    summary->setObjectName(QStringLiteral("gbSouhrn"));
    auto* sg = new QGridLayout(summary);
    sg->addWidget(new QLabel(QStringLiteral("Za m.j."), summary), 0, 1);
    sg->addWidget(new QLabel(QStringLiteral(" Za položku"), summary), 0, 2);
    sg->addWidget(new QLabel(QStringLiteral("Bez DPH"), summary), 1, 0);
    sg->addWidget(new QLabel(QStringLiteral("Včetně DPH"), summary), 2, 0);
    m_bezMJ = figure(summary, "lblBezDPHMJ");
    m_bezPol = figure(summary, "lblBezDPHPol");
    m_sMJ = figure(summary, "lblSDPHMJ");
    m_sPol = figure(summary, "lblSDPHPol");
    sg->addWidget(m_bezMJ, 1, 1);
    sg->addWidget(m_bezPol, 1, 2);
    sg->addWidget(m_sMJ, 2, 1);
    sg->addWidget(m_sPol, 2, 2);
    layout->addWidget(summary);

    auto* bottom = new QGridLayout;
    layout->addLayout(bottom);
    m_pocet = numberField(this, "edtPocetMJ", kQuantity, m_port, QStringLiteral("Počet m.j."));
    m_mj = textField(this, "edtMJ", 10);
    m_poradi = numberField(this, "edtPoradi", kOrder, m_port, QStringLiteral("Pořadí při tisku"));
    bottom->addWidget(new QLabel(QStringLiteral("Počet m.j. * (F12)"), this), 0, 0);
    bottom->addWidget(m_pocet, 0, 1);
    bottom->addWidget(new QLabel(QStringLiteral("Text m.j."), this), 0, 2);
    bottom->addWidget(m_mj, 0, 3);
    bottom->addWidget(
        new QLabel(QStringLiteral("* zadejte počet m.j., který chcete vložit do nabídky"), this), 1, 0, 1, 4);
    bottom->addWidget(new QLabel(QStringLiteral("Pořadí při tisku"), this), 2, 0);
    bottom->addWidget(m_poradi, 2, 1);
    m_nakladova = new QCheckBox(QStringLiteral("položka ovlivňuje cenu dokladu, ale netiskne se"), this);
    m_nakladova->setObjectName(QStringLiteral("chkNakladova"));
    m_nakladovaMarker = new QLabel(this);
    m_nakladovaMarker->setObjectName(QStringLiteral("shpNakladova"));
    m_nakladovaMarker->setFixedSize(12, 12);
    m_nakladovaMarker->setStyleSheet(QStringLiteral("background-color: red;"));
    m_ignor = new QCheckBox(QStringLiteral("ignorovat (zamknout)"), this);
    m_ignor->setObjectName(QStringLiteral("chkIgnorHr"));
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(m_nakladovaMarker);
    boxes->addWidget(m_nakladova);
    boxes->addWidget(m_ignor);
    boxes->addStretch(1);
    bottom->addLayout(boxes, 3, 0, 1, 4);

    auto* buttons = new QHBoxLayout;
    // The price-list picture needs the picture viewer, which has not landed; the
    // button is not shown until it has.
    m_obrazek = new QPushButton(QStringLiteral("Obrázek (F2)"), this);
    m_obrazek->setObjectName(QStringLiteral("btnObrazek"));
    m_obrazek->setVisible(false);
    buttons->addWidget(m_obrazek);
    buttons->addLayout(okCancelRow(this), 1);
    layout->addLayout(buttons);

    const std::pair<NumberEdit*, ItemField> numbers[] = {
        {m_nakCena, ItemField::NakCena},       {m_prodCena, ItemField::ProdCena},
        {m_sleva, ItemField::Sleva},           {m_marze, ItemField::Marze},
        {m_rabat, ItemField::Rabat},           {m_pocet, ItemField::PocetMJ},
        {m_prodCenaPo, ItemField::ProdCenaPo},
    };
    for (const auto& [edit, field] : numbers) {
        connect(edit, &NumberEdit::valueChanged, this, [this, field = field](double v) { enter(field, v); });
        edit->installEventFilter(this);
    }
    connect(m_typCeny, &QComboBox::currentIndexChanged, this,
            [this](int i) { enter(ItemField::SDPH, i == 1 ? 1 : 0); });
    connect(m_sazba, &QComboBox::currentIndexChanged, this,
            [this](int i) { enter(ItemField::SazbaDPH, m_sazba->itemData(i).toDouble()); });
    connect(m_zaok, &QComboBox::currentIndexChanged, this, [this](int i) { enter(ItemField::Zaok, i); });
    connect(m_hladina, &QComboBox::currentIndexChanged, this, &TfrmPolozkaNab::levelChosen);
    connect(m_nakladova, &QCheckBox::toggled, this, [this](bool on) {
        if (on && !m_loading)
            m_ignor->setChecked(true);
        updateCues();
    });
    connect(m_ignor, &QCheckBox::toggled, this, &TfrmPolozkaNab::updateCues);

    const std::pair<QKeySequence, QWidget*> keys[] = {
        {QKeySequence(Qt::Key_F9), m_nakCena}, {QKeySequence(Qt::Key_F11), m_prodCena},
        {QKeySequence(Qt::Key_F7), m_sleva},   {QKeySequence(Qt::Key_F5), m_marze},
        {QKeySequence(Qt::Key_F6), m_rabat},   {QKeySequence(Qt::Key_F12), m_pocet},
    };
    connect(new QShortcut(QKeySequence(Qt::Key_F3), this), &QShortcut::activated, this,
            &TfrmPolozkaNab::chooseIdentifiers);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated, this, [this] {
        if (togglePurchasePrices)
            showPurchasePrices(togglePurchasePrices());
    });
    for (const auto& [key, target] : keys) {
        auto* s = new QShortcut(key, this);
        connect(s, &QShortcut::activated, target, [target] {
            // F9, F5 and F6 lead nowhere while their fields are hidden.
            if (!target->isVisible())
                return;
            target->setFocus();
            if (auto* e = qobject_cast<QLineEdit*>(target))
                e->selectAll();
        });
    }
}

bool TfrmPolozkaNab::eventFilter(QObject* watched, QEvent* event) {
    // Up and Down step the price, quantity and percentage fields by one.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* edit = qobject_cast<NumberEdit*>(watched);
        if (edit && key->modifiers() == Qt::NoModifier &&
            (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            if (edit->commit()) {
                const NumberRules& rules = edit->rules();
                const double next = edit->value() + (key->key() == Qt::Key_Up ? 1 : -1);
                if (next >= rules.minimum && next <= rules.maximum)
                    edit->setValue(next);
                edit->selectAll();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPolozkaNab::chooseIdentifiers() {
    if (!editIdentifiers || !m_data)
        return;
    QString identif = m_identif->text();
    if (editIdentifiers(identif))
        m_identif->setText(identif);
}

bool TfrmPolozkaNab::run(ItemDialogData& data) {
    m_data = &data;
    m_identifButton->setVisible(static_cast<bool>(editIdentifiers));
    setWindowTitle(QStringLiteral("Položka nabídky") +
                   (data.fromPriceList ? QStringLiteral(" z ceníku") : QString()));
    load();
    // A new price-list item starts at its quantity; anything else at its description.
    QLineEdit* first = data.fromPriceList && data.isNew ? static_cast<QLineEdit*>(m_pocet) : m_popis;
    first->setFocus();
    first->selectAll();
    const bool ok = exec() == QDialog::Accepted;
    m_data = nullptr;
    return ok;
}

void TfrmPolozkaNab::load() {
    m_loading = true;
    const offers::OfferItemRow& row = m_data->row;
    m_popis->setText(row.Popis);
    m_katalog->setText(row.Katalog);
    m_barCode->setText(row.BarCode);
    m_plu->setText(row.PLU);
    m_zkratka->setText(row.Zkratka);
    m_poznamka->setPlainText(row.Poznamka);
    m_identif->setText(row.Identif);
    m_mj->setText(row.MJ);
    m_nakladova->setChecked(row.Nakladova);
    m_ignor->setChecked(row.IgnorHr);
    m_poradi->setValue(std::max(1, row.Poradi));

    m_sazba->clear();
    QList<double> rates{0.0, m_rates.SazDPHSniz, m_rates.SazDPHZakl};
    if (!rates.contains(row.price.SazbaDPH))
        rates << row.price.SazbaDPH;
    for (double rate : rates)
        m_sazba->addItem(FormatNumber(rate, 2, false), rate);

    m_hladina->clear();
    for (const offers::ItemLevelChoice& l : m_data->levels)
        m_hladina->addItem(l.code.isEmpty() ? offers::BasicLevelText() : l.code);
    m_hladina->setCurrentIndex(m_data->level);
    m_hladina->setEnabled(m_data->levels.size() > 1);
    m_loading = false;
    showValues();
    updateCues();
}

void TfrmPolozkaNab::showValues() {
    const bool before = m_loading;
    m_loading = true;
    const pricing::OfferItem& p = m_data->row.price;
    m_nakCena->setValue(p.NakCena);
    m_prodCena->setValue(p.ProdCena);
    m_typCeny->setCurrentIndex(p.SDPH ? 1 : 0);
    m_sazba->setCurrentIndex(std::max(0, m_sazba->findData(p.SazbaDPH)));
    m_sleva->setValue(p.Sleva);
    m_prodCenaPo->setValue(p.ProdCenaPo);
    m_marze->setValue(p.Marze);
    m_rabat->setValue(p.Rabat);
    m_zaok->setCurrentIndex(std::clamp(p.Zaok, 0, 2));
    m_pocet->setValue(p.PocetMJ);
    m_ziskMJ->setText(offers::FormatMoney(p.ZiskMJ));
    m_ziskPol->setText(offers::FormatMoney(p.ZiskPol));
    m_bezMJ->setText(offers::FormatMoney(p.PCBDPHMJ));
    m_sMJ->setText(offers::FormatMoney(p.PCSDPHMJ));
    m_bezPol->setText(offers::FormatMoney(p.PCBDPHPOL));
    m_sPol->setText(offers::FormatMoney(p.PCSDPHPOL));
    for (QLabel* l : {m_ziskMJ, m_ziskPol}) {
        const double v = l == m_ziskMJ ? p.ZiskMJ : p.ZiskPol;
        if (v > 0)
            setColours(l, Qt::white, Qt::darkGreen);
        else if (v < 0)
            setColours(l, Qt::white, QColor(128, 0, 0));
        else
            setColours(l, QColor(), QColor());
    }
    if (p.Sleva != 0)
        setColours(m_slevaLabel, Qt::white, Qt::blue);
    else
        setColours(m_slevaLabel, QColor(), QColor());
    m_loading = before;
    updateCues();
}

void TfrmPolozkaNab::enter(ItemField field, double value) {
    if (m_loading || !m_data)
        return;
    pricing::EnterItemValue(m_data->row.price, field, value);
    showValues();
}

void TfrmPolozkaNab::levelChosen(int index) {
    if (m_loading || !m_data)
        return;
    offers::ApplyDialogLevel(*m_data, index);
    showValues();
}

void TfrmPolozkaNab::percentCalculator(bool purchase) {
    if (!m_data)
        return;
    NumberEdit* edit = purchase ? m_nakCena : m_prodCena;
    if (!edit->commit())
        return;
    std::optional<offers::PercentCalculator> calc =
        offers::PercentCalculator::Open(m_user, edit->value(), purchase, m_port);
    if (!calc)
        return;
    TfrmUpravaCeny dialog(m_port, this);
    if (const std::optional<double> price = dialog.run(*calc))
        enter(purchase ? ItemField::NakCena : ItemField::ProdCena, *price);
}

void TfrmPolozkaNab::updateCues() {
    const bool cost = m_nakladova->isChecked();
    const int level = m_hladina->currentIndex();
    m_neexistuje->setVisible(m_data && level >= 0 && level < static_cast<int>(m_data->levels.size()) &&
                             m_data->levels[level].missing);
    m_nakladova->setStyleSheet(cost ? QStringLiteral("color: red;") : QString());
    m_nakladovaMarker->setVisible(cost);
    for (QLabel* l : {m_bezPol, m_sPol})
        setColours(l, cost ? QColor(Qt::white) : QColor(), QColor(Qt::red));
    m_poradi->setEnabled(!cost);
    m_ignor->setStyleSheet(m_ignor->isChecked() ? QStringLiteral("color: white; background-color: black;")
                                                : QString());
}

void TfrmPolozkaNab::accept() {
    if (!m_data)
        return;
    if (NumberEdit::firstRefused(this))
        return;
    if (m_popis->text().trimmed().isEmpty()) {
        m_port.information(QStringLiteral("Musíte vyplnit popis položky."));
        m_popis->setFocus();
        return;
    }
    offers::OfferItemRow& row = m_data->row;
    row.Popis = m_popis->text();
    row.Katalog = m_katalog->text();
    row.BarCode = m_barCode->text();
    row.PLU = m_plu->text();
    row.Zkratka = m_zkratka->text();
    row.Poznamka = m_poznamka->toPlainText();
    row.Identif = m_identif->text();
    row.MJ = m_mj->text();
    row.Nakladova = m_nakladova->isChecked();
    row.IgnorHr = m_ignor->isChecked();
    row.Poradi = static_cast<int>(m_poradi->value());
    m_data->level = std::max(0, m_hladina->currentIndex());
    QDialog::accept();
}

// --- TfrmNadpisovaPol --------------------------------------------------------

TfrmNadpisovaPol::TfrmNadpisovaPol(MessagePort& port, bool heading, QWidget* parent)
    : QDialog(parent), m_port(port), m_heading(heading) {
    setObjectName(QStringLiteral("TfrmNadpisovaPol"));
    setWindowTitle(heading ? QStringLiteral("Nadpis položek") : QStringLiteral("Textová položka"));
    auto* form = new QFormLayout(this);
    m_text = textField(this, "edtNadpis", 50);
    m_text->setMinimumWidth(360);
    auto* label = new QLabel(heading ? QStringLiteral("Nadpis") : QStringLiteral("Popis položky"), this);
    label->setObjectName(QStringLiteral("lblNadpis"));
    if (heading) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }
    form->addRow(label, m_text);
    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(QStringLiteral("memPoznamka"));
    m_note->setTabChangesFocus(true);
    form->addRow(QStringLiteral("Poznámka"), m_note);
    m_poradi = numberField(this, "edtPoradi", kOrder, port, QStringLiteral("Pořadí při tisku"));
    form->addRow(QStringLiteral("Pořadí při tisku"), m_poradi);
    form->addRow(okCancelRow(this));
}

bool TfrmNadpisovaPol::run(offers::OfferItemRow& row) {
    m_text->setText(row.Popis);
    m_note->setPlainText(row.Poznamka);
    m_poradi->setValue(std::max(1, row.Poradi));
    m_text->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    row.Popis = m_text->text();
    row.Poznamka = m_note->toPlainText();
    row.Poradi = static_cast<int>(m_poradi->value());
    return true;
}

void TfrmNadpisovaPol::accept() {
    if (NumberEdit::firstRefused(this))
        return;
    if (m_text->text().trimmed().isEmpty()) {
        const QString label = m_heading ? QStringLiteral("Nadpis") : QStringLiteral("Popis položky");
        m_port.information(QStringLiteral("Zadejte text do kolonky \"%1\".").arg(label));
        m_text->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace orv::ui

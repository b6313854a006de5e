/*
 * Two dialogs over the offer list: TfrmNabFiltr edits an OfferFilter, and TfrmSoucetCen shows
 * totals that the caller has already computed. The filter dialog's constructor builds its widgets
 * and then loads a default filter. exec loads the caller's filter and keeps a pointer to the
 * caller's check function for accept to use. It writes collect()'s result back only on OK. Each
 * condition checkbox enables its own fields through updateEnabled. The sums dialog gets an
 * OfferSums in setSums, opens on the total line, and its combo switches to the line for a single
 * state.
 */
#include "ui/OfferListDialogs.h"

#include "offers/Offer.h"
#include "ui/Command.h"
#include "ui/DateEdit.h"
#include "ui/NumberEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orv::ui {

namespace {

// Shown in the address label while no company is chosen (load shows it when addressId is 0).
// collect takes the name from m_addressName, not from the label, so this text never reaches the
// filter.
const QString kNoAddress = QStringLiteral("vyberte z adresáře firem >>>");

QCheckBox* conditionBox(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QCheckBox(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// A range's end: a ticked condition needs both, so an empty one is refused too.
DateEdit* dateField(QWidget* parent, const char* name, MessagePort& port, const QString& caption) {
    auto* d = new DateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setRequired(true);
    d->setMessagePort(&port);
    d->setCaption(caption);
    // Starts on today, so a range that has never been set still holds a valid date.
    d->setDate(QDate::currentDate());
    return d;
}

// Used for the name, description and "Vystavil" conditions; each is limited to 50 characters.
QLineEdit* textField(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(50);
    return e;
}

} // namespace

TfrmNabFiltr::TfrmNabFiltr(MessagePort& port, QWidget* parent) : QDialog(parent), m_port(port) {
    setObjectName(QStringLiteral("TfrmNabFiltr"));
    setWindowTitle(QStringLiteral("Filtr"));
    build();
    load(OfferFilter());
}

// Each condition takes one row of the grid: its checkbox in column 0 and its field or fields in
// column 1. The local row counter moves on after each condition.
void TfrmNabFiltr::build() {
    auto* group = new QGroupBox(QStringLiteral("Zobrazovat jen nabídky"), this);
    group->setObjectName(QStringLiteral("gbPodminky"));
    auto* grid = new QGridLayout(group);
    int row = 0;
    // Captures grid and row by reference, so each call fills the next row and advances the shared
    // counter.
    auto range = [&](QCheckBox* box, DateEdit* from, DateEdit* to) {
        grid->addWidget(box, row, 0);
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(QStringLiteral("od"), group));
        line->addWidget(from);
        line->addWidget(new QLabel(QStringLiteral("do"), group));
        line->addWidget(to);
        line->addStretch();
        grid->addLayout(line, row++, 1);
    };

    m_byState = conditionBox(group, "chbStav", QStringLiteral("se stavem"));
    m_state = new QComboBox(group);
    m_state->setObjectName(QStringLiteral("cbStav"));
    // The combo index is the state number 0–6. load clamps the filter's state into this range and
    // collect reads the index back as the state, so the item order must follow OfferStateText's
    // numbering.
    for (int s = 0; s <= 6; ++s)
        m_state->addItem(offers::OfferStateText(s));
    grid->addWidget(m_byState, row, 0);
    grid->addWidget(m_state, row++, 1);

    // Has no field of its own, so it is missing from the toggle loop below and fills column 0
    // only.
    m_unsettled = conditionBox(group, "chbNevyrizene", QStringLiteral("nevyřízené"));
    grid->addWidget(m_unsettled, row++, 0);

    m_byAddress = conditionBox(group, "chbAdresa", QStringLiteral("s názvem firmy (z adresáře)"));
    m_pickAddress = new QPushButton(QStringLiteral("..."), group);
    m_pickAddress->setObjectName(QStringLiteral("btnAdresa"));
    m_pickAddress->setToolTip(QStringLiteral("Výběr firmy z adresáře"));
    m_pickAddress->setAutoDefault(false);
    m_address = new QLabel(kNoAddress, group);
    m_address->setObjectName(QStringLiteral("lblAdresa"));
    auto* addressLine = new QHBoxLayout;
    addressLine->addWidget(m_address, 1);
    addressLine->addWidget(m_pickAddress);
    grid->addWidget(m_byAddress, row, 0);
    grid->addLayout(addressLine, row++, 1);

    m_byName = conditionBox(group, "chbNazev", QStringLiteral("s názvem firmy obsahující text"));
    m_name = textField(group, "edtNazev");
    grid->addWidget(m_byName, row, 0);
    grid->addWidget(m_name, row++, 1);

    m_byIssued = conditionBox(group, "chbVystaveni", QStringLiteral("s datem vystavení"));
    m_issuedFrom = dateField(group, "dtVystaveniOd", m_port, QStringLiteral("s datem vystavení od"));
    m_issuedTo = dateField(group, "dtVystaveniDo", m_port, QStringLiteral("s datem vystavení do"));
    range(m_byIssued, m_issuedFrom, m_issuedTo);

    m_byValidity = conditionBox(group, "chbPlatnost", QStringLiteral("s datem platnosti"));
    m_validFrom = dateField(group, "dtPlatnostOd", m_port, QStringLiteral("s datem platnosti od"));
    m_validTo = dateField(group, "dtPlatnostDo", m_port, QStringLiteral("s datem platnosti do"));
    range(m_byValidity, m_validFrom, m_validTo);

    m_bySettled = conditionBox(group, "chbVyrizeni", QStringLiteral("s datem vyřízení (zamítnutí)"));
    m_settledFrom =
        dateField(group, "dtVyrizeniOd", m_port, QStringLiteral("s datem vyřízení (zamítnutí) od"));
    m_settledTo = dateField(group, "dtVyrizeniDo", m_port, QStringLiteral("s datem vyřízení (zamítnutí) do"));
    range(m_bySettled, m_settledFrom, m_settledTo);

    m_byDescription = conditionBox(group, "chbPopis", QStringLiteral("s popisem obsahující text"));
    m_description = textField(group, "edtPopis");
    grid->addWidget(m_byDescription, row, 0);
    grid->addWidget(m_description, row++, 1);

    m_byAmount = conditionBox(group, "chbCastka", QStringLiteral("s celk. částkou"));
    m_withVat = new QRadioButton(QStringLiteral("s DPH"), group);
    m_withVat->setObjectName(QStringLiteral("rbSDPH"));
    m_withoutVat = new QRadioButton(QStringLiteral("bez DPH"), group);
    m_withoutVat->setObjectName(QStringLiteral("rbBezDPH"));
    // Two decimals, limited to ±999999999999. Both ends of the amount range share these rules.
    const NumberRules money{2, -999999999999.0, 999999999999.0, true};
    m_amountFrom = new NumberEdit(money, group);
    m_amountFrom->setObjectName(QStringLiteral("edtCastkaOd"));
    m_amountFrom->setCaption(QStringLiteral("s celk. částkou od"));
    m_amountFrom->setMessagePort(&m_port);
    m_amountTo = new NumberEdit(money, group);
    m_amountTo->setObjectName(QStringLiteral("edtCastkaDo"));
    m_amountTo->setCaption(QStringLiteral("s celk. částkou do"));
    m_amountTo->setMessagePort(&m_port);
    auto* amountLine = new QHBoxLayout;
    amountLine->addWidget(m_withVat);
    amountLine->addWidget(m_withoutVat);
    amountLine->addWidget(new QLabel(QStringLiteral("od"), group));
    amountLine->addWidget(m_amountFrom);
    amountLine->addWidget(new QLabel(QStringLiteral("do"), group));
    amountLine->addWidget(m_amountTo);
    grid->addWidget(m_byAmount, row, 0);
    grid->addLayout(amountLine, row++, 1);

    m_byCreator = conditionBox(group, "chbVystavil", QStringLiteral("se jménem \"Vystavil\" (i část)"));
    m_creator = textField(group, "edtVystavil");
    grid->addWidget(m_byCreator, row, 0);
    grid->addWidget(m_creator, row++, 1);

    // Holds only the on/off switch. It is not connected to updateEnabled, so unticking it leaves
    // the conditions editable, and collect still records them with active false.
    auto* group2 = new QGroupBox(this);
    group2->setObjectName(QStringLiteral("gbAktivni"));
    auto* group2Layout = new QVBoxLayout(group2);
    m_active = conditionBox(
        group2, "chbAktivni",
        QStringLiteral("filtr aktivní (chcete-li vypnout filtr, zrušte zaškrtnutí tohoto přepínače)"));
    group2Layout->addWidget(m_active);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnStorno"));
    // OK runs this class's accept override, which validates before closing. Storno goes straight
    // to QDialog::reject and validates nothing.
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmNabFiltr::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(group2);
    layout->addWidget(buttons);

    // Any condition toggle re-runs updateEnabled, which recomputes every field at once.
    // m_unsettled and m_active are left out because they control no fields.
    for (QCheckBox* b : {m_byState, m_byAddress, m_byName, m_byIssued, m_byValidity, m_bySettled,
                         m_byDescription, m_byAmount, m_byCreator})
        connect(b, &QCheckBox::toggled, this, [this] { updateEnabled(); });
    connect(m_pickAddress, &QPushButton::clicked, this, guarded(m_port, [this] { chooseAddress(); }));
}

// Derives each dependent field's enabled state from its own checkbox. It has no state of its own,
// so it can safely run after a single toggle or after a full load.
void TfrmNabFiltr::updateEnabled() {
    m_state->setEnabled(m_byState->isChecked());
    m_pickAddress->setEnabled(m_byAddress->isChecked());
    m_address->setEnabled(m_byAddress->isChecked());
    m_name->setEnabled(m_byName->isChecked());
    for (DateEdit* d : {m_issuedFrom, m_issuedTo})
        d->setEnabled(m_byIssued->isChecked());
    for (DateEdit* d : {m_validFrom, m_validTo})
        d->setEnabled(m_byValidity->isChecked());
    for (DateEdit* d : {m_settledFrom, m_settledTo})
        d->setEnabled(m_bySettled->isChecked());
    m_description->setEnabled(m_byDescription->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{m_withVat, m_withoutVat, m_amountFrom, m_amountTo})
        w->setEnabled(m_byAmount->isChecked());
    m_creator->setEnabled(m_byCreator->isChecked());
}

void TfrmNabFiltr::load(const OfferFilter& f) {
    const QDate today = QDate::currentDate();
    // An invalid date in the filter (for example a default-constructed QDate) shows as today
    // instead.
    auto date = [&](DateEdit* e, const QDate& d) { e->setDate(d.isValid() ? d : today); };
    m_byState->setChecked(f.byState);
    // An out-of-range state is pulled to the nearest end: 9 shows as state 6, −1 as state 0.
    m_state->setCurrentIndex(std::clamp(f.state, 0, 6));
    m_unsettled->setChecked(f.unsettled);
    m_byAddress->setChecked(f.byAddress);
    m_addressId = f.addressId;
    m_addressName = f.addressName;
    // The stored name is shown only when an address id is set; id 0 shows the placeholder.
    m_address->setText(f.addressId != 0 ? f.addressName : kNoAddress);
    m_byName->setChecked(f.byName);
    m_name->setText(f.name);
    m_byIssued->setChecked(f.byIssued);
    date(m_issuedFrom, f.issuedFrom);
    date(m_issuedTo, f.issuedTo);
    m_byValidity->setChecked(f.byValidity);
    date(m_validFrom, f.validFrom);
    date(m_validTo, f.validTo);
    m_bySettled->setChecked(f.bySettled);
    date(m_settledFrom, f.settledFrom);
    date(m_settledTo, f.settledTo);
    m_byDescription->setChecked(f.byDescription);
    m_description->setText(f.description);
    m_byAmount->setChecked(f.byAmount);
    m_withVat->setChecked(f.amountWithVat);
    // Sets both buttons explicitly so exactly one is ticked, whatever the previous state was.
    m_withoutVat->setChecked(!f.amountWithVat);
    m_amountFrom->setValue(f.amountFrom);
    m_amountTo->setValue(f.amountTo);
    m_byCreator->setChecked(f.byCreator);
    m_creator->setText(f.creator);
    // The dialog opens with the filter on.
    m_active->setChecked(true);
    // setChecked emits toggled only when the state actually changes. A checkbox that already
    // matched the filter would leave its fields stale without this explicit call.
    updateEnabled();
}

// Reads every field whether or not its checkbox is ticked. The by* flags tell whoever applies the
// filter which values count. The address comes from the members set by load or chooseAddress.
OfferFilter TfrmNabFiltr::collect() const {
    OfferFilter f;
    f.active = m_active->isChecked();
    f.byState = m_byState->isChecked();
    f.state = m_state->currentIndex();
    f.unsettled = m_unsettled->isChecked();
    f.byAddress = m_byAddress->isChecked();
    f.addressId = m_addressId;
    f.addressName = m_addressName;
    f.byName = m_byName->isChecked();
    f.name = m_name->text();
    f.byIssued = m_byIssued->isChecked();
    f.issuedFrom = m_issuedFrom->date();
    f.issuedTo = m_issuedTo->date();
    f.byValidity = m_byValidity->isChecked();
    f.validFrom = m_validFrom->date();
    f.validTo = m_validTo->date();
    f.bySettled = m_bySettled->isChecked();
    f.settledFrom = m_settledFrom->date();
    f.settledTo = m_settledTo->date();
    f.byDescription = m_byDescription->isChecked();
    f.description = m_description->text();
    f.byAmount = m_byAmount->isChecked();
    f.amountWithVat = m_withVat->isChecked();
    f.amountFrom = m_amountFrom->value();
    f.amountTo = m_amountTo->value();
    f.byCreator = m_byCreator->isChecked();
    f.creator = m_creator->text();
    return f;
}

// With no picker set the button does nothing. A picker that returns no value (cancelled) keeps the
// previously chosen company.
void TfrmNabFiltr::chooseAddress() {
    if (!pickAddress)
        return;
    if (const std::optional<ChosenAddress> chosen = pickAddress()) {
        m_addressId = chosen->id;
        m_addressName = chosen->name;
        m_address->setText(chosen->name);
    }
}

// m_check points at the caller's function only during the modal loop and is cleared afterwards, so
// an accept outside exec skips the caller's check. On Storno the filter is left untouched.
bool TfrmNabFiltr::exec(OfferFilter& filter, const std::function<bool(const OfferFilter&)>& check) {
    load(filter);
    m_check = &check;
    const bool ok = QDialog::exec() == QDialog::Accepted;
    m_check = nullptr;
    if (ok)
        filter = collect();
    return ok;
}

void TfrmNabFiltr::accept() {
    // Only the fields of ticked conditions are read; a refused one keeps the dialog open.
    if (DateEdit::firstRefused(this))
        return;
    // Moves focus to the first refused number so the user can correct it. The dialog stays open.
    if (NumberEdit* refused = NumberEdit::firstRefused(this)) {
        refused->setFocus();
        return;
    }
    const OfferFilter f = collect();
    // When the caller refuses the filter, CheckOfferFilter is asked again only to find which text
    // field to focus. If it names none, the dialog stays open and focus does not move.
    if (m_check && !(*m_check)(f)) {
        if (const std::optional<offers::OfferFilterRefusal> r = offers::CheckOfferFilter(f)) {
            switch (r->field) {
            case offers::OfferFilterField::Name:
                m_name->setFocus();
                break;
            case offers::OfferFilterField::Description:
                m_description->setFocus();
                break;
            case offers::OfferFilterField::Creator:
                m_creator->setFocus();
                break;
            }
        }
        return;
    }
    // Reached only after dates, numbers and the caller's check have all passed.
    QDialog::accept();
}

// --- sums ---------------------------------------------------------------------------

TfrmSoucetCen::TfrmSoucetCen(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmSoucetCen"));
    setWindowTitle(QStringLiteral("Součet cen"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Zobrazit součet pro"), this));
    m_entry = new QComboBox(this);
    m_entry->setObjectName(QStringLiteral("cbZobrazit"));
    m_entry->addItem(QStringLiteral("všechny nabídky"));
    // Item 0 is "all offers"; item i is state i−1. showEntry relies on this shift.
    for (int s = 0; s <= 6; ++s)
        m_entry->addItem(offers::OfferStateText(s));
    top->addWidget(m_entry, 1);
    layout->addLayout(top);

    auto* grid = new QGridLayout;
    // Builds one caption label and one value label for a grid row. The value is bold,
    // right-aligned and selectable with the mouse. The caption is handed back only when asked for,
    // so the profit row can be hidden as a whole.
    auto value = [&](int row, const QString& caption, const char* name, QLabel** captionOut = nullptr) {
        auto* c = new QLabel(caption, this);
        auto* v = new QLabel(this);
        v->setObjectName(QLatin1String(name));
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont bold = v->font();
        bold.setBold(true);
        v->setFont(bold);
        grid->addWidget(c, row, 0);
        grid->addWidget(v, row, 1);
        if (captionOut)
            *captionOut = c;
        return v;
    };
    m_count = value(0, QStringLiteral("Počet"), "lblPocet");
    m_withoutVat = value(1, QStringLiteral("Celkem bez DPH"), "lblCelkemBezDPH");
    m_withVat = value(2, QStringLiteral("Celkem s DPH"), "lblCelkemSDPH");
    m_profit = value(3, QStringLiteral("Celkem zisk"), "lblCelkemZisk", &m_profitCaption);
    layout->addLayout(grid);

    auto* help = new QLabel(
        QStringLiteral("Do součtové sestavy vstupují pouze označené doklady (označení je viditelné na levé "
                       "straně seznamu). Pokud nebyl označen žádný doklad, sestava sumuje všechny zobrazené "
                       "nabídky (množinu zobrazených dat můžete omezit klepnutím na tlačítko \"Filtr\")."),
        this);
    help->setObjectName(QStringLiteral("lblNapoveda"));
    help->setWordWrap(true);
    layout->addWidget(help);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(QStringLiteral("Zavřít"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("btnZavrit"));
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(m_entry, &QComboBox::currentIndexChanged, this, [this](int i) { showEntry(i); });
    // Fixed starting width of 420 with the layout's natural height.
    resize(420, sizeHint().height());
}

// Copies the sums and hides the profit row with its caption when profit may not be shown.
// showEntry(0) is called directly because setCurrentIndex(0) emits no signal when the combo is
// already at 0, and the old values would stay visible.
void TfrmSoucetCen::setSums(const OfferSums& sums) {
    m_sums = sums;
    m_profit->setVisible(sums.profitVisible);
    m_profitCaption->setVisible(sums.profitVisible);
    m_entry->setCurrentIndex(0);
    showEntry(0);
}

// Always opens on the total line; there is no result, since the dialog only has a close button.
void TfrmSoucetCen::exec(const OfferSums& sums) {
    setSums(sums);
    QDialog::exec();
}

// An index ≤ 0 shows the total; −1, which an emptied combo reports, also lands here. Index i from
// 1 to 7 shows perState[i−1], and the clamp keeps the lookup inside the seven entries, so index 9
// would read perState[6].
void TfrmSoucetCen::showEntry(int index) {
    const offers::OfferSumLine& l =
        index <= 0 ? m_sums.total : m_sums.perState[static_cast<std::size_t>(std::clamp(index - 1, 0, 6))];
    m_count->setText(QString::number(l.count));
    m_withoutVat->setText(offers::FormatMoney(l.withoutVat));
    m_withVat->setText(offers::FormatMoney(l.withVat));
    // Left blank when profit is hidden, so the hidden label holds no figure.
    m_profit->setText(m_sums.profitVisible ? offers::FormatMoney(l.profit) : QString());
}

} // namespace orv::ui

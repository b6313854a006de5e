#include "ui/OfferDialogs.h"

#include "core/NumberText.h"
#include "ui/NumberEdit.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orv::ui {

namespace {

NumberEdit* numberField(QWidget* parent, const char* name, const NumberRules& rules, MessagePort& port,
                        const QString& caption) {
    auto* edit = new NumberEdit(rules, parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMessagePort(&port);
    edit->setCaption(caption);
    edit->setMinimumWidth(140);
    return edit;
}

QLabel* valueLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameShape(QFrame::StyledPanel);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(70);
    return l;
}

QString rateText(double rate) {
    return FormatNumber(rate, 2, false);
}

} // namespace

// --- TfrmSlevaKarta ---------------------------------------------------------

TfrmSlevaKarta::TfrmSlevaKarta(BulkField field, MessagePort& port, QWidget* parent)
    : QDialog(parent), m_field(field) {
    setObjectName(QStringLiteral("TfrmSlevaKarta"));
    const offers::BulkDialogTexts texts = offers::BulkDialogTextsFor(field);
    setWindowTitle(texts.title);
    auto* layout = new QVBoxLayout(this);
    const bool vat = field == BulkField::SazbaDPH;
    // A rate is 0-100 %; a discount, margin or gross margin may be added negative.
    const NumberRules rules{
        .decimals = 2, .minimum = vat ? 0.0 : -99999.99, .maximum = vat ? 100.0 : 99999.99};
    m_value = numberField(this, "edtHodnota", rules, port, texts.valueLabel);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(texts.valueLabel, this);
    label->setObjectName(QStringLiteral("lblHodnota"));
    label->setBuddy(m_value);
    row->addWidget(label);
    row->addWidget(m_value);
    row->addWidget(new QLabel(QStringLiteral("%"), this));
    row->addStretch(1);
    layout->addLayout(row);
    m_set = new QRadioButton(vat ? QString() : texts.choices.value(0), this);
    m_set->setObjectName(QStringLiteral("rbNastavit"));
    m_add = new QRadioButton(vat ? QString() : texts.choices.value(1), this);
    m_add->setObjectName(QStringLiteral("rbPricist"));
    m_clear = new QRadioButton(vat ? QString() : texts.choices.value(2), this);
    m_clear->setObjectName(QStringLiteral("rbVynulovat"));
    m_set->setChecked(true);
    for (QRadioButton* b : {m_set, m_add, m_clear}) {
        b->setVisible(!vat);
        layout->addWidget(b);
        connect(b, &QRadioButton::toggled, this, &TfrmSlevaKarta::choiceChanged);
    }
    layout->addLayout(okCancelRow(this));
}

void TfrmSlevaKarta::choiceChanged() {
    m_value->setEnabled(!m_clear->isChecked());
}

std::optional<BulkRequest> TfrmSlevaKarta::run() {
    m_value->setValue(0);
    m_value->setFocus();
    m_value->selectAll();
    if (QDialog::exec() != QDialog::Accepted)
        return std::nullopt;
    BulkRequest r;
    r.how = m_clear->isChecked() ? offers::BulkHow::Clear
            : m_add->isChecked() ? offers::BulkHow::Add
                                 : offers::BulkHow::Set;
    r.value = r.how == offers::BulkHow::Clear ? 0 : m_value->value();
    return r;
}

void TfrmSlevaKarta::accept() {
    if (NumberEdit::firstRefused(this))
        return;
    QDialog::accept();
}

// --- TfrmReCalcDiscount -----------------------------------------------------

TfrmReCalcDiscount::TfrmReCalcDiscount(MessagePort& port, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmReCalcDiscount"));
    setWindowTitle(QStringLiteral("Výpočet slevy"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_total = numberField(this, "edtCena", NumberRules{.decimals = 4}, port,
                          QStringLiteral("Požadovaná cena nabídky celkem"));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("cbxTypCeny"));
    m_type->addItems({QStringLiteral("bez daně"), QStringLiteral("s daní")});
    auto* row = new QHBoxLayout;
    row->addWidget(m_total);
    row->addWidget(m_type);
    form->addRow(QStringLiteral("Požadovaná cena nabídky celkem"), row);
    layout->addLayout(form);
    auto* note = new QLabel(offers::DiscountApproximationNote(), this);
    note->setObjectName(QStringLiteral("lblPozn"));
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addLayout(okCancelRow(this));
}

std::optional<DiscountRequest> TfrmReCalcDiscount::run(const DiscountRequest& start) {
    m_total->setValue(start.requested);
    m_type->setCurrentIndex(start.withVat ? 1 : 0);
    m_total->setFocus();
    m_total->selectAll();
    if (QDialog::exec() != QDialog::Accepted)
        return std::nullopt;
    return DiscountRequest{m_total->value(), m_type->currentIndex() == 1};
}

void TfrmReCalcDiscount::accept() {
    if (NumberEdit::firstRefused(this))
        return;
    QDialog::accept();
}

// --- TfrmDPH ----------------------------------------------------------------

TfrmDPH::TfrmDPH(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmDPH"));
    setWindowTitle(QStringLiteral("Sazby DPH"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("v nabídce"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("aktuální"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Snížená sazba DPH (%)"), this), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Základní sazba DPH (%)"), this), 2, 0);
    m_snizNab = valueLabel(this, "lblSnizNab");
    m_zaklNab = valueLabel(this, "lblZaklNab");
    m_snizAkt = valueLabel(this, "lblSnizAkt");
    m_zaklAkt = valueLabel(this, "lblZaklAkt");
    grid->addWidget(m_snizNab, 1, 1);
    grid->addWidget(m_snizAkt, 1, 2);
    grid->addWidget(m_zaklNab, 2, 1);
    grid->addWidget(m_zaklAkt, 2, 2);
    layout->addLayout(grid);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("lblUpozorneni"));
    m_note->setWordWrap(true);
    m_note->setStyleSheet(QStringLiteral("color: maroon"));
    layout->addWidget(m_note);
    auto* row = okCancelRow(this, QStringLiteral("Nastavit aktuální"));
    findChild<QPushButton*>(QStringLiteral("btnOK"))->setObjectName(QStringLiteral("btnNastavit"));
    layout->addLayout(row);
}

bool TfrmDPH::run(const VatRatesComparison& rates) {
    m_snizNab->setText(rateText(rates.offerReduced));
    m_zaklNab->setText(rateText(rates.offerBasic));
    m_snizAkt->setText(rateText(rates.currentReduced));
    m_zaklAkt->setText(rateText(rates.currentBasic));
    m_note->setText(rates.note());
    m_note->setVisible(rates.differs());
    findChild<QPushButton*>(QStringLiteral("btnNastavit"))->setFocus();
    return QDialog::exec() == QDialog::Accepted;
}

// --- TfrmUpravaCeny ---------------------------------------------------------

TfrmUpravaCeny::TfrmUpravaCeny(MessagePort& port, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmUpravaCeny"));
    setWindowTitle(QStringLiteral("Úprava ceny"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("lblPuvodni"));
    m_old = valueLabel(this, "lblPuvodniCena");
    grid->addWidget(m_caption, 0, 0);
    grid->addWidget(m_old, 0, 1);
    m_sleva = new QLabel(QStringLiteral("Sleva"), this);
    m_sleva->setObjectName(QStringLiteral("lblSleva"));
    m_prirazka = new QLabel(QStringLiteral("Přirážka"), this);
    m_prirazka->setObjectName(QStringLiteral("lblPrirazka"));
    auto* labels = new QHBoxLayout;
    labels->addWidget(m_sleva);
    labels->addWidget(new QLabel(QStringLiteral("/"), this));
    labels->addWidget(m_prirazka);
    labels->addStretch(1);
    m_percent =
        numberField(this, "edtProcento", NumberRules{.decimals = 2, .minimum = -99999.99, .maximum = 100},
                    port, QStringLiteral("Sleva / Přirážka"));
    grid->addLayout(labels, 1, 0);
    auto* percentRow = new QHBoxLayout;
    percentRow->addWidget(m_percent);
    percentRow->addWidget(new QLabel(QStringLiteral("%"), this));
    grid->addLayout(percentRow, 1, 1);
    m_price = numberField(this, "edtNovaCena", NumberRules{.decimals = 4}, port, QStringLiteral("Nová cena"));
    grid->addWidget(new QLabel(QStringLiteral("Nová cena"), this), 2, 0);
    grid->addWidget(m_price, 2, 1);
    layout->addLayout(grid);
    layout->addLayout(okCancelRow(this));
    connect(m_percent, &NumberEdit::valueChanged, this, [this](double v) {
        if (!m_calc)
            return;
        m_calc->setPercent(v);
        showValues(*m_calc, false, true);
    });
    connect(m_price, &NumberEdit::valueChanged, this, [this](double v) {
        if (!m_calc)
            return;
        m_calc->setNewPrice(v);
        showValues(*m_calc, true, false);
    });
}

void TfrmUpravaCeny::showValues(const PercentCalculator& calc, bool percentToo, bool priceToo) {
    // The other field follows without reporting back.
    if (percentToo) {
        const QSignalBlocker block(m_percent);
        m_percent->setValue(calc.percent());
    }
    if (priceToo) {
        const QSignalBlocker block(m_price);
        m_price->setValue(calc.newPrice());
    }
    QFont bold = m_sleva->font();
    bold.setBold(!calc.isSurcharge());
    m_sleva->setFont(bold);
    bold.setBold(calc.isSurcharge());
    m_prirazka->setFont(bold);
}

std::optional<double> TfrmUpravaCeny::run(PercentCalculator& calculator) {
    m_calc = nullptr;
    m_caption->setText(calculator.caption());
    m_old->setText(FormatNumber(calculator.oldPrice(), 2));
    showValues(calculator, true, true);
    m_calc = &calculator;
    m_percent->setFocus();
    m_percent->selectAll();
    const bool ok = QDialog::exec() == QDialog::Accepted;
    m_calc = nullptr;
    if (!ok)
        return std::nullopt;
    return calculator.newPrice();
}

void TfrmUpravaCeny::accept() {
    if (NumberEdit::firstRefused(this))
        return;
    QDialog::accept();
}

// --- QtOfferDialogs ---------------------------------------------------------

std::optional<BulkRequest> QtOfferDialogs::bulkValue(BulkField field) {
    TfrmSlevaKarta dialog(field, m_port, m_parent);
    return dialog.run();
}

std::optional<DiscountRequest> QtOfferDialogs::discountFromTotal(const DiscountRequest& start) {
    TfrmReCalcDiscount dialog(m_port, m_parent);
    return dialog.run(start);
}

bool QtOfferDialogs::vatRates(const VatRatesComparison& rates) {
    TfrmDPH dialog(m_parent);
    return dialog.run(rates);
}

std::optional<double> QtOfferDialogs::percentCalculator(PercentCalculator& calculator) {
    TfrmUpravaCeny dialog(m_port, m_parent);
    return dialog.run(calculator);
}

} // namespace orv::ui

#include "ui/offercard/HeaderPage.h"

#include "offers/EditOffer.h"
#include "ui/Command.h"
#include "ui/DateEdit.h"

#include "ui_HeaderPage.h"

#include <QSignalBlocker>

#include <algorithm>

namespace orv::ui {

namespace {

// "Číslo dokladu": at most this many characters typed.
constexpr int kNumberLength = 10;

QColor rgb(unsigned v) {
    return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

} // namespace

HeaderPage::HeaderPage(QWidget* parent) : OfferCardPage(parent), m_ui(std::make_unique<Ui::HeaderPage>()) {
    m_ui->setupUi(this);
    m_ui->cbZpPlatby->addItems(offers::PaymentMethods());
    m_ui->cbZpPlatby->lineEdit()->setMaxLength(20);
    m_ui->cbDoprava->addItems(offers::DeliveryMethods());
    m_ui->cbDoprava->lineEdit()->setMaxLength(20);
    for (int s = 0; s < offers::kOfferStateCount; ++s) {
        m_ui->cbStav->addItem(offers::OfferStateText(s));
        m_ui->cbStav->setItemData(s, rgb(offers::OfferStateColour(s)), Qt::ForegroundRole);
    }
    m_ui->edtDatVystaveni->setCaption(m_ui->lblDatVystaveni->text());
    m_ui->edtDatPlatnosti->setCaption(m_ui->lblDatPlatnosti->text());
    m_ui->edtDatVyrizeni->setCaption(m_ui->lblDatVyrizeni->text());
    // Codes are read whole, also on a narrow screen.
    for (const auto& [e, widest] :
         {std::pair{m_ui->edtAdrPsc, "000 00"}, std::pair{m_ui->edtAdrICO, "00000000"},
          std::pair{m_ui->edtAdrDIC, "CZ0000000000"}})
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1String(widest)) + 12);
}

HeaderPage::~HeaderPage() = default;

void HeaderPage::attached() {
    OfferCardContext& c = ctx();
    for (DateEdit* e : {m_ui->edtDatVystaveni, m_ui->edtDatPlatnosti, m_ui->edtDatVyrizeni})
        e->setMessagePort(&c.port);
    m_ui->btnAdresa->setVisible(static_cast<bool>(c.services.pickAddress));
    for (QLineEdit* e : findChildren<QLineEdit*>())
        connect(e, &QLineEdit::textEdited, this, [this] { ctx().edited(); });
    connect(m_ui->cbStav, &QComboBox::currentIndexChanged, this, [this] {
        ctx().edited();
        refreshState();
    });
    connect(m_ui->btnZrusitCislo, &QToolButton::clicked, this, [this] {
        ctx().command([this] {
            if (ctx().card.releaseNumber()) {
                m_ui->edtDoklad->setReadOnly(false);
                showNumber();
                m_ui->edtDoklad->setFocus();
            }
        });
    });
    connect(m_ui->btnAdresa, &QToolButton::clicked, this, [this] {
        ctx().command([this] { ctx().card.chooseAddress(); });
        ctx().reload();
    });
    connect(m_ui->btnDetailAdresy, &QToolButton::clicked, this, [this] {
        if (ctx().services.showAddress)
            runCommand(ctx().port, [this] { ctx().services.showAddress(ctx().copy.header.AdrCislo); });
    });
}

void HeaderPage::load() {
    const offers::OfferWorkingCopy& copy = ctx().copy;
    const offers::OfferHeader& h = copy.header;
    showNumber();
    m_ui->edtDoklad->setReadOnly(copy.automaticNumber || copy.existingNumber);
    m_ui->edtPopis->setText(h.Popis);
    m_ui->cbZpPlatby->setCurrentText(h.ZpPlatby);
    m_ui->cbDoprava->setCurrentText(h.Doprava);
    m_ui->cbStav->setCurrentIndex(std::clamp(h.IDStav, 0, offers::kOfferStateCount - 1));
    m_ui->edtNadpis->setText(h.Nadpis);
    m_ui->edtDatVystaveni->setDate(h.DatVystaveni);
    m_ui->edtDatPlatnosti->setDate(h.DatPlatnosti);
    m_ui->edtDatVyrizeni->setDate(h.DatVyrizeni);
    showAddress();
    // A text longer than its field shows its beginning.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->setCursorPosition(0);
}

void HeaderPage::showAddress() {
    const offers::OfferHeader& h = ctx().copy.header;
    m_ui->edtAdrNazev->setText(h.AdrNazev);
    m_ui->edtAdrUlice->setText(h.AdrUlice);
    m_ui->edtAdrPsc->setText(h.AdrPsc);
    m_ui->edtAdrMisto->setText(h.AdrMisto);
    m_ui->edtAdrKontakt->setText(h.AdrKontakt);
    m_ui->edtAdrICO->setText(h.AdrICO);
    m_ui->edtAdrDIC->setText(h.AdrDIC);
}

void HeaderPage::read() {
    offers::OfferWorkingCopy& copy = ctx().copy;
    offers::OfferHeader& h = copy.header;
    if (!copy.automaticNumber)
        h.Doklad = m_ui->edtDoklad->text().trimmed();
    h.Popis = m_ui->edtPopis->text();
    h.ZpPlatby = m_ui->cbZpPlatby->currentText().left(20);
    h.Doprava = m_ui->cbDoprava->currentText().left(20);
    h.IDStav = m_ui->cbStav->currentIndex();
    h.Nadpis = m_ui->edtNadpis->text();
    h.AdrNazev = m_ui->edtAdrNazev->text();
    h.AdrUlice = m_ui->edtAdrUlice->text();
    h.AdrPsc = m_ui->edtAdrPsc->text();
    h.AdrMisto = m_ui->edtAdrMisto->text();
    h.AdrKontakt = m_ui->edtAdrKontakt->text();
    h.AdrICO = m_ui->edtAdrICO->text();
    h.AdrDIC = m_ui->edtAdrDIC->text();
}

void HeaderPage::readDates() {
    offers::OfferHeader& h = ctx().copy.header;
    h.DatVystaveni = m_ui->edtDatVystaveni->date();
    h.DatPlatnosti = m_ui->edtDatPlatnosti->date();
    h.DatVyrizeni = m_ui->edtDatVyrizeni->date();
}

void HeaderPage::showNumber() {
    const offers::OfferWorkingCopy& copy = ctx().copy;
    // The limit is for typed numbers; the automatic number's caption is longer and shown whole.
    const QString shown = copy.automaticNumber ? offers::AutomaticNumberText() : copy.header.Doklad;
    m_ui->edtDoklad->setMaxLength(copy.automaticNumber ? std::max<int>(shown.size(), kNumberLength)
                                                       : kNumberLength);
    m_ui->edtDoklad->setText(shown);
}

void HeaderPage::refreshState() {
    const bool linked = ctx().card.addressLinked();
    for (QLineEdit* e : {m_ui->edtAdrNazev, m_ui->edtAdrUlice, m_ui->edtAdrPsc, m_ui->edtAdrMisto,
                         m_ui->edtAdrKontakt, m_ui->edtAdrICO, m_ui->edtAdrDIC})
        e->setReadOnly(linked);
    // The fields follow the address the logic took over.
    if (linked)
        showAddress();
    m_ui->btnDetailAdresy->setVisible(linked && static_cast<bool>(ctx().services.showAddress));
    m_ui->btnAdresa->setToolTip(linked ? QStringLiteral("Výběr jiné firmy z adresáře (Alt+A)")
                                       : QStringLiteral("Výběr firmy z adresáře (Alt+A)"));
    m_ui->btnZrusitCislo->setEnabled(m_ui->edtDoklad->isReadOnly());
    const int state = m_ui->cbStav->currentIndex();
    QPalette markerPalette = m_ui->shpStav->palette();
    markerPalette.setColor(QPalette::Window, rgb(offers::OfferStateMarkerColour(state)));
    m_ui->shpStav->setPalette(markerPalette);
    m_ui->shpStav->setAutoFillBackground(true);
    QPalette pal = m_ui->cbStav->palette();
    pal.setColor(QPalette::Text, rgb(offers::OfferStateColour(state)));
    pal.setColor(QPalette::ButtonText, rgb(offers::OfferStateColour(state)));
    m_ui->cbStav->setPalette(pal);
}

void HeaderPage::focusFirstField() {
    m_ui->edtPopis->setFocus();
}

void HeaderPage::chooseAddress() {
    m_ui->btnAdresa->click();
}

} // namespace orv::ui

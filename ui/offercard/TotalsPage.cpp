#include "ui/offercard/TotalsPage.h"

#include "core/Users.h"
#include "offers/EditOffer.h"

#include "ui_TotalsPage.h"

#include <QMenu>
#include <QShortcut>
#include <QSignalBlocker>

namespace orv::ui {

TotalsPage::TotalsPage(QWidget* parent) : OfferCardPage(parent), m_ui(std::make_unique<Ui::TotalsPage>()) {
    m_ui->setupUi(this);
}

TotalsPage::~TotalsPage() = default;

void TotalsPage::attached() {
    m_ui->btnCenHladina->setVisible(static_cast<bool>(ctx().services.pickLevel));
    connect(m_ui->chkCenHladAdr, &QCheckBox::toggled, this, [this](bool on) {
        if (!ctx().loading)
            ctx().command([this, on] { ctx().card.setLevelFromAddress(on); });
    });
    connect(m_ui->btnCenHladina, &QToolButton::clicked, this,
            [this] { ctx().command([this] { ctx().card.chooseLevel(); }); });
    connect(m_ui->btnZrusitHladinu, &QToolButton::clicked, this,
            [this] { ctx().command([this] { ctx().card.clearLevel(); }); });

    const std::pair<QPushButton*, std::pair<Qt::Key, offers::BulkField>> bulks[] = {
        {m_ui->btnSleva, {Qt::Key_F7, offers::BulkField::Sleva}},
        {m_ui->btnMarze, {Qt::Key_F5, offers::BulkField::Marze}},
        {m_ui->btnRabat, {Qt::Key_F6, offers::BulkField::Rabat}}};
    for (const auto& [button, keyAndField] : bulks) {
        const offers::BulkField f = keyAndField.second;
        connect(button, &QPushButton::clicked, this, [this, f] { bulk(f); });
        auto* s = new QShortcut(QKeySequence(keyAndField.first), this);
        connect(s, &QShortcut::activated, this, [this, f] { bulk(f); });
    }

    auto* menu = new QMenu(m_ui->btnHromadneOperace);
    menu->setObjectName(QStringLiteral("pmHromadneOperace"));
    offers::OfferCard& card = ctx().card;
    const auto marks = [this, &card](bool on) {
        card.markAll(on);
        ctx().refreshItems();
    };
    menu->addAction(QStringLiteral("Označit všechny položky (Ctrl+plus)"), this, [marks] { marks(true); });
    menu->addAction(QStringLiteral("Zrušit označení všech položek (Ctrl+mínus)"), this,
                    [marks] { marks(false); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Nastavit na položky aktuální cenovou hladinu"), this,
                    [this, &card] { ctx().command([&card] { card.repriceAtOfferLevel(); }); });
    menu->addAction(QStringLiteral("Aktualizovat všechny ceny položek z ceníku"), this,
                    [this, &card] { ctx().command([&card] { card.repriceAtItemLevels(); }); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Nastavit zámek na položkách"), this,
                    [this, &card] { ctx().command([&card] { card.setItemLocks(true, true); }); });
    menu->addAction(QStringLiteral("Zrušit zámek na položkách"), this,
                    [this, &card] { ctx().command([&card] { card.setItemLocks(false, true); }); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Změnit na položkách % sazbu DPH"), this,
                    [this] { bulk(offers::BulkField::SazbaDPH); });
    menu->addAction(QStringLiteral("Dopočítat slevu podle ručně zadané ceny celkem"), this, [this] {
        ctx().command([this] { offers::DiscountFromTotal(ctx().session, ctx().copy, ctx().dialogs); });
    });
    if (ctx().services.readKeyList) {
        QAction* byKeys = menu->addAction(QStringLiteral("Přidat položky z ceníku podle klíčů v souboru"), this, [this] {
            ctx().command([this] {
                // No reader for whom the price list is closed.
                if (!CheckAccess(ctx().session.currentUser, Module::PriceList, Operation::OpenList, ctx().port))
                    return;
                const std::optional<KeyList> list = ctx().services.readKeyList();
                if (list)
                    ctx().card.addItemsByKeys(ctx().session.agenda, ctx().session.currentUser, list->rows, list->field);
            });
        });
        byKeys->setObjectName(QStringLiteral("actPridatPodleKlicu"));
    }
    m_ui->btnHromadneOperace->setMenu(menu);
}

void TotalsPage::bulk(offers::BulkField field) {
    ctx().command([this, field] {
        offers::RunBulkSetItemValue(ctx().session.currentUser, ctx().copy, field, ctx().dialogs, ctx().port);
    });
}

void TotalsPage::load() {
    m_ui->chkCenHladAdr->setChecked(ctx().copy.header.CenHladAdr);
}

void TotalsPage::refreshLevel() {
    const offers::OfferWorkingCopy& copy = ctx().copy;
    const bool fromAddress = copy.header.CenHladAdr;
    m_ui->edtCenHladina->setText(copy.currentLevel());
    m_ui->btnCenHladina->setEnabled(!fromAddress);
    m_ui->btnZrusitHladinu->setEnabled(!fromAddress);
    const QSignalBlocker b(m_ui->chkCenHladAdr);
    m_ui->chkCenHladAdr->setChecked(fromAddress);
}

void TotalsPage::refresh() {
    const QString currency = ctx().settings().currencySymbol;
    const pricing::DocumentTotals& t = ctx().copy.totals;
    m_ui->lblCelkemBezDPH->setText(offers::FormatTotal(t.curZakladCelkem, currency));
    m_ui->lblCelkemSDPH->setText(offers::FormatTotal(t.curCelkemSDPH, currency));
    m_ui->lblCelkemZaokr->setText(offers::FormatTotal(t.curCelkemZaDokladSDPH, currency));
    // Profit and purchase price are not there at all for whom they are hidden.
    const bool purchase = ctx().session.purchasePricesVisible;
    for (QWidget* w : {m_ui->lblZiskPopis, m_ui->lblZisk, m_ui->lblCelkemNCPopis, m_ui->lblCelkemNC})
        w->setVisible(purchase);
    m_ui->lblZisk->setText(purchase ? offers::FormatTotal(t.curZiskCelkem, currency) : QString());
    m_ui->lblCelkemNC->setText(purchase ? offers::FormatTotal(t.curNCBDPHCelkem, currency) : QString());
    // A discount anywhere in the offer shows on its button.
    QFont f = m_ui->btnSleva->font();
    f.setBold(t.AnySleva);
    m_ui->btnSleva->setFont(f);
}

} // namespace orv::ui

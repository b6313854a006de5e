#include "offers/BulkOperations.h"

#include "core/Session.h"
#include "core/UserSettings.h"
#include "core/Users.h"
#include "core/db/Connection.h"
#include "offers/Views.h"
#include "pricelist/ItemCard.h"
#include "pricing/LevelPrice.h"
#include "pricing/PriceListItem.h"
#include "pricing/Rounding.h"

#include <cmath>

namespace orv::offers {

namespace {

using pricing::ItemCalcMode;

// Locked, heading and text items are never touched by a bulk operation.
bool bulkSkips(const OfferItemRow& row) {
    return row.IgnorHr || row.isHeadingOrText();
}

// The items a bulk operation visits: the marked ones, or all when none is marked.
bool affected(const OfferItemRow& row, bool anyMarked) {
    return !bulkSkips(row) && (!anyMarked || row.marked);
}

double fieldValue(const pricing::OfferItem& p, BulkField field) {
    switch (field) {
    case BulkField::Sleva:
        return p.Sleva;
    case BulkField::Marze:
        return p.Marze;
    case BulkField::Rabat:
        return p.Rabat;
    case BulkField::SazbaDPH:
        return p.SazbaDPH;
    }
    return 0;
}

// Rates are compared as the dialogs show them.
bool sameRate(double a, double b) {
    return pricing::Quantise(a, 2) == pricing::Quantise(b, 2);
}

} // namespace

BulkDialogTexts BulkDialogTextsFor(BulkField field) {
    QString x, y, z;
    switch (field) {
    case BulkField::Sleva:
        x = QStringLiteral("slevy"), y = QStringLiteral("slevu"), z = QStringLiteral("slevě");
        break;
    case BulkField::Marze:
        x = QStringLiteral("marže"), y = QStringLiteral("marži"), z = QStringLiteral("marži");
        break;
    case BulkField::Rabat:
        x = QStringLiteral("rabatu"), y = QStringLiteral("rabat"), z = QStringLiteral("rabatu");
        break;
    case BulkField::SazbaDPH:
        x = QStringLiteral("% sazby DPH");
        break;
    }
    BulkDialogTexts t;
    t.title = QStringLiteral("Hromadné nastavení ") + x;
    t.valueLabel = QStringLiteral("Zadejte výši ") + x;
    if (field != BulkField::SazbaDPH)
        t.choices = {y + QStringLiteral(" nastavit na položky jednotně"),
                     y + QStringLiteral(" připočíst ke stávající ") + z + QStringLiteral(" na položkách"),
                     QStringLiteral("vynulovat ") + y + QStringLiteral(" na položkách")};
    return t;
}

QStringList BulkSetItemValue(OfferWorkingCopy& copy, BulkField field, BulkHow how, double value) {
    QStringList skipped;
    const bool anyMarked = copy.anyMarked();
    const bool needsPurchase =
        field == BulkField::Marze || (field == BulkField::Rabat && how != BulkHow::Clear);
    for (OfferItemRow& row : copy.items) {
        if (!affected(row, anyMarked))
            continue;
        pricing::OfferItem& p = row.price;
        // A margin on a zero purchase price would make the sale price zero.
        if (needsPurchase && p.NakCena == 0) {
            skipped << row.Popis;
            continue;
        }
        const double v = pricing::BulkNewValue(how, value, fieldValue(p, field));
        switch (field) {
        case BulkField::Sleva:
            p.Sleva = v;
            pricing::RecalculateItem(p, ItemCalcMode::FromSalePrice);
            break;
        case BulkField::SazbaDPH:
            p.SazbaDPH = v;
            pricing::RecalculateItem(p, ItemCalcMode::FromSalePrice);
            break;
        case BulkField::Marze:
            p.Marze = v;
            pricing::RecalculateItem(p, ItemCalcMode::FromMargin);
            break;
        case BulkField::Rabat:
            p.Rabat = v;
            pricing::RecalculateItem(p, ItemCalcMode::FromRabat);
            break;
        }
        copy.modified = true;
    }
    copy.recalculateTotals();
    return skipped;
}

bool RunBulkSetItemValue(const TUser& user, OfferWorkingCopy& copy, BulkField field, OfferDialogs& dialogs,
                         MessagePort& port) {
    if ((field == BulkField::Marze || field == BulkField::Rabat) &&
        !CheckRight(user, Right::PurchasePrices, port))
        return false;
    std::optional<BulkRequest> request;
    for (;;) {
        request = dialogs.bulkValue(field);
        if (!request)
            return false;
        if (field != BulkField::SazbaDPH)
            break;
        request->how = BulkHow::Set;
        const double v = request->value;
        if (sameRate(v, 0) || sameRate(v, copy.rates.SazDPHZakl) || sameRate(v, copy.rates.SazDPHSniz))
            break;
        port.warning(QStringLiteral("Zadaná hodnota neodpovídá platným % DPH sazbám v nabídce."));
    }
    if (request->how == BulkHow::Clear) {
        if (field == BulkField::Marze &&
            !port.question(
                QStringLiteral("Varování - vynulování marže způsobí nastavení prodejních cen na hodnoty "
                               "cen nákupních. Pokračovat ?")))
            return false;
        if (field == BulkField::Rabat &&
            !port.question(QStringLiteral("Varování - vynulování rabatu způsobí nastavení prodejních cen na "
                                          "hodnoty cen nákupních. Pokračovat ?")))
            return false;
    }
    const QStringList skipped = BulkSetItemValue(copy, field, request->how, request->value);
    if (!skipped.isEmpty())
        port.informationWindow(
            QStringLiteral("Upozornění: následující položky mají nulovou nákupní cenu - u těchto "
                           "položek nebyla marže (resp. rabat) nastavena, protože výsledkem by "
                           "byla nulová prodejní cena položky:"),
            skipped);
    return true;
}

QString DiscountApproximationNote() {
    return QStringLiteral("Pozn.: v některých případech není možné požadovanou cenu dopočítat pomocí slev "
                          "matematicky zcela přesně, výsledná cena se tedy může drobně lišit.");
}

bool DiscountFromTotal(OfferWorkingCopy& copy, OfferDialogs& dialogs, MessagePort& port,
                       bool* withVatSetting) {
    if (copy.items.empty()) {
        port.information(QStringLiteral("Přidejte nejprve do nabídky alespoň jednu položku."));
        return false;
    }
    DiscountRequest start;
    start.withVat = withVatSetting && *withVatSetting;
    start.requested = start.withVat ? copy.totals.curCelkemSDPH : copy.totals.curZakladCelkem;
    const std::optional<DiscountRequest> request = dialogs.discountFromTotal(start);
    if (!request)
        return false;
    if (withVatSetting)
        *withVatSetting = request->withVat;
    return DiscountFromTotal(copy, *request, port);
}

bool DiscountFromTotal(Session& session, OfferWorkingCopy& copy, OfferDialogs& dialogs) {
    UserSettings* settings = session.userSettings.get();
    const bool before = settings ? !settings->settings.boolValue(UserKey::DiscountTargetWithoutVat) : false;
    bool withVat = before;
    const bool applied = DiscountFromTotal(copy, dialogs, *session.port, &withVat);
    // Changed only by a confirmed dialog, whatever the computation then found.
    if (settings && withVat != before)
        settings->settings.saveNow(UserKey::DiscountTargetWithoutVat, boolToText(!withVat));
    return applied;
}

bool DiscountFromTotal(OfferWorkingCopy& copy, const DiscountRequest& request, MessagePort& port) {
    if (copy.items.empty()) {
        port.information(QStringLiteral("Přidejte nejprve do nabídky alespoň jednu položku."));
        return false;
    }
    BulkSetItemValue(copy, BulkField::Sleva, BulkHow::Clear, 0);
    const bool anyMarked = copy.anyMarked();
    pricing::FixedPointSum fixed, touched;
    for (const OfferItemRow& row : copy.items) {
        const double f = request.withVat ? row.price.PCSDPHPOL : row.price.PCBDPHPOL;
        if (row.IgnorHr || (anyMarked && !row.marked))
            fixed.Add(f);
        else
            touched.Add(f);
    }
    const pricing::DiscountResult r =
        pricing::DiscountToReach(request.requested, fixed.Value(), touched.Value());
    switch (r.outcome) {
    case pricing::DiscountOutcome::NothingToDiscount:
        port.warning(QStringLiteral("Výpočet není možné provést: součet cen položek (které mají být slevou "
                                    "ovlivněny) je nulový."));
        return false;
    case pricing::DiscountOutcome::BelowFixed:
        port.warning(
            QStringLiteral("Výpočet není možné provést: požadovaná cena je nižší, než součet cen z "
                           "položek, které nemají být slevou ovlivněny (tzn. neoznačené nebo zamknuté "
                           "položky).\n\nUpozornění: na všech položkách, které měly vstoupit do výpočtu "
                           "byla předchozí sleva vynulována."));
        return false;
    case pricing::DiscountOutcome::Computed:
        break;
    }
    BulkSetItemValue(copy, BulkField::Sleva, BulkHow::Set, r.discount);
    return true;
}

bool VatRatesComparison::differs() const {
    return !sameRate(offerReduced, currentReduced) || !sameRate(offerBasic, currentBasic);
}

QString VatRatesComparison::note() const {
    if (!differs())
        return {};
    return QStringLiteral(
        "Upozornění: některá sazba DPH v této nabídce se liší od aktuální hodnoty v nastavení "
        "programu. Chcete-li přepočítat nabídku podle aktuálních hodnot, klepněte na [Nastavit "
        "aktuální].");
}

VatRatesComparison CompareVatRates(const OfferWorkingCopy& copy, double currentBasic, double currentReduced) {
    return {copy.rates.SazDPHSniz, copy.rates.SazDPHZakl, currentReduced, currentBasic};
}

void ApplyCurrentVatRates(OfferWorkingCopy& copy, double currentBasic, double currentReduced) {
    const double oldReduced = copy.rates.SazDPHSniz;
    const double oldBasic = copy.rates.SazDPHZakl;
    copy.rates.SazDPHSniz = currentReduced;
    copy.rates.SazDPHZakl = currentBasic;
    for (OfferItemRow& row : copy.items) {
        if (row.isHeadingOrText())
            continue;
        pricing::OfferItem& p = row.price;
        // Each item follows the rate it had: a reduced-rate item never moves on to
        // the basic rate when the new reduced rate equals the old basic one.
        if (sameRate(p.SazbaDPH, oldReduced))
            p.SazbaDPH = currentReduced;
        else if (sameRate(p.SazbaDPH, oldBasic))
            p.SazbaDPH = currentBasic;
        pricing::RecalculateItem(p, ItemCalcMode::FromSalePrice);
    }
    copy.modified = true;
    copy.recalculateTotals();
}

bool RunApplyCurrentVatRates(OfferWorkingCopy& copy, double currentBasic, double currentReduced,
                             OfferDialogs& dialogs) {
    if (!dialogs.vatRates(CompareVatRates(copy, currentBasic, currentReduced)))
        return false;
    ApplyCurrentVatRates(copy, currentBasic, currentReduced);
    return true;
}

void RepriceItemsFromPriceList(OfferWorkingCopy& copy, db::Connection& agenda, bool useItemLevel,
                               bool ignoreMarks, MessagePort& port) {
    QStringList problems;
    const bool anyMarked = !ignoreMarks && copy.anyMarked();
    const QString offerLevel = copy.currentLevel();
    // One busy window for the whole run, its text following the item.
    std::optional<BusyScope> busy;
    for (OfferItemRow& row : copy.items) {
        if (row.CisloKarty <= 0 || row.isHeadingOrText() || (anyMarked && !row.marked))
            continue;
        const QString who = QStringLiteral("%1 (ID %2)").arg(row.Popis).arg(row.CisloKarty);
        if (row.IgnorHr) {
            problems << who + QStringLiteral(" - položka je uzamčena");
            continue;
        }
        const QString level = useItemLevel ? row.CenHladina : offerLevel;
        const QString busyText = QStringLiteral("Aktualizace cen, prosím čekejte...\n") + row.Popis;
        if (busy)
            port.showBusy(busyText);
        else
            busy.emplace(port, busyText);
        const db::ResultSet z = agenda.select(QStringLiteral("SELECT * FROM Zasoby WHERE ID = :ID"),
                                              {{QStringLiteral("ID"), row.CisloKarty}});
        if (z.rowCount == 0) {
            problems << who + QStringLiteral(" - položka v ceníku již neexistuje");
            continue;
        }
        auto f = [&](const QString& name) { return z.at(0, z.indexOf(name)); };
        pricing::PriceListItem item;
        item.NakCena = f(QStringLiteral("NakCena")).toDouble();
        item.PrCenaBDPH = f(QStringLiteral("PrCenaBDPH")).toDouble();
        item.PrCenaSDPH = f(QStringLiteral("PrCenaSDPH")).toDouble();
        item.SDPH = f(QStringLiteral("SDPH")).toBool();
        item.SazbaDPH = f(QStringLiteral("SazbaDPH")).toDouble();
        item.Zaok = static_cast<int>(f(QStringLiteral("Zaok")).toInt());
        for (int k = 0; k < 3; ++k) {
            const QString n = QString::number(k + 1);
            item.Slots[k].CenHlad = f(QStringLiteral("CenHlad") + n).toString().toStdString();
            item.Slots[k].PrCenaBDPH = f(QStringLiteral("PrCenaBDPH") + n).toDouble();
            item.Slots[k].PrCenaSDPH = f(QStringLiteral("PrCenaSDPH") + n).toDouble();
            item.Slots[k].SDPH = f(QStringLiteral("SDPH") + n).toBool();
        }
        double net = item.PrCenaBDPH, gross = item.PrCenaSDPH;
        bool withVat = item.SDPH;
        bool found = level.isEmpty();
        if (!found) {
            const QString groupCode = f(QStringLiteral("CenSkupina")).toString();
            const std::optional<pricelist::ItemPriceGroup> group =
                groupCode.isEmpty() ? std::nullopt : pricelist::FindPriceGroupByCode(agenda, groupCode);
            if (group) {
                const std::vector<pricing::PriceGroupLevel> levels =
                    pricelist::ReadPriceGroupLevels(agenda, group->id);
                const std::string code = level.toStdString();
                for (const pricing::PriceGroupLevel& l : levels) {
                    if (!pricing::SameCode(l.Zkratka, code))
                        continue;
                    const std::optional<pricing::LevelPrices> prices =
                        pricing::LevelPrice(levels, code, item);
                    if (!prices)
                        break;
                    net = prices->PrCenaBDPH;
                    gross = prices->PrCenaSDPH;
                    withVat = l.SDPH;
                    found = true;
                    break;
                }
            }
        }
        if (!found) {
            problems << who + QStringLiteral(" - hladina \"") + level +
                            QStringLiteral("\" na položce v ceníku neexistuje");
            continue;
        }
        pricing::OfferItem& p = row.price;
        p.SazbaDPH = item.SazbaDPH;
        if (useItemLevel)
            p.NakCena = item.NakCena;
        p.ProdCena = withVat ? gross : net;
        p.SDPH = withVat;
        row.CenHladina = level;
        pricing::RecalculateItem(p, ItemCalcMode::FromSalePrice);
        copy.modified = true;
    }
    if (busy)
        busy->hide();
    copy.recalculateTotals();
    if (!problems.isEmpty())
        port.informationWindow(QStringLiteral("Upozornění - nebylo možné aktualizovat tyto položky:"),
                               problems);
}

PercentCalculator::PercentCalculator(double oldPrice, bool purchase)
    : m_old(oldPrice), m_purchase(purchase), m_new(oldPrice) {}

std::optional<PercentCalculator> PercentCalculator::Open(const TUser& user, double oldPrice, bool purchase,
                                                         MessagePort& port) {
    if (purchase && !CheckRight(user, Right::PurchasePrices, port))
        return std::nullopt;
    if (oldPrice == 0) {
        port.information(
            QStringLiteral("Chcete-li upravit cenu pomocí % kalkulačky, cena nesmí být nulová."));
        return std::nullopt;
    }
    return PercentCalculator(oldPrice, purchase);
}

QString PercentCalculator::caption() const {
    return QStringLiteral("Původní ") +
           (m_purchase ? QStringLiteral("nákupní cena") : QStringLiteral("prodejní cena"));
}

void PercentCalculator::setPercent(double percent) {
    m_percent = pricing::Quantise(percent, 2);
    m_new = pricing::PercentCalcNewPrice(m_old, m_percent);
}

void PercentCalculator::setNewPrice(double price) {
    m_new = pricing::Quantise(price, 4);
    m_percent = pricing::PercentCalcPercent(m_old, m_new).value_or(0);
}

} // namespace orv::offers

/*
 * Runs the price list item card: it reads a Zasoby row into an ItemCardData working copy, attaches
 * the item's price group and its levels, keeps prices in step through the pricing library while
 * the view edits, and writes the result back. OpenItemCard locks the record, pauses the list
 * filter through FilterPause, shows the view and saves through saveInteractive. That function
 * inserts inside a transaction that re-checks the group, or updates by ID. SilentItemSave reprices
 * rows without any window. It reuses the column indices and the price groups read once, and writes
 * only the price columns. The column helpers, the parameter builders and the SQL texts here must
 * name the same columns.
 */
#include "pricelist/ItemCard.h"

#include "core/Locks.h"
#include "core/ProgramSettings.h"
#include "core/Session.h"
#include "core/TableStamps.h"
#include "core/db/Connection.h"
#include "core/db/Params.h"
#include "core/db/Query.h"
#include "core/db/Statements.h"
#include "pricelist/Groups.h"
#include "pricing/Rounding.h"

#include <QDebug>

#include <cmath>
#include <memory>

namespace orv::pricelist {

namespace pp = orv::pricing;

namespace {

// Index 0 stands for "not given" and is stored as an empty string. Indices 1 to 5 line up with
// availabilityCaptions.
const char* const kAvailabilityLetters[] = {"", "S", "O", "N", "P", "X"};

// The pricing library works on std::string codes, so group and level codes are converted here
// before they are compared.
std::string utf8(const QString& s) {
    return s.toStdString();
}

bool sameRate(double a, double b) {
    // VAT rates are compared with a tolerance, so a stored rate that differs only by
    // floating-point noise still matches a settings rate.
    return std::fabs(a - b) < 1e-9;
}

// The price type flips while the typed amount stays in curProdCena: it now means the other variant.
void setPriceTypeKeepingAmount(pp::PriceListItem& p, bool withVat) {
    // Example: a net price of 100 is switched to "with VAT". PrCenaSDPH becomes 100 and PrCenaBDPH
    // keeps its old value until a recalculation.
    const double typed = pp::EnteredPrice(p);
    p.SDPH = withVat;
    if (withVat)
        p.PrCenaSDPH = typed;
    else
        p.PrCenaBDPH = typed;
}

ItemPriceGroup groupFromRow(const db::ResultSet& rs, int row) {
    // Columns are looked up by name, so the row can come from any SELECT * of CenSkup.
    auto f = [&](const char* name) { return rs.at(row, rs.indexOf(QLatin1String(name))); };
    ItemPriceGroup g;
    g.id = f("ID").toInt();
    g.zkratka = f("Zkratka").toString();
    g.vlastni = f("Vlastni").toBool();
    g.sdph = f("SDPH").toBool();
    g.zaok = static_cast<int>(f("Zaok").toInt());
    g.prepocitat = f("Prepocitat").toBool();
    g.typHodnoty = static_cast<int>(f("TypHodnoty").toInt());
    g.marze = f("Marze").toDouble();
    g.rabat = f("Rabat").toDouble();
    return g;
}

pp::PriceGroupLevel levelFromRow(const db::ResultSet& rs, int row) {
    // Used for SELECT * of CenSkupPol, whether the rows come from one group or from all of them.
    auto f = [&](const char* name) { return rs.at(row, rs.indexOf(QLatin1String(name))); };
    pp::PriceGroupLevel l;
    l.Zkratka = utf8(f("Zkratka").toString());
    l.Hodnota = f("Hodnota").toDouble();
    l.TypHodnoty = static_cast<int>(f("TypHodnoty").toInt());
    l.VychCena = static_cast<int>(f("VychCena").toInt());
    l.Zaok = static_cast<int>(f("Zaok").toInt());
    l.SDPH = f("SDPH").toBool();
    l.Prepocitat = f("Prepocitat").toBool();
    return l;
}

// Parameter names made once: a repricing binds them for every item.
struct SlotNames {
    QString gross[3], net[3], sdph[3], code[3];
    // Slot n is given the suffix n + 1, which gives names such as PrCenaSDPH1 through CenHlad3,
    // matching the SQL texts below.
    SlotNames() {
        for (int n = 0; n < 3; ++n) {
            const QString k = QString::number(n + 1);
            gross[n] = QStringLiteral("PrCenaSDPH") + k;
            net[n] = QStringLiteral("PrCenaBDPH") + k;
            sdph[n] = QStringLiteral("SDPH") + k;
            code[n] = QStringLiteral("CenHlad") + k;
        }
    }
};

const SlotNames& slotNames() {
    // This is a function-local static, built on first use and then shared by every repricing.
    static const SlotNames names;
    return names;
}

db::Params priceParams(const ItemCardData& card) {
    const pp::PriceListItem& p = card.price;
    db::Params params;
    // Each name once, so append needs no search.
    params.append(QStringLiteral("NakCena"), p.NakCena)
        .append(QStringLiteral("PrCenaSDPH"), p.PrCenaSDPH)
        .append(QStringLiteral("PrCenaBDPH"), p.PrCenaBDPH)
        .append(QStringLiteral("SDPH"), p.SDPH)
        .append(QStringLiteral("SazbaDPH"), p.SazbaDPH)
        .append(QStringLiteral("Nakladova"), false)
        .append(QStringLiteral("Zaok"), p.Zaok)
        .append(QStringLiteral("Marze"), p.Marze)
        .append(QStringLiteral("Rabat"), p.Rabat)
        .append(QStringLiteral("CenSkupina"), card.cenSkupina)
        .append(QStringLiteral("Prepocitat"), p.Prepocitat)
        .append(QStringLiteral("Chyba"), false)
        .append(QStringLiteral("TypHodnoty"), p.TypHodnoty);
    // The three fixed price slots are derived from the card's level rows. They are written
    // alongside the item's own prices.
    const pp::FixedSlots slots = pp::FixedSlotsFromLevels(card.levels);
    const SlotNames& names = slotNames();
    // The names bound here must match the slot placeholders of itemInsertSql, itemUpdateSql and
    // itemSilentUpdateSql.
    for (int n = 0; n < 3; ++n) {
        const pp::FixedLevelSlot& s = slots[static_cast<std::size_t>(n)];
        params.append(names.gross[n], s.PrCenaSDPH)
            .append(names.net[n], s.PrCenaBDPH)
            .append(names.sdph[n], s.SDPH)
            .append(names.code[n], QString::fromStdString(s.CenHlad));
    }
    return params;
}

// The columns of a Zasoby query the card loads, looked up once per query rather than per row.
struct ItemColumns {
    int id, popis, katalog, barCode, plu, zkratka, textMJ, poznamka, identif, obrazek, dostupnost, cenSkupina,
        chyba, zaok, prepocitat, sdph, nakCena, marze, rabat, typHodnoty, prCenaBDPH, prCenaSDPH, sazbaDPH;
    int slot[3][4];  // CenHlad, PrCenaBDPH, PrCenaSDPH, SDPH of slots 1..3
    QStringList key; // the column list these indices belong to

    // The column list is kept as key, so SilentItemSave can see when a different query would make
    // these indices wrong.
    explicit ItemColumns(const db::Query& items) : key(items.columnNames()) {
        // The texts are absent from a query of the silent save's columns only.
        auto optional = [&](const char* name) { return items.columnIndex(QLatin1String(name)); };
        // A required column that is missing makes the query unusable for the card, so it raises
        // DbError and does not continue with a bad index.
        auto c = [&](const char* name) {
            const int i = items.columnIndex(QLatin1String(name));
            if (i < 0)
                throw db::DbError(
                    QStringLiteral("Položka ") + QLatin1String(name) +
                    QStringLiteral(" nebyla v kolekci nalezena (odpovídá požadovanému názvu nebo "
                                   "pořadí)."));
            return i;
        };
        id = c("ID");
        popis = optional("Popis");
        katalog = optional("Katalog");
        barCode = optional("BarCode");
        plu = optional("PLU");
        zkratka = optional("Zkratka");
        textMJ = optional("TextMJ");
        poznamka = optional("Poznamka");
        identif = optional("Identif");
        obrazek = optional("Obrazek");
        dostupnost = optional("Dostupnost");
        cenSkupina = c("CenSkupina");
        chyba = c("Chyba");
        zaok = c("Zaok");
        prepocitat = c("Prepocitat");
        sdph = c("SDPH");
        nakCena = c("NakCena");
        marze = c("Marze");
        rabat = c("Rabat");
        typHodnoty = c("TypHodnoty");
        prCenaBDPH = c("PrCenaBDPH");
        prCenaSDPH = c("PrCenaSDPH");
        sazbaDPH = c("SazbaDPH");
        const SlotNames& names = slotNames();
        for (int n = 0; n < 3; ++n) {
            // Each slot stores its four columns in the fixed order code, net, gross, type.
            // loadItemRow reads them in the same order.
            slot[n][0] = c(names.code[n].toLatin1().constData());
            slot[n][1] = c(names.net[n].toLatin1().constData());
            slot[n][2] = c(names.gross[n].toLatin1().constData());
            slot[n][3] = c(names.sdph[n].toLatin1().constData());
        }
    }
};

void loadItemRow(ItemCardData& card, const db::Query& items, const ItemColumns& cols,
                 const ItemCardSettings& settings) {
    // There is no current row at the end of the query, so reading one is an error that the callers
    // catch as DbError.
    if (items.eof())
        throw db::DbError(QStringLiteral("Aktuální záznam neexistuje (seznam je prázdný nebo je na konci)."));
    const int row = items.position();
    auto f = [&](int column) { return items.field(row, column); };
    // Optional text columns that the query lacks are read as empty strings.
    auto text = [&](int column) { return column >= 0 ? items.field(row, column).toString() : QString(); };
    card.id = f(cols.id).toInt();
    card.popis = text(cols.popis);
    card.katalog = text(cols.katalog);
    card.barCode = text(cols.barCode);
    card.plu = text(cols.plu);
    card.zkratka = text(cols.zkratka);
    card.textMJ = text(cols.textMJ);
    card.poznamka = text(cols.poznamka);
    card.identif = text(cols.identif);
    card.obrazek = text(cols.obrazek);
    card.dostupnost = availabilityIndex(text(cols.dostupnost));
    card.cenSkupina = f(cols.cenSkupina).toString();
    card.chyba = f(cols.chyba).toBool();

    pp::PriceListItem& p = card.price;
    p.Zaok = static_cast<int>(f(cols.zaok).toInt());
    p.Prepocitat = f(cols.prepocitat).toBool();
    p.SDPH = f(cols.sdph).toBool();
    p.NakCena = f(cols.nakCena).toDouble();
    p.Marze = f(cols.marze).toDouble();
    p.Rabat = f(cols.rabat).toDouble();
    p.TypHodnoty = static_cast<int>(f(cols.typHodnoty).toInt());
    p.PrCenaBDPH = f(cols.prCenaBDPH).toDouble();
    p.PrCenaSDPH = f(cols.prCenaSDPH).toDouble();
    for (int n = 0; n < 3; ++n) {
        pp::FixedLevelSlot& s = p.Slots[static_cast<std::size_t>(n)];
        // The slot's price level code is taken as raw bytes.
        s.CenHlad = std::string(f(cols.slot[n][0]).bytes());
        s.PrCenaBDPH = f(cols.slot[n][1]).toDouble();
        s.PrCenaSDPH = f(cols.slot[n][2]).toDouble();
        s.SDPH = f(cols.slot[n][3]).toBool();
    }

    const double rate = f(cols.sazbaDPH).toDouble();
    // The card offers 0, the basic rate and the reduced rate from the settings, in that order.
    card.vatRates = {0.0, settings.basicVatRate, settings.reducedVatRate};
    card.vatWarning = true;
    for (std::size_t i = 0; i < card.vatRates.size(); ++i) {
        if (sameRate(card.vatRates[i], rate)) {
            card.vatIndex = static_cast<int>(i);
            card.vatWarning = false;
            break;
        }
    }
    // A stored rate that matches none of them is appended as a fourth choice and flagged. Example:
    // with 21 and 12 configured, a stored 15 gives [0, 21, 12, 15], index 3 and a warning.
    if (card.vatWarning) {
        card.vatRates.push_back(rate);
        card.vatIndex = 3;
    }
    // The price keeps the stored rate even when it is not a configured one, so the prices are not
    // changed by merely loading the row.
    p.SazbaDPH = rate;
}

} // namespace

// ----- Fixed lists -----

QStringList availabilityCaptions() {
    return {QStringLiteral("<neuvedeno>"),       QStringLiteral("S - skladem"),
            QStringLiteral("O - na objednávku"), QStringLiteral("N - dočasně nedostupné"),
            QStringLiteral("P - doprodej"),      QStringLiteral("X - vyřazeno")};
}

QString availabilityLetter(int index) {
    // Indices outside the caption list are stored as an empty string, the same as "not given".
    if (index < 0 || index >= 6)
        return {};
    return QLatin1String(kAvailabilityLetters[index]);
}

int availabilityIndex(const QString& stored) {
    // Stored letters are trimmed and upper-cased. Anything unrecognised, including an empty
    // string, maps to index 0.
    const QString upper = stored.trimmed().toUpper();
    for (int i = 1; i < 6; ++i)
        if (upper == QLatin1String(kAvailabilityLetters[i]))
            return i;
    return 0;
}

QStringList roundingCaptions() {
    return {QStringLiteral("nezaokrouhlovat"), QStringLiteral("na koruny"), QStringLiteral("na desetníky")};
}

QStringList priceTypeCaptions() {
    return {QStringLiteral("bez daně"), QStringLiteral("s daní")};
}

QStringList valueTypeCaptions() {
    return {QStringLiteral("pevné marže"), QStringLiteral("pevného rabatu")};
}

QString levelTypeCaption(int typHodnoty) {
    // Values other than the three level types give an empty caption.
    switch (typHodnoty) {
    case pp::level_type::Sleva:
        return QStringLiteral("sleva");
    case pp::level_type::Marze:
        return QStringLiteral("marže");
    case pp::level_type::Rabat:
        return QStringLiteral("rabat");
    }
    return {};
}

QString basePriceCaption(int vychCena) {
    // Every value except the purchase base shows as the basic sale price.
    return vychCena == pp::base_price::Purchase ? QStringLiteral("nákupní")
                                                : QStringLiteral("zákl. prodejní");
}

QString vatRateText(double rate) {
    // Up to 15 significant digits are kept, with a decimal comma. Example: 21.0 becomes "21" and
    // 12.5 becomes "12,5".
    QString s = QString::number(rate, 'g', 15);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

ItemCardSettings ItemCardSettingsFrom(const ProgramSettings& settings) {
    ItemCardSettings s;
    s.basicVatRate = settings.basicVatRate;
    s.reducedVatRate = settings.reducedVatRate;
    s.pictureFolder = settings.pictureFolder;
    s.currencySymbol = settings.currencySymbol;
    return s;
}

// ----- Price groups -----

const ItemPriceGroup* PriceGroupSet::findByCode(const QString& code) const {
    // Codes are compared with the pricing library's SameCode, the same test that the levels and
    // the silent save use.
    const std::string c = utf8(code);
    for (const ItemPriceGroup& g : groups)
        if (pp::SameCode(utf8(g.zkratka), c))
            return &g;
    return nullptr;
}

std::vector<pp::PriceGroupLevel> PriceGroupSet::levelsOf(qint64 groupId) const {
    std::vector<pp::PriceGroupLevel> out;
    // The levels are returned in the order of the set, which is group and then ID as
    // ReadPriceGroupSet orders them.
    for (const LevelOfGroup& l : levels)
        if (l.group == groupId)
            out.push_back(l.level);
    return out;
}

PriceGroupSet ReadPriceGroupSet(db::Connection& agenda) {
    PriceGroupSet set;
    // All groups and all levels are read in two queries, so repricing many items needs no further
    // reads.
    const db::ResultSet groups = agenda.select(QStringLiteral("SELECT * FROM CenSkup"));
    for (int r = 0; r < groups.rowCount; ++r)
        set.groups.push_back(groupFromRow(groups, r));
    const db::ResultSet levels =
        agenda.select(QStringLiteral("SELECT * FROM CenSkupPol ORDER BY IDCenSkup, ID"));
    const int idCol = levels.indexOf(QStringLiteral("IDCenSkup"));
    for (int r = 0; r < levels.rowCount; ++r)
        set.levels.push_back({levels.at(r, idCol).toInt(), levelFromRow(levels, r)});
    return set;
}

std::optional<ItemPriceGroup> ReadPriceGroup(db::Connection& agenda, qint64 groupId) {
    // Returns nullopt when no group has this ID.
    const db::ResultSet rs =
        agenda.select(QStringLiteral("SELECT * FROM CenSkup WHERE ID = ") + QString::number(groupId));
    if (rs.rowCount == 0)
        return std::nullopt;
    return groupFromRow(rs, 0);
}

std::optional<ItemPriceGroup> FindPriceGroupByCode(db::Connection& agenda, const QString& code) {
    // The match is done in C++ with SameCode and not in SQL, so it agrees with how the levels
    // compare their codes.
    const db::ResultSet rs = agenda.select(QStringLiteral("SELECT * FROM CenSkup"));
    const std::string c = utf8(code);
    for (int r = 0; r < rs.rowCount; ++r) {
        ItemPriceGroup g = groupFromRow(rs, r);
        if (pp::SameCode(utf8(g.zkratka), c))
            return g;
    }
    return std::nullopt;
}

std::vector<pp::PriceGroupLevel> ReadPriceGroupLevels(db::Connection& agenda, qint64 groupId) {
    // In the order the rows were added, as the group card lists them.
    const db::ResultSet rs = agenda.select(QStringLiteral("SELECT * FROM CenSkupPol WHERE IDCenSkup = ") +
                                           QString::number(groupId) + QStringLiteral(" ORDER BY ID"));
    std::vector<pp::PriceGroupLevel> out;
    for (int r = 0; r < rs.rowCount; ++r)
        out.push_back(levelFromRow(rs, r));
    return out;
}

// ----- The working copy -----

void ResetItemCard(ItemCardData& card, const ItemCardSettings& settings) {
    // Everything is cleared first, so no value from a previously loaded item survives.
    card = ItemCardData{};
    card.vatRates = {0.0, settings.basicVatRate, settings.reducedVatRate};
    // A new card starts on the basic VAT rate, which is index 1 of the rate list.
    card.vatIndex = 1;
    card.price.SazbaDPH = settings.basicVatRate;
}

double SecondPrice(const ItemCardData& card) {
    // The price of the other type: the net price when the sale price is entered with VAT, the
    // gross price otherwise.
    return card.price.SDPH ? card.price.PrCenaBDPH : card.price.PrCenaSDPH;
}

void SetEnteredPrice(ItemCardData& card, double value) {
    if (card.price.SDPH)
        card.price.PrCenaSDPH = value;
    else
        card.price.PrCenaBDPH = value;
}

void OnPurchaseFieldChanged(ItemCardData& card) {
    // The recalculation updates the prices in place and returns the actual margin values shown on
    // the card.
    card.actuals = pp::RecalcAfterPurchaseChange(card.price, card.levels);
}

void SetAutomaticRecompute(ItemCardData& card, bool on) {
    card.price.Prepocitat = on;
    // Turning the automatic recompute off leaves the current prices as they are. Turning it on
    // recomputes them from the purchase price at once.
    if (on)
        OnPurchaseFieldChanged(card);
}

void OnSalePriceChanged(ItemCardData& card) {
    card.actuals = pp::RecalcAfterSalePriceChange(card.price, card.levels);
}

void SetPriceType(ItemCardData& card, bool withVat) {
    setPriceTypeKeepingAmount(card.price, withVat);
    OnSalePriceChanged(card);
}

void SetRounding(ItemCardData& card, int zaok) {
    card.price.Zaok = zaok;
    OnSalePriceChanged(card);
}

void SetVatIndex(ItemCardData& card, int index) {
    // An index outside the card's rate list is ignored, so the rate and the prices stay unchanged.
    if (index < 0 || index >= static_cast<int>(card.vatRates.size()))
        return;
    card.vatIndex = index;
    card.price.SazbaDPH = card.vatRates[static_cast<std::size_t>(index)];
    OnSalePriceChanged(card);
}

void RecalculateAll(ItemCardData& card) {
    card.actuals = pp::RecalcAll(card.price, card.levels);
}

void ApplyPriceGroup(ItemCardData& card, const ItemPriceGroup& group,
                     const std::vector<pp::PriceGroupLevel>& groupLevels) {
    card.cenSkupina = group.zkratka;
    // A group with its own settings (vlastni) leaves the item's price settings alone and only
    // brings its levels.
    if (!group.vlastni) {
        pp::PriceListItem& p = card.price;
        p.Zaok = group.zaok;
        setPriceTypeKeepingAmount(p, group.sdph);
        p.Prepocitat = group.prepocitat;
        p.TypHodnoty = group.typHodnoty;
        p.Marze = group.marze;
        p.Rabat = group.rabat;
        // The second price is recomputed first, because the price type may have flipped above.
        pp::RecalcSecondPrice(p);
        if (p.Prepocitat)
            pp::RecalcFromPurchase(p);
        // The actual margin follows whichever price changed, also without the automatic recompute.
        card.actuals = pp::RecalcActuals(p);
    }
    if (groupLevels.empty()) {
        card.levels.clear();
    } else {
        // Rows of levels the new group keeps stay where they are with their fixed prices; the
        // group's other levels are appended; rows of levels it lacks go.
        std::vector<bool> drop(card.levels.size(), true);
        for (const pp::PriceGroupLevel& gl : groupLevels) {
            std::size_t i = 0;
            while (i < card.levels.size() && !pp::SameCode(card.levels[i].Zkratka, gl.Zkratka))
                ++i;
            if (i == card.levels.size()) {
                card.levels.emplace_back();
                drop.push_back(false);
            }
            // Only the PriceGroupLevel base of the row is assigned, so the row's own prices stay
            // until RecalcLevels.
            static_cast<pp::PriceGroupLevel&>(card.levels[i]) = gl;
            drop[i] = false;
        }
        std::vector<pp::ItemLevelRow> kept;
        for (std::size_t i = 0; i < card.levels.size(); ++i)
            if (!drop[i])
                kept.push_back(std::move(card.levels[i]));
        card.levels = std::move(kept);
        // Kept and appended rows are repriced against the item's current prices.
        pp::RecalcLevels(card.price, card.levels);
    }
    // The selection falls back to the first row when the old index is no longer valid.
    if (card.currentLevel >= static_cast<int>(card.levels.size()) || card.currentLevel < 0)
        card.currentLevel = card.levels.empty() ? -1 : 0;
}

void ClearPriceGroup(ItemCardData& card) {
    // Only the group link and its levels go. The item's price settings keep the values the group
    // gave them.
    card.cenSkupina.clear();
    card.levels.clear();
    card.currentLevel = -1;
}

bool SetFixedLevelPrice(ItemCardData& card, int row, double entered) {
    if (row < 0 || row >= static_cast<int>(card.levels.size()))
        return false;
    pp::ItemLevelRow& r = card.levels[static_cast<std::size_t>(row)];
    // Rows that are recomputed automatically take their price from the group rule, so a typed
    // price is refused there.
    if (r.Prepocitat)
        return false;
    // Both prices of the row come from the typed amount, using the item's VAT rate and the row's
    // rounding.
    const pp::LevelPrices p = pp::FixedLevelPrices(r.SDPH, entered, card.price.SazbaDPH, r.Zaok);
    r.PrCenaBDPH = p.PrCenaBDPH;
    r.PrCenaSDPH = p.PrCenaSDPH;
    return true;
}

std::optional<ItemProfit> ProfitOf(const TUser& user, const ItemCardData& card, MessagePort& port) {
    if (!CheckRight(user, Right::PurchasePrices, port))
        return std::nullopt;
    using L = long double;
    // The count and the prices are taken to long double before subtracting, and the result is
    // rounded to two places. Example: a count of 3, a net price of 120 and a purchase price of 100
    // give 60.00.
    const L count = card.profitCount;
    const L purchase = card.price.NakCena;
    ItemProfit profit;
    // Profits are shown with two decimals, like every profit of the program.
    profit.fromSalePrice = pp::Quantise(count * (static_cast<L>(card.price.PrCenaBDPH) - purchase), 2);
    // The level profit is only given when a valid level row is current. It uses that row's net
    // price.
    if (card.currentLevel >= 0 && card.currentLevel < static_cast<int>(card.levels.size())) {
        const pp::ItemLevelRow& r = card.levels[static_cast<std::size_t>(card.currentLevel)];
        profit.hasLevel = true;
        profit.levelCode = QString::fromStdString(r.Zkratka);
        profit.fromLevel = pp::Quantise(count * (static_cast<L>(r.PrCenaBDPH) - purchase), 2);
    }
    return profit;
}

void LoadItemRow(ItemCardData& card, const db::Query& items, const ItemCardSettings& settings) {
    // The columns are looked up again on each call. SilentItemSave keeps them between calls.
    loadItemRow(card, items, ItemColumns(items), settings);
}

void AttachPriceGroup(ItemCardData& card, const std::optional<ItemPriceGroup>& group,
                      const std::vector<pp::PriceGroupLevel>& groupLevels, bool overrideSettings) {
    // The levels are always rebuilt from the group, so levels left over from an earlier group
    // never stay.
    card.levels.clear();
    card.currentLevel = -1;
    if (card.cenSkupina.isEmpty())
        return;
    if (!group) {
        card.cenSkupina.clear(); // the item loses a group that no longer exists
        return;
    }
    // Only the silent save overrides the settings. The interactive card keeps the item's stored
    // settings.
    if (overrideSettings && !group->vlastni) {
        pp::PriceListItem& p = card.price;
        p.Prepocitat = group->prepocitat;
        p.TypHodnoty = group->typHodnoty;
        p.Marze = group->marze;
        p.Rabat = group->rabat;
        p.SDPH = group->sdph; // both stored prices stay; the type picks which one is entered
        p.Zaok = group->zaok;
    }
    for (const pp::PriceGroupLevel& gl : groupLevels) {
        pp::ItemLevelRow row;
        static_cast<pp::PriceGroupLevel&>(row) = gl;
        // A level that LevelPrice cannot price keeps the row's default prices.
        if (const std::optional<pp::LevelPrices> lp = pp::LevelPrice(groupLevels, gl.Zkratka, card.price)) {
            row.PrCenaBDPH = lp->PrCenaBDPH;
            row.PrCenaSDPH = lp->PrCenaSDPH;
        }
        card.levels.push_back(std::move(row));
    }
    // The first level becomes current, so the profit can show a level straight away.
    card.currentLevel = card.levels.empty() ? -1 : 0;
}

bool CheckItemCardFields(const ItemCardData& card, MessagePort& port) {
    // The description is the only required field. A description of spaces alone counts as empty.
    if (card.popis.trimmed().isEmpty()) {
        port.information(QStringLiteral("Musíte vyplnit popis položky."));
        return false;
    }
    return true;
}

// ----- Statements -----

QString itemInsertSql() {
    // Sklad and Skupina are only in the insert. saveInteractive binds them from the group as it is
    // inside the transaction.
    return QStringLiteral(
        "INSERT INTO Zasoby (Sklad, Skupina, Popis, Katalog, BarCode, Poznamka, NakCena, PrCenaSDPH, "
        "PrCenaBDPH, "
        "SDPH, SazbaDPH, TextMJ, Nakladova, PLU, Zkratka, Zaok, Marze, Rabat, CenSkupina, Prepocitat, Chyba, "
        "Identif, PrCenaSDPH1, PrCenaBDPH1, SDPH1, CenHlad1, PrCenaSDPH2, PrCenaBDPH2, SDPH2, CenHlad2, "
        "PrCenaSDPH3, PrCenaBDPH3, SDPH3, CenHlad3, TypHodnoty, Dostupnost, Obrazek) "
        "VALUES (:Sklad, :Skupina, :Popis, :Katalog, :BarCode, :Poznamka, :NakCena, :PrCenaSDPH, "
        ":PrCenaBDPH, "
        ":SDPH, :SazbaDPH, :TextMJ, :Nakladova, :PLU, :Zkratka, :Zaok, :Marze, :Rabat, :CenSkupina, "
        ":Prepocitat, :Chyba, :Identif, "
        ":PrCenaSDPH1, :PrCenaBDPH1, :SDPH1, :CenHlad1, :PrCenaSDPH2, :PrCenaBDPH2, :SDPH2, :CenHlad2, "
        ":PrCenaSDPH3, :PrCenaBDPH3, :SDPH3, :CenHlad3, :TypHodnoty, :Dostupnost, :Obrazek)");
}

QString itemUpdateSql(qint64 id) {
    // The update leaves Sklad and Skupina alone, so editing never moves an item to another group.
    return QStringLiteral(
               "UPDATE Zasoby SET Popis = :Popis, Katalog = :Katalog, BarCode = :BarCode, Poznamka = "
               ":Poznamka, "
               "NakCena = :NakCena, PrCenaSDPH = :PrCenaSDPH, PrCenaBDPH = :PrCenaBDPH, SDPH = :SDPH, "
               "SazbaDPH = :SazbaDPH, TextMJ = :TextMJ, "
               "Nakladova = :Nakladova, PLU = :PLU, Zkratka = :Zkratka, Zaok = :Zaok, Marze = :Marze, "
               "Rabat = :Rabat, CenSkupina = :CenSkupina, Prepocitat = :Prepocitat, Chyba = :Chyba, "
               "Identif = :Identif, "
               "PrCenaSDPH1 = :PrCenaSDPH1, PrCenaBDPH1 = :PrCenaBDPH1, SDPH1 = :SDPH1, CenHlad1 = "
               ":CenHlad1, "
               "PrCenaSDPH2 = :PrCenaSDPH2, PrCenaBDPH2 = :PrCenaBDPH2, SDPH2 = :SDPH2, CenHlad2 = :CenHlad2"
               ", PrCenaSDPH3 = :PrCenaSDPH3, PrCenaBDPH3 = :PrCenaBDPH3, SDPH3 = :SDPH3, CenHlad3 = "
               ":CenHlad3, "
               "TypHodnoty = :TypHodnoty, Dostupnost = :Dostupnost, Obrazek = :Obrazek"
               " WHERE ID = ") +
           QString::number(id);
}

QString itemSilentColumns() {
    // These are exactly the columns ItemColumns requires, plus Popis. A query built from them is
    // enough for SilentItemSave.
    return QStringLiteral("ID, Popis, CenSkupina, Chyba, Zaok, Prepocitat, SDPH, NakCena, Marze, Rabat, "
                          "TypHodnoty, PrCenaBDPH, "
                          "PrCenaSDPH, SazbaDPH, CenHlad1, PrCenaBDPH1, PrCenaSDPH1, SDPH1, CenHlad2, "
                          "PrCenaBDPH2, PrCenaSDPH2, SDPH2, "
                          "CenHlad3, PrCenaBDPH3, PrCenaSDPH3, SDPH3");
}

QString itemSilentUpdateSql() {
    // Only the price columns are written, so the texts of the item remain as they were.
    return QStringLiteral(
        "UPDATE Zasoby SET NakCena = :NakCena, PrCenaSDPH = :PrCenaSDPH, PrCenaBDPH = :PrCenaBDPH, "
        "SDPH = :SDPH, SazbaDPH = :SazbaDPH, Nakladova = :Nakladova, Zaok = :Zaok, Marze = :Marze, "
        "Rabat = :Rabat, CenSkupina = :CenSkupina, "
        "Prepocitat = :Prepocitat, Chyba = :Chyba, PrCenaSDPH1 = :PrCenaSDPH1, "
        "PrCenaBDPH1 = :PrCenaBDPH1, SDPH1 = :SDPH1, CenHlad1 = :CenHlad1"
        ", PrCenaSDPH2 = :PrCenaSDPH2, PrCenaBDPH2 = :PrCenaBDPH2, SDPH2 = :SDPH2, CenHlad2 = "
        ":CenHlad2, "
        "PrCenaSDPH3 = :PrCenaSDPH3, PrCenaBDPH3 = :PrCenaBDPH3, SDPH3 = :SDPH3, CenHlad3 = "
        ":CenHlad3, "
        "TypHodnoty = :TypHodnoty"
        // The key is bound, so one prepared statement serves a whole repricing.
        " WHERE ID = :ID");
}

db::Params ItemParams(const ItemCardData& card) {
    // The price parameters come first. The texts are then added with set, so a later name replaces
    // an earlier one.
    db::Params params = priceParams(card);
    params.set(QStringLiteral("Popis"), card.popis)
        .set(QStringLiteral("Katalog"), card.katalog)
        .set(QStringLiteral("BarCode"), card.barCode)
        .set(QStringLiteral("Poznamka"), card.poznamka)
        .set(QStringLiteral("TextMJ"), card.textMJ)
        .set(QStringLiteral("PLU"), card.plu)
        .set(QStringLiteral("Zkratka"), card.zkratka)
        .set(QStringLiteral("Identif"), card.identif)
        .set(QStringLiteral("Dostupnost"), availabilityLetter(card.dostupnost))
        .set(QStringLiteral("Obrazek"), card.obrazek);
    return params;
}

QString itemSaveFailedText() {
    return db::writeFailedText(QStringLiteral("Zasoby"));
}

QString itemGroupVanishedText() {
    return QStringLiteral("Skupina, do které se položka ukládá, byla mezitím smazána jiným uživatelem.");
}

QString itemNotFoundText() {
    return QStringLiteral("Chyba: nelze nalézt nově vložený záznam v \"Zasoby\"!");
}

// ----- Running the card -----

namespace {

// Keeps the items query unfiltered while the card works and puts the filter back on every way out,
// positioned on the item the card ended with.
class FilterPause {
public:
    explicit FilterPause(db::Query& items) : m_items(items) {
        // The filter and the current item are recorded before anything changes, so the destructor
        // can bring both back.
        m_text = items.filterText();
        m_filtered = items.isFiltered();
        const qint64 id = currentId();
        if (m_filtered) {
            // Clearing the filter can move the cursor, so the query is placed back on the same
            // item.
            items.clearFilter();
            if (id > 0)
                items.locate(id);
        }
        // With no save, the list returns to the item it stood on before.
        m_finalId = id;
    }
    ~FilterPause() {
        // Restoring the list must not end the program from a destructor.
        try {
            if (m_filtered)
                m_items.setFilter(m_text);
            if (m_finalId > 0)
                m_items.locate(m_finalId);
        } catch (const db::DbError& e) {
            qWarning().noquote() << "price list filter not restored:" << e.text();
        }
    }
    void setFinalId(qint64 id) { m_finalId = id; }
    FilterPause(const FilterPause&) = delete;
    FilterPause& operator=(const FilterPause&) = delete;

private:
    qint64 currentId() const {
        return m_items.isOpen() && !m_items.eof() ? m_items.field(QStringLiteral("ID")).toInt() : 0;
    }
    db::Query& m_items;
    QString m_text;
    bool m_filtered = false;
    qint64 m_finalId = 0;
};

Outcome saveInteractive(Session& session, db::Query& items, const ItemCardData& card,
                        const ItemCardCall& call, bool create, qint64& savedId) {
    MessagePort& port = *session.port;
    db::Connection& connection = items.connection();
    BusyScope busy(port, QStringLiteral("Ukládání položky\nprosím čekejte..."));
    db::Params params = ItemParams(card);
    if (create) {
        qint64 id = 0;
        bool inserted = false;
        // Stays the plain write-failure text unless the group vanished or a DbError replaces it.
        QString failure = itemSaveFailedText();
        {
            // The insert and the read of its key belong together; the message
            // comes after the rollback, so no other workstation waits on it.
            db::Transaction transaction(connection);
            try {
                // Another workstation may have deleted the group since the card
                // opened, or moved it to another sheet: the item goes with the
                // group as it is now, or not at all.
                const qint64 sheet = SheetOfGroup(session, call.group);
                // A group that no longer exists leaves the transaction uncommitted, and the
                // message names the deleted group.
                if (sheet == 0) {
                    failure += QLatin1Char('\n') + itemGroupVanishedText();
                } else {
                    params.set(QStringLiteral("Sklad"), sheet).set(QStringLiteral("Skupina"), call.group);
                    if (connection.execute(itemInsertSql(), params) > 0) {
                        // The new key is read on the same connection within the transaction, so it
                        // belongs to this insert.
                        const db::ResultSet rs = connection.select(QStringLiteral("SELECT @@IDENTITY"));
                        id = rs.rowCount ? rs.at(0, 0).toInt() : 0;
                        transaction.commit();
                        inserted = true;
                    }
                }
            } catch (const db::DbError& e) {
                qWarning().noquote() << "OpenItemCard:" << e.text();
                failure = e.withCause(itemSaveFailedText());
            }
        }
        if (!inserted) {
            busy.hide();
            port.error(failure);
            return Outcome::Refused;
        }
        // The item is stored; a list that cannot show it is reported as such.
        bool located = false;
        // A failure here is only logged. The item has been stored by now, and the check below
        // reports it.
        try {
            RefreshCurrentRecord(items);
            located = id > 0 && items.locate(id);
        } catch (const db::DbError& e) {
            qWarning().noquote() << "OpenItemCard:" << e.text();
        }
        if (!located) {
            busy.hide();
            port.error(itemNotFoundText());
            return Outcome::Refused;
        }
        savedId = id;
        return Outcome::Saved;
    }
    // ExecuteStatement shows its own message on failure, so this path returns without calling port
    // again.
    if (db::ExecuteStatement(connection, itemUpdateSql(card.id), params, port, itemSaveFailedText()) <= 0)
        return Outcome::Refused;
    try {
        RefreshCurrentRecord(items);
    } catch (const db::DbError& e) {
        // Saved; the list shows the change at its next refresh.
        qWarning().noquote() << "OpenItemCard:" << e.text();
    }
    savedId = card.id;
    return Outcome::Saved;
}

} // namespace

Outcome OpenItemCard(Session& session, ItemCardView& view, const ItemCardSettings& settings, db::Query& items,
                     const ItemCardCall& call) {
    MessagePort& port = *session.port;
    // A copy is saved as a new item, so it needs the create right and no lock.
    const bool create = call.isNew || call.isCopy;
    bool readOnly = false;
    // The access check may allow only reading, and in that case it sets readOnly for the card.
    if (!CheckAccess(session.currentUser, Module::PriceList,
                     create ? Operation::Create : Operation::OpenRecord, port, &readOnly))
        return Outcome::Refused;

    ItemCardData card;
    ResetItemCard(card, settings);
    BusyScope busy(port, QStringLiteral("Načítám položku\nprosím čekejte..."));
    call.clearItemMarks();

    if (!call.isNew) {
        // The row is only re-read when another change to Zasoby has been stamped, which saves a
        // query when nothing has changed.
        const bool changed =
            session.tableStamps && session.tableStamps->takeTableChange(QStringLiteral("Zasoby"));
        if (items.eof() || (changed && RefreshCurrentRecord(items) != Outcome::Done)) {
            busy.hide();
            port.warning(recordVanishedText());
            return Outcome::Refused;
        }
    }

    // The pause starts after the vanished check, so it restores the filter on every return from
    // here on.
    FilterPause filterPause(items);
    // A new item or a copy has nothing to lock, so its path stays empty.
    const QString lockPath = call.isNew || call.isCopy || items.eof()
                                 ? QString()
                                 : RecordLockPath(session, QStringLiteral("Zasoby"),
                                                  items.field(QStringLiteral("ID")).toInt(), false);
    RecordLock lock;
    Outcome result = Outcome::Cancelled;
    try {
        if (!create) {
            busy.hide(); // the lock messages must not sit under the busy window
            lock = LockRecordForEdit(lockPath, port);
            // A failed lock test returns before the card opens. No lock is held at that point.
            if (lock.outcome == RecordLock::Outcome::Failed)
                return Outcome::Refused;
            if (lock.outcome != RecordLock::Outcome::Taken)
                readOnly = true;
        }
        if (call.isNew) {
            card.id = 0;
        } else {
            // A copy also loads the current row, then drops the key below, so it starts with the
            // source item's values.
            LoadItemRow(card, items, settings);
            if (card.vatWarning)
                port.warning(QStringLiteral(
                    "Upozornění: sazba DPH na kartě neodpovídá aktuálně nastavené sazbě v programu!"));
            if (!card.cenSkupina.isEmpty()) {
                const std::optional<ItemPriceGroup> group =
                    FindPriceGroupByCode(items.connection(), card.cenSkupina);
                const std::vector<pricing::PriceGroupLevel> levels =
                    group ? ReadPriceGroupLevels(items.connection(), group->id)
                          : std::vector<pricing::PriceGroupLevel>{};
                AttachPriceGroup(card, group, levels, false);
            }
            // A row flagged with Chyba has every price recomputed. Any other row only has its
            // actual margins computed from the stored prices.
            if (card.chyba)
                RecalculateAll(card);
            else
                card.actuals = pricing::RecalcActuals(card.price);
        }
        if (call.isCopy)
            card.id = 0; // from here on a new item

        ItemCardContext context;
        context.session = &session;
        context.settings = settings;
        context.readOnly = readOnly;
        context.isNew = create;
        context.choosePriceGroup = call.choosePriceGroup;
        context.editIdentifiers = call.editIdentifiers;
        busy.hide();
        const bool ok = view.showItemCard(card, context);
        // A read-only card is never saved, even when the view returns OK.
        if (ok && !readOnly) {
            qint64 savedId = 0;
            result = saveInteractive(session, items, card, call, create, savedId);
            if (result == Outcome::Saved)
                filterPause.setFinalId(savedId);
        }
    } catch (const db::DbError& e) {
        busy.hide();
        port.error(e.text());
        result = Outcome::Refused;
    }
    // A lock that was taken is released on every path that reaches this point, including after a
    // DbError.
    if (lock.handle.isHeld())
        ReleaseLock(lock.handle, lockPath);
    call.afterCard();
    return result;
}

struct SilentItemSave::Cache {
    // Rebuilt only when the items query's column list changes.
    std::optional<ItemColumns> columns;
    std::vector<std::string> groupCodes; // groups.groups' codes as the rows store them
    // Kept at the same index as groupCodes and groups.groups, so one index finds the code, the
    // levels and the group.
    std::vector<std::vector<pp::PriceGroupLevel>> groupLevels;
};

SilentItemSave::SilentItemSave(Session& session, const PriceGroupSet& groups)
    : m_session(session), m_groups(groups), m_cache(std::make_unique<Cache>()) {
    // Codes and levels are prepared once per save object, so repricing many rows does not search
    // the levels for every item.
    for (const ItemPriceGroup& g : groups.groups) {
        m_cache->groupCodes.push_back(utf8(g.zkratka));
        m_cache->groupLevels.push_back(groups.levelsOf(g.id));
    }
}

SilentItemSave::~SilentItemSave() = default;

Outcome SilentItemSave::save(db::Query& items) {
    MessagePort& port = *m_session.port;
    // Any access level except NoAccess may reprice.
    if (m_session.currentUser.level(Module::PriceList) == AccessLevel::NoAccess) {
        DenyAccess(port);
        return Outcome::Refused;
    }
    // A query with no current row is refused without a message.
    if (items.eof())
        return Outcome::Refused;
    Cache& cache = *m_cache;
    if (!cache.columns || cache.columns->key != items.columnNames())
        cache.columns.emplace(items);
    ItemCardData card;
    // Default settings are used, so a stored VAT rate that matches none of the default rates is
    // still kept as the price's rate.
    const ItemCardSettings settings;
    ResetItemCard(card, settings);
    loadItemRow(card, items, *cache.columns, settings);
    if (!card.cenSkupina.isEmpty()) {
        // The group code is taken as raw bytes, the same form that the cached codes were built
        // from.
        const std::string code(items.field(items.position(), cache.columns->cenSkupina).bytes());
        std::size_t g = 0;
        while (g < cache.groupCodes.size() && !pp::SameCode(cache.groupCodes[g], code))
            ++g;
        if (g < cache.groupCodes.size())
            AttachPriceGroup(card, m_groups.groups[g], cache.groupLevels[g], true);
        else
            AttachPriceGroup(card, std::nullopt, {}, true);
    }
    // Every price is recomputed from the item's settings and the group's levels before only the
    // price columns are written.
    RecalculateAll(card);
    db::Params params = priceParams(card);
    // The key is bound last, matching WHERE ID = :ID, so the same statement serves every row.
    params.append(QStringLiteral("ID"), card.id);
    return db::ExecuteStatement(items.connection(), itemSilentUpdateSql(), params, port,
                                itemSaveFailedText()) > 0
               ? Outcome::Saved
               : Outcome::Refused;
}

Outcome OpenItemCardSilent(Session& session, db::Query& items, const PriceGroupSet& groups) {
    // A one-off save builds the group cache for a single item.
    return SilentItemSave(session, groups).save(items);
}

Outcome ItemCardService::openItemCard(ItemCardMode mode, db::Query& items, const ItemCardTarget& target) {
    ItemCardCall call;
    call.isNew = mode == ItemCardMode::New;
    call.isCopy = mode == ItemCardMode::Copy;
    call.sheet = target.sheetId;
    call.group = target.groupId;
    call.clearItemMarks = clearItemMarks;
    call.choosePriceGroup = choosePriceGroup;
    call.editIdentifiers = editIdentifiers;
    // Without a settings provider the card runs with default settings.
    return OpenItemCard(m_session, m_view, m_settings ? m_settings() : ItemCardSettings{}, items, call);
}

} // namespace orv::pricelist

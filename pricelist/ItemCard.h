#pragma once

// The price list item card ("Položka ceníku"): the working copy of one Zasoby row, the steps that keep
// its prices consistent while the user types (all arithmetic is the pricing library's), loading with
// the price group's levels, the save statements, and the card's two ways of running: interactive
// (lock, window, save) and silent (load, recompute, write the price columns back, no window).

#include "core/Messages.h"
#include "core/Users.h"
#include "pricelist/Views.h"
#include "pricing/PriceListItem.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orv {
struct ProgramSettings;
struct Session;
namespace db {
class Connection;
class Params;
class Query;
} // namespace db
} // namespace orv

namespace orv::pricelist {

// ----- Fixed lists of the card -----

// cbxDostupnost: index 0 "<neuvedeno>" is stored empty, the others as their letter.
QStringList availabilityCaptions();
QString availabilityLetter(int index);
// Compares upper-case; an unknown letter gives 0.
int availabilityIndex(const QString& stored);

QStringList roundingCaptions();           // cbxZaokrouhleni: index = Zaok
QStringList priceTypeCaptions();          // cbxTypCeny: "bez daně", "s daní"
QStringList valueTypeCaptions();          // cbxTypHodnoty: index = TypHodnoty
QString levelTypeCaption(int typHodnoty); // "sleva", "marže", "rabat"
QString basePriceCaption(int vychCena);   // "zákl. prodejní", "nákupní"

// A VAT rate as the card's list writes it ("21", "10,5").
QString vatRateText(double rate);

// ----- Settings and price groups -----

// What the card takes from the program settings of the open company.
struct ItemCardSettings {
    double basicVatRate = 21;
    double reducedVatRate = 15;
    QString pictureFolder; // the picture store, ends with "/"
    QString currencySymbol = QStringLiteral("Kč");
};
ItemCardSettings ItemCardSettingsFrom(const ProgramSettings& settings);

// A CenSkup row as far as the card needs it.
struct ItemPriceGroup {
    qint64 id = 0;
    QString zkratka;
    bool vlastni = true; // items keep their own basic-price settings
    bool sdph = false;
    int zaok = 0;
    bool prepocitat = false;
    int typHodnoty = pricing::item_pricing::FixedMargin;
    double marze = 0;
    double rabat = 0;
};

// All price groups with their level rows, read once by callers that re-save many items silently.
struct PriceGroupSet {
    struct LevelOfGroup {
        qint64 group;
        pricing::PriceGroupLevel level;
    };
    std::vector<ItemPriceGroup> groups;
    std::vector<LevelOfGroup> levels; // in the order the rows were read

    // The group whose code equals `code` ignoring case.
    const ItemPriceGroup* findByCode(const QString& code) const;
    std::vector<pricing::PriceGroupLevel> levelsOf(qint64 groupId) const;
};

// Raise db::DbError when the tables cannot be read.
PriceGroupSet ReadPriceGroupSet(db::Connection& agenda);
std::optional<ItemPriceGroup> ReadPriceGroup(db::Connection& agenda, qint64 groupId);
std::optional<ItemPriceGroup> FindPriceGroupByCode(db::Connection& agenda, const QString& code);
std::vector<pricing::PriceGroupLevel> ReadPriceGroupLevels(db::Connection& agenda, qint64 groupId);

// ----- The working copy -----

struct ItemCardData {
    qint64 id = 0; // Zasoby.ID of the loaded row; 0 on an empty card
    QString popis;
    QString katalog;
    QString barCode;
    QString plu;
    QString zkratka;
    QString textMJ;
    QString poznamka;
    QString identif;
    QString obrazek;
    int dostupnost = 0; // index into availabilityCaptions()

    // cbxSazbaDPH: "0", the basic and the reduced rate, and the item's own rate when it is none of these.
    std::vector<double> vatRates;
    int vatIndex = 1;
    // The loaded rate was not one of the configured ones.
    bool vatWarning = false;

    // NakCena, both basic prices, SDPH, SazbaDPH (= vatRates[vatIndex]), Zaok, Prepocitat, TypHodnoty,
    // Marze, Rabat. curProdCena is EnteredPrice(price), curPrCenaDruha the other one.
    pricing::PriceListItem price;
    pricing::ItemActuals actuals;

    QString cenSkupina;
    // mtSezCenHlad: one row per level of the price group, in the group's order.
    std::vector<pricing::ItemLevelRow> levels;
    int currentLevel = -1;
    double profitCount = 1; // a quantity: 4 decimals, like every quantity

    bool chyba = false; // as loaded; the card always saves false
};

// Opening a card starts here: every control back to its start value, the VAT list rebuilt on the basic rate.
void ResetItemCard(ItemCardData& card, const ItemCardSettings& settings);

// The second price shown beside the entered one (curPrCenaDruha).
double SecondPrice(const ItemCardData& card);
// The price typed into curProdCena becomes the entered price of the current price type.
void SetEnteredPrice(ItemCardData& card, double value);

// What the user's changes trigger.
void OnPurchaseFieldChanged(ItemCardData& card); // NakCena, Marze, Rabat, TypHodnoty set before
void SetAutomaticRecompute(ItemCardData& card, bool on);
void OnSalePriceChanged(ItemCardData& card);         // the entered price set before
void SetPriceType(ItemCardData& card, bool withVat); // the typed price keeps its value
void SetRounding(ItemCardData& card, int zaok);
void SetVatIndex(ItemCardData& card, int index);
void RecalculateAll(ItemCardData& card); // "Znovu přepočítat"

// The "..." of the price group after the chooser's OK: takes the group's settings unless it is
// Vlastni and merges its level rows, keeping fixed prices of levels present in both.
void ApplyPriceGroup(ItemCardData& card, const ItemPriceGroup& group,
                     const std::vector<pricing::PriceGroupLevel>& groupLevels);
// The "x" of the price group.
void ClearPriceGroup(ItemCardData& card);

// The fixed-level price dialog: both prices of level row `row` from the price typed into the one its
// SDPH names. False (nothing changes) for a computed level or a row out of range.
bool SetFixedLevelPrice(ItemCardData& card, int row, double entered);

// The profit calculator ("Zisková kalkulačka").
struct ItemProfit {
    double fromSalePrice = 0; // count x (net sale price - NakCena)
    bool hasLevel = false;    // the item has levels and one is current
    QString levelCode;
    double fromLevel = 0; // count x (current level's net price - NakCena)
};
// It shows what the item earns over its purchase price, so it is the purchase-price right's, whatever
// the window shows: nullopt after DenyAccess for a user without it.
std::optional<ItemProfit> ProfitOf(const TUser& user, const ItemCardData& card, MessagePort& port);

// Loads the current row of `items` (SELECT * FROM Zasoby ...) into a reset card: texts,
// availability, rounding, VAT rate (vatWarning when it is not a configured one), prices.
void LoadItemRow(ItemCardData& card, const db::Query& items, const ItemCardSettings& settings);
// After the row is loaded: the price group named by the card and its level list with the prices of the
// loaded row. A code that names no group is dropped. With `overrideSettings` (silent mode) a group
// that is not Vlastni imposes its basic-price settings first.
void AttachPriceGroup(ItemCardData& card, const std::optional<ItemPriceGroup>& group,
                      const std::vector<pricing::PriceGroupLevel>& groupLevels, bool overrideSettings);

// OK: the description must not be empty after trimming ("Musíte vyplnit popis položky.").
bool CheckItemCardFields(const ItemCardData& card, MessagePort& port);

// The statements of the save.
QString itemInsertSql();
QString itemUpdateSql(qint64 id);
QString itemSilentUpdateSql(); // binds :ID
// What the silent save reads of a row (the price columns, ID and Popis): a work query of many rows
// selects these instead of every column.
QString itemSilentColumns();
// Every parameter of the full statements but Sklad and Skupina; the silent UPDATE binds by name, so
// the same set serves it. Fixed slots come from the level list; Chyba and Nakladova are false.
db::Params ItemParams(const ItemCardData& card);

QString itemSaveFailedText();    // "Při ukládání záznamu do "Zasoby" došlo k chybě: ..."
QString itemNotFoundText();      // "Chyba: nelze nalézt nově vložený záznam v "Zasoby"!"
QString itemGroupVanishedText(); // second line of a failed save into a group deleted meanwhile

// ----- Running the card -----

// The extra facts of one call the window needs besides the working copy.
struct ItemCardContext {
    Session* session = nullptr;
    ItemCardSettings settings;
    bool readOnly = false; // OK disabled
    bool isNew = false;    // new or copy
    // The price group chooser; returns the chosen CenSkup.ID, nullopt on Storno. Unset: "..." is off.
    std::function<std::optional<qint64>(const QString& currentCode)> choosePriceGroup;
    // The identifier editor; edits the string in place, true on OK. Unset: "..." and F3 are off.
    std::function<bool(QString& identif)> editIdentifiers;
};

// The card window: shows the working copy modally and lets the user edit it, running the handlers
// above on every change. On OK it runs CheckItemCardFields itself and stays open after its message.
class ItemCardView {
public:
    virtual ~ItemCardView() = default;
    virtual bool showItemCard(ItemCardData& card, const ItemCardContext& context) = 0; // true on OK
};

// Where a new item or a copy goes, and what the price list window wants done around the card.
struct ItemCardCall {
    bool isNew = false;
    bool isCopy = false;
    qint64 sheet = 0; // Sklad of a new item or a copy: the active sheet
    qint64 group = 0; // Skupina: the window's current group, or BasicGroupOf(sheet) with groups hidden
    std::function<void()> clearItemMarks = [] {};
    // After the card: focus the item grid and update the window's buttons.
    std::function<void()> afterCard = [] {};
    std::function<std::optional<qint64>(const QString& currentCode)> choosePriceGroup;
    std::function<bool(QString& identif)> editIdentifiers;
};

// Interactive: add (isNew), copy (isCopy) or edit the current row of `items` (the price list window's
// items query). Rights, change stamp and refresh, lock, load, window, save, release, reposition.
// Saved, Cancelled (also after a read-only card), or Refused (also when it failed).
Outcome OpenItemCard(Session& session, ItemCardView& view, const ItemCardSettings& settings, db::Query& items,
                     const ItemCardCall& call);

// Silent: loads the current row of `items` (a work query of the caller), applies its price group from
// `groups`, recomputes everything and writes the price columns back. No window, no lock, no refresh.
// Saved when written, Refused when refused or failed.
Outcome OpenItemCardSilent(Session& session, db::Query& items, const PriceGroupSet& groups);

// The same silent save for many rows (repricing, import): the work query's columns are looked up once per
// query and each group's level rows taken apart once, instead of at every row.
class SilentItemSave {
public:
    SilentItemSave(Session& session, const PriceGroupSet& groups);
    ~SilentItemSave();
    SilentItemSave(const SilentItemSave&) = delete;
    SilentItemSave& operator=(const SilentItemSave&) = delete;
    // The current row of `items`; Saved when written, Refused when refused or failed.
    Outcome save(db::Query& items);

private:
    struct Cache;
    Session& m_session;
    const PriceGroupSet& m_groups;
    std::unique_ptr<Cache> m_cache;
};

// The price list window's way to the card (add, edit, copy). Settings are read at every call, so a
// change in "Nastavení" applies to the next card.
class ItemCardService : public ItemCardOpener {
public:
    ItemCardService(Session& session, ItemCardView& view, std::function<ItemCardSettings()> settings)
        : m_session(session), m_view(view), m_settings(std::move(settings)) {}
    Outcome openItemCard(ItemCardMode mode, db::Query& items, const ItemCardTarget& target) override;

    // Passed on to each call (see ItemCardCall).
    std::function<void()> clearItemMarks = [] {};
    std::function<std::optional<qint64>(const QString& currentCode)> choosePriceGroup;
    std::function<bool(QString& identif)> editIdentifiers;

private:
    Session& m_session;
    ItemCardView& m_view;
    std::function<ItemCardSettings()> m_settings;
};

} // namespace orv::pricelist

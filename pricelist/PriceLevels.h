#pragma once

// Price levels (CenHlad) and price groups (CenSkup with their level rows CenSkupPol): lookups by code,
// the level rows as LevelPrice reads them, the lists and cards that maintain them, the cascades of a
// renamed or deleted code, and the consistency check before repricing.
//
// Codes compare without regard to case everywhere; in SQL as UCASE(column) = UCASE(:param), the code
// always bound. A cascade (a level's save with its propagation, a deletion with its rows, a group's save
// with its rows and the rename into the items) runs in one transaction: a failure leaves every table as
// it was and is told once the transaction has ended.

#include "core/Session.h"
#include "core/db/Query.h"
#include "pricelist/ItemCard.h"
#include "pricing/LevelPrice.h"
#include "pricing/PriceListItem.h"

#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace orv::pricelist {

// ----- Lookups -----

// ID of the CenSkup row whose code equals `code` ignoring case; -1 when none.
qint64 PriceGroupIdByCode(db::Connection& agenda, const QString& code);
// The group's code; empty when there is no such group.
QString PriceGroupCodeById(db::Connection& agenda, qint64 id);
// ID of the CenHlad row whose code equals `code` ignoring case; -1 when none.
qint64 PriceLevelIdByCode(db::Connection& agenda, const QString& code);

// A CenHlad row.
struct PriceLevel {
    qint64 id = 0;
    QString zkratka;
    QString popis;
    double hodnota = 0;
    int typHodnoty = pricing::level_type::Sleva;
    int vychCena = pricing::base_price::Basic;
    int zaok = 0;
    bool sdph = false;
    bool prepocitat = true; // false: a fixed level
};
std::optional<PriceLevel> ReadPriceLevel(db::Connection& agenda, qint64 id);
std::vector<PriceLevel> ReadPriceLevels(db::Connection& agenda);

// One CenSkupPol row: the values of one level in one group.
struct GroupLevelRow {
    qint64 id = -1;       // -1: not stored yet
    qint64 idCenSkup = 0; // the owning group
    bool prevzato = true; // the row copies its level's current values
    pricing::PriceGroupLevel level;
};

// The level rows of one group (groupId), or of all groups ordered by group (nullopt), in ID order
// within a group: the order the rows were added.
std::vector<GroupLevelRow> LoadPriceGroupLevels(db::Connection& agenda, std::optional<qint64> groupId);
// All CenSkup rows by code.
std::vector<ItemPriceGroup> LoadPriceGroups(db::Connection& agenda);

// The fixed slot (1..3) of the current row of `items` (a Zasoby query) that holds `code`, ignoring case;
// the search stops at the first empty slot; 0 when none.
int FixedSlotOf(const QString& code, const db::Query& items);
// The level rows of every group, read once and kept by callers that price many items (offers, the
// price list export, repricing): each group's rows in their order, without a copy per item.
class PriceGroupLevels {
public:
    explicit PriceGroupLevels(const std::vector<GroupLevelRow>& rows);
    // Empty for a group without rows.
    std::span<const pricing::PriceGroupLevel> of(qint64 groupId) const;

private:
    struct Range {
        qint64 group;
        std::size_t begin;
        std::size_t end;
    };
    std::vector<Range> m_ranges; // by group ID
    std::vector<pricing::PriceGroupLevel> m_levels;
};

// The price columns and fixed slots of the current row of `items` (a Zasoby query).
pricing::PriceListItem PriceListItemOf(const db::Query& items);

// The price of level `code` for the current row of `items`, whose price group is `groupId`; nullopt when
// the code is empty or not in the group.
std::optional<pricing::LevelPrices> LevelPrice(const PriceGroupLevels& levels, qint64 groupId,
                                               const QString& code, const db::Query& items);

// Before repricing: every level row of an existing group must name an existing level, and a row that
// takes its values over must hold the level's values. Done when consistent; Refused after the report of
// the first finding in the information window.
Outcome CheckPriceGroups(Session& session);

// ----- Windows as the logic sees them -----

// The level card "Cenová hladina". In group mode (a group's level row) the code and the name are
// read-only and `prevzato` ("převzít nastavení z původní cenové hladiny") disables the values.
struct LevelCardCopy {
    QString zkratka;
    QString popis;
    double hodnota = 0;
    int typHodnoty = 0;
    int vychCena = 0;
    int zaok = 0;
    bool sdph = false;
    bool fixni = false; // "fixní cenová hladina": Prepocitat false
    bool prevzato = false;
    // What OK asks before the card may close (false after its message).
    std::function<bool(const LevelCardCopy&)> check;
    // Group mode: puts the level's own values into the copy, for the card to show when "převzít" is ticked.
    std::function<void(LevelCardCopy&)> takeOver;
};
enum class LevelCardMode { Level, GroupRow };
class LevelCardView {
public:
    virtual ~LevelCardView() = default;
    virtual bool exec(LevelCardCopy& copy, bool readOnly, LevelCardMode mode) = 0;
};

class PriceLevelList;
class PriceGroupList;
class PriceGroupCard;
class PriceColumnChoice;

class PriceLevelListView {
public:
    virtual ~PriceLevelListView() = default;
    // True when a level was chosen (OK, Enter or double click in choose mode).
    virtual bool exec(PriceLevelList& list) = 0;
};
class PriceGroupListView {
public:
    virtual ~PriceGroupListView() = default;
    virtual bool exec(PriceGroupList& list) = 0;
};
// "Karta cenové skupiny": OK calls card.accept() and closes only when it says so.
class PriceGroupCardView {
public:
    virtual ~PriceGroupCardView() = default;
    virtual bool exec(PriceGroupCard& card) = 0;
};
// "Výběr ceny": OK calls choice.accept() and closes only when it says so.
class PriceColumnView {
public:
    virtual ~PriceColumnView() = default;
    virtual bool exec(PriceColumnChoice& choice) = 0;
};

// Every window of levels and groups; a null pointer is a window not available.
struct PriceLevelViews {
    PriceLevelListView* levelList = nullptr;
    LevelCardView* levelCard = nullptr;
    PriceGroupListView* groupList = nullptr;
    PriceGroupCardView* groupCard = nullptr;
    PriceColumnView* priceColumn = nullptr;
};

// ----- Levels -----

QString priceLevelsSql(); // the levels in code order

// The level card on the current row of `levels` (edit) or for a new level. A changed code is carried
// into the group rows, the items' fixed slots and, when the user agrees, the customers' level codes; a
// changed value into the group rows that take it over. Saved, Cancelled (also after a read-only card),
// or Refused (also when it failed).
Outcome OpenLevelCard(Session& session, LevelCardView& card, db::Query& levels, bool isNew);

// Deletes the current level of `levels` with its group rows; the items' fixed slots and the customers'
// codes keep the old code. True when deleted.
bool DeletePriceLevel(Session& session, db::Query& levels);

// Pick shows OK and chooses a level on Enter; Browse edits it (with manage).
enum class PriceLevelListMode { Browse, Pick };

// The logic of "Cenové hladiny".
class PriceLevelList {
public:
    PriceLevelList(Session& session, const PriceLevelViews& views, PriceLevelListMode mode, bool manage);

    db::Query& levels() { return m_levels; }
    PriceLevelListMode mode() const { return m_mode; }
    bool manage() const { return m_manage; }

    struct Buttons {
        bool manageVisible = false; // "Přidat", "Opravit", "Vyjmout", "Obnovit" and the help panel
        bool okVisible = false;
        bool okEnabled = false;
        bool editEnabled = false;
        bool deleteEnabled = false;
    };
    Buttons buttons() const;
    // Enter or a double click: true when the window should close with OK (pick mode); otherwise it
    // opened the card.
    bool activate();
    void add();
    void edit();
    void remove();
    void refresh();

private:
    Session& m_session;
    PriceLevelViews m_views;
    PriceLevelListMode m_mode;
    bool m_manage;
    db::Query m_levels;
};

// "Cenové hladiny" positioned on `code`. Chosen when a level was chosen (pick mode; *chosen receives
// it), Closed, Refused.
Outcome ShowPriceLevels(Session& session, const PriceLevelViews& views, PriceLevelListMode mode,
                        const QString& code, bool manage, PriceLevel* chosen = nullptr);

// ----- Groups -----

QString priceGroupsSql(); // the groups in code order

// The group card "Karta cenové skupiny": header fields and the level rows, with the row commands.
class PriceGroupCard {
public:
    struct Header {
        QString zkratka;
        QString popis;
        bool vlastni = true;
        bool sdph = false;
        int zaok = 0;
        bool prepocitat = false;
        int typHodnoty = pricing::item_pricing::FixedMargin;
        double marze = 0;
        double rabat = 0;
    };

    PriceGroupCard(Session& session, const PriceLevelViews& views, bool isNew, bool readOnly, qint64 id);

    Header header;
    QString originalCode;            // the stored code of an edited group
    std::vector<GroupLevelRow> rows; // mtCenHladAdd
    int currentRow = -1;

    bool isNew() const { return m_isNew; }
    bool readOnly() const { return m_readOnly; }

    // "Přidat cenovou hladinu": chooses a level in the level list and appends it, taking its values over.
    void addRow();
    // "Upravit": the row's own values or the level's, in the level card's group mode.
    void editRow();
    // "Upravit hodnoty původní cenové hladiny": the level's own card, then the row follows its level.
    void editLevelOfRow();
    // "Vyjmout": removes the current row from the list.
    void removeRow();

    // OK: the checks of the card; true when it may close (the save follows).
    bool accept();

private:
    Session& m_session;
    PriceLevelViews m_views;
    bool m_isNew;
    bool m_readOnly;
    qint64 m_id;
};

// The group card for a new group or the current row of `groups`. Saved, Cancelled (also after a
// read-only card), or Refused (also when it failed).
Outcome EditPriceGroupCard(Session& session, const PriceLevelViews& views, db::Query& groups, bool isNew);

// Deletes the current group of `groups` with its level rows; items keep its code. True when deleted.
bool DeletePriceGroup(Session& session, db::Query& groups);

// Pick shows OK and chooses a group on Enter; Browse edits it.
enum class PriceGroupListMode { Browse, Pick };

// The logic of "Cenové skupiny".
class PriceGroupList {
public:
    PriceGroupList(Session& session, const PriceLevelViews& views, PriceGroupListMode mode);

    db::Query& groups() { return m_groups; }
    PriceGroupListMode mode() const { return m_mode; }

    struct Buttons {
        bool okVisible = false;
        bool okEnabled = false;
        bool editEnabled = false;
        bool deleteEnabled = false;
    };
    Buttons buttons() const;
    bool activate(); // as PriceLevelList::activate
    void add();
    void edit();
    void remove();
    void refresh();

private:
    Session& m_session;
    PriceLevelViews m_views;
    PriceGroupListMode m_mode;
    db::Query m_groups;
};

// "Cenové skupiny" positioned on group `id`. Chosen when a group was chosen (*chosenId receives it),
// Closed, Refused.
Outcome ShowPriceGroups(Session& session, const PriceLevelViews& views, PriceGroupListMode mode, qint64 id,
                        qint64* chosenId = nullptr);

// ----- The price column dialog -----

// "Výběr ceny": which price a printed column shows.
class PriceColumnChoice {
public:
    enum Choice { NotPrinted = 0, BasicPrice = 1, Level = 2 };
    PriceColumnChoice(Session& session, const PriceLevelViews& views, QString caption);

    const QString& caption() const { return m_caption; }
    Choice choice = BasicPrice;
    qint64 levelId = 0;
    QString levelCode;

    void chooseLevel(); // "..."
    void showGroups();  // the "cenové skupině" link
    bool accept();      // OK: false after "Vyberte cenovou hladinu."

private:
    Session& m_session;
    PriceLevelViews m_views;
    QString m_caption;
};

// What a printed column was given: "netisknout", the basic sale price, or a level.
struct ChosenPriceColumn {
    PriceColumnChoice::Choice choice = PriceColumnChoice::BasicPrice;
    qint64 levelId = 0; // the chosen level's ID (Level only)
};
// Nothing when cancelled; for a level *code receives its code.
std::optional<ChosenPriceColumn> ChoosePriceColumn(Session& session, const PriceLevelViews& views,
                                                   const QString& caption, QString* code = nullptr);

// ----- Texts -----
QString duplicateCodeText(const QString& code); // "Zkratka "X" již v seznamu existuje, zadejte jinou."
QString tooManyFixedLevelsText();               // "Skupina může obsahovat maximálně 3 fixní hladiny."
QString levelsChangedMeanwhileText();           // the warning of a group card whose rows were corrected
QString priceLevelsHelpText();
QString priceGroupsHelpText();
QString levelCardHelpText();

} // namespace orv::pricelist

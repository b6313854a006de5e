#pragma once

// Repricing ("Přecenění nákupních a prodejních cen") and bulk setting of text fields ("Hromadné nastavení
// údajů na položkách") over a scope of price list items: the chosen sheet, group or VAT rate, the groups
// marked in the price list window, or its marked items.
//
// A pass is one write transaction. Repricing's first phase writes the chosen values with the pass mark in
// Znacka and Chyba = true; its second phase re-saves every item so marked through the item card's silent
// save, which clears Chyba. Both phases commit together, so a crash or a failed write leaves every item
// at its old prices, and "Přerušit" keeps exactly the items repriced up to that moment, each of them
// through both phases. An item whose card is open on another workstation is left alone and reported.
// No question waits for the user while the transaction is open.

#include "core/Session.h"
#include "pricelist/Identifiers.h"
#include "pricelist/PriceLevels.h"
#include "pricelist/Views.h"
#include "pricing/BulkCalc.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace orv::pricelist {

// ----- Scope -----

// Which items a pass works on.
enum class BulkScope {
    Chosen = 0,       // chosen in the wizard: everything, or a sheet, a group, a VAT rate
    MarkedGroups = 1, // the groups marked in the price list window
    MarkedItems = 2,  // the items marked there
};

// The filter page (scope Chosen).
struct ScopeFilter {
    bool allItems = true; // "provést změny na všech položkách v ceníku (ve všech listech a skupinách)"
    bool bySheet = false; // "pouze list"
    qint64 sheetId = 0;
    QString sheetName;
    bool byGroup = false; // "pouze skupina"
    qint64 groupId = 0;
    QString groupName;
    bool byVat = false; // "pouze položky se sazbou DPH" (repricing only)
    double vatRate = 0;
};

struct PassScope {
    BulkScope kind = BulkScope::Chosen;
    ScopeFilter filter;
    // MarkedGroups: the group IDs; MarkedItems: the item IDs in the order they were marked.
    std::vector<qint64> ids;
    // MarkedGroups: the window's item filter, which narrows each group's items as in the window.
    QString itemFilterText;
};

// The condition of scope Chosen in the engine's dialect: group first, then sheet, then the VAT rate
// (bound as :SazbaDPH); empty for all items. Bulk setting uses only the group when both are ticked.
QString repricingScopeWhere(const ScopeFilter& filter);
QString bulkSetScopeWhere(const ScopeFilter& filter);

// ----- What a pass sets -----

struct RepricingSettings {
    bool setVat = false; // "sazbu DPH"
    double vatRate = 0;
    bool setPurchase = false; // "nákupní cenu bez DPH"
    pricing::RepriceHow purchaseHow = pricing::RepriceHow::Set;
    double purchaseAmount = 0;
    bool setMargin = false; // "pevnou marži *)"; Set or Add
    pricing::RepriceHow marginHow = pricing::RepriceHow::Set;
    double marginAmount = 0;
    bool setRabat = false; // "pevný rabat *)"; Set or Add
    pricing::RepriceHow rabatHow = pricing::RepriceHow::Set;
    double rabatAmount = 0;
    bool setBasicPrice = false; // "zákl. prodejní cenu"
    pricing::RepriceHow basicPriceHow = pricing::RepriceHow::Set;
    double basicPriceAmount = 0;
    bool setPriceGroup = false; // "Cenovou skupinu"; an empty code removes the group
    QString priceGroup;
    bool setRounding = false; // "Zaokrouhlení při výpočtu *)"
    int zaok = 0;
    bool setPriceType = false; // "Typ ceny *)"
    bool withVat = false;
    bool setRecompute = false; // "Aut. přepočítat *)"
    bool recompute = false;
    int typHodnoty = 0;

    bool anyTicked() const {
        return setVat || setPurchase || setMargin || setRabat || setBasicPrice || setPriceGroup ||
               setRounding || setPriceType || setRecompute;
    }
};

// The first phase's statement for the ticked settings, in the fixed column order.
QString repricingPhaseOneSql(const RepricingSettings& settings);

enum class IdentifierAction { Set = 0, Add = 1, Remove = 2 }; // "Nastavit jednotně", "Přidat", "Odebrat"

struct BulkSetFields {
    bool setPopis = false;
    QString popis; // 50
    bool setKatalog = false;
    QString katalog; // 20
    bool setBarCode = false;
    QString barCode; // 20
    bool setPlu = false;
    QString plu; // 6
    bool setZkratka = false;
    QString zkratka; // 20
    bool setTextMJ = false;
    QString textMJ; // 10
    bool setPoznamka = false;
    QString poznamka;
    bool setIdentif = false;
    IdentifierAction identifAction = IdentifierAction::Set;
    QString identif; // 255
    bool setDostupnost = false;
    int dostupnost = 0; // index into availabilityCaptions()

    bool anyTicked() const {
        return setPopis || setKatalog || setBarCode || setPlu || setZkratka || setTextMJ || setPoznamka ||
               setIdentif || setDostupnost;
    }
};

QString bulkSetSql(const BulkSetFields& fields);

// ----- Running a pass -----

// What a pass shows while it works. The pass calls checkpoint() after every fifth item; the window then
// paints and takes its events, so a click on "Přerušit" (abort_request::set) reaches the pass there.
class BulkProgress {
public:
    virtual ~BulkProgress() = default;
    virtual void phase(const QString& text) = 0;
    virtual void groupLabel(const QString& text) = 0; // "[skupina Název]" or empty
    virtual void setMaximum(int maximum) = 0;
    virtual void setValue(int value) = 0;
    // Whether "Přerušit" is offered: not while the second phase finishes the items of the first.
    virtual void setAbortable(bool abortable) = 0;
    virtual void checkpoint() = 0;
};

// A progress that shows nothing (orvelanctl, tests).
class SilentProgress : public BulkProgress {
public:
    void phase(const QString&) override {}
    void groupLabel(const QString&) override {}
    void setMaximum(int) override {}
    void setValue(int) override {}
    void setAbortable(bool) override {}
    void checkpoint() override {}
};

struct PassResult {
    enum class Outcome {
        Finished,   // every item of the scope done (locked ones left alone)
        Aborted,    // "Přerušit": the items done so far are kept, fully
        NotStarted, // inconsistent price groups, refused: nothing changed
        Failed,     // a write or read failed: rolled back, nothing changed
    };
    Outcome outcome = Outcome::NotStarted;
    int inScope = 0;     // items the scope selected
    int done = 0;        // items changed and committed
    QStringList skipped; // report lines of items left alone
};

// Repricing of the scope: with settings.anyTicked() (the box "hromadně nastavit také vybrané cenové
// hodnoty") both phases, otherwise the silent re-save of each item. Messages at the end, after the
// transaction: the report of items left alone, then "Přecenění položek bylo dokončeno." unless aborted.
PassResult PerformRepricing(Session& session, const PassScope& scope, const RepricingSettings& settings,
                            bool withSettings, BulkProgress& progress);

// Bulk setting of text fields over the scope.
PassResult PerformBulkSet(Session& session, const PassScope& scope, const BulkSetFields& fields,
                          BulkProgress& progress);

// ----- The wizards -----

class RepricingWizard;
class BulkSetWizard;

// "Hromadné operace - přecenění" and "Hromadné operace - nastavení textových údajů": modal, over the
// wizard's logic; true when the pass ran to its end or was aborted (OK), false for Storno.
class RepricingWizardView {
public:
    virtual ~RepricingWizardView() = default;
    virtual bool exec(RepricingWizard& wizard) = 0;
};
class BulkSetWizardView {
public:
    virtual ~BulkSetWizardView() = default;
    virtual bool exec(BulkSetWizard& wizard) = 0;
};

// What the wizards open: the sheet list and group picker, the price group list, the identifier editor.
struct BulkWizardServices {
    PriceListViews priceList;
    PriceLevelViews levels;
    IdentifierViews identifiers;
    RepricingWizardView* repricing = nullptr;
    BulkSetWizardView* bulkSet = nullptr;
};

// The page logic both wizards share: welcome 0, settings 1, filter 2, before start 3, working 4.
class BulkWizardBase {
public:
    BulkWizardBase(Session& session, const BulkWizardServices& services, BulkScope scope);
    virtual ~BulkWizardBase() = default;

    Session& session() { return m_session; }
    BulkScope scope() const { return m_scope; }
    int page() const { return m_page; }
    bool running() const { return m_page == 4; }
    // The welcome page's texts.
    QString othersWarning() const; // empty unless another workstation has the company open
    QString scopeTip() const;      // empty for scope Chosen
    static QString backupWarning();
    void setOthersConnected(bool others) { m_others = others; }

    // The filter page.
    ScopeFilter filter;
    void setAllItems(bool on); // ticking it unticks the three filters
    void chooseSheet();        // "..." of "pouze list": clears the group
    void chooseGroup();        // "..." of "pouze skupina": "Nejprve vyberte list." without a sheet

    bool backVisible() const { return m_page != 0 && m_page != 4; }
    enum class Step { Stay, Moved, Finished };
    Step back();

    PassResult result;

protected:
    bool checkFilter(bool withVat);
    Session& m_session;
    BulkWizardServices m_services;
    BulkScope m_scope;
    int m_page = 0;
    bool m_others = false;
};

class RepricingWizard : public BulkWizardBase {
public:
    RepricingWizard(Session& session, const BulkWizardServices& services, PassScope scope);

    bool settingsOn = false; // "hromadně nastavit také vybrané cenové hodnoty"
    RepricingSettings settings;

    // "Navýšit o" and "Vynásobit koef." of the basic price untick and disable these two.
    bool priceTypeEnabled() const;
    bool priceGroupEnabled() const;
    void setBasicPriceHow(pricing::RepriceHow how);
    void choosePriceGroup(); // "..."
    void clearPriceGroup();  // "x"

    Step next(BulkProgress& progress);
    Step back();

private:
    PassScope m_pass;
};

class BulkSetWizard : public BulkWizardBase {
public:
    BulkSetWizard(Session& session, const BulkWizardServices& services, PassScope scope);

    BulkSetFields fields;
    void editIdentifiers(); // "..." of "Identifikátory"

    Step next(BulkProgress& progress);
    Step back();

private:
    PassScope m_pass;
};

// Rights, the test for other workstations, the wizard. Done when a pass ran (finished or aborted), Refused
// without the right, Cancelled when the wizard was left or nothing changed (a failed pass is rolled back).
// Scopes MarkedGroups and MarkedItems carry the window's marks in `scope`.
Outcome StartRepricing(Session& session, const BulkWizardServices& services, PassScope scope);
Outcome StartBulkSet(Session& session, const BulkWizardServices& services, PassScope scope);

// ----- Texts -----
QString repricingHeading();
QString bulkSetHeading();
QString repricingFinishedText();   // "Přecenění položek bylo dokončeno."
QString bulkSetFinishedText();     // "Nastavení údajů na položkách bylo dokončeno."
QString priceGroupsOverrideText(); // "Pozor: hodnoty nastavené v cenové skupině mají přednost! ..."
QString filterIncompleteText();    // "Nastavte správně filtr nebo jej vypněte (...)."
QString chooseSheetText();         // "Vyberte list nebo filtr vypněte."
QString chooseGroupText();         // "Vyberte skupinu nebo filtr vypněte."
QString identifiersMissingText();  // "Vyberte alespoň jeden identifikátor, ..."
QString identifiersTooLongLine(const QString& popis);

} // namespace orv::pricelist

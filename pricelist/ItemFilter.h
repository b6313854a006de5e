#pragma once

// The item filter of the price list window: the dialog's entries, its checks, and the filter text
// they make. The text is in the record-set filter syntax (core/db/Filter.h), so it is set on the
// items query and validated there into a condition with bound values; the price list print and
// export sets the same text on its own item queries, or takes the condition from ItemFilterCondition.

#include "core/Session.h"
#include "core/db/Filter.h"
#include "core/db/Query.h"
#include "pricelist/Identifiers.h"
#include "pricelist/ItemCard.h"

#include <QString>

#include <functional>
#include <optional>

namespace orv::pricelist {

// What the dialog "Filtr" holds. The defaults are those of a window just opened.
struct ItemFilterEntries {
    bool byPopis = false;
    bool popisPart = false; // "jen část"
    QString popis;          // up to 50
    bool byKatalog = false;
    bool katalogPart = false;
    QString katalog; // up to 20
    bool byIdentif = false;
    QString identif; // an identifier string, up to 255
    bool byGroup = false;
    QString groupCode; // CenSkupina; empty selects items without a price group
    qint64 groupId = 0;
    bool byDostupnost = false;
    int dostupnost = 0; // index into availabilityCaptions(); 0 "<neuvedeno>" is the empty value
    bool active = true; // "filtr aktivní"
};

// The filter text of the entries: the ticked clauses joined by " AND ", with the identifiers last
// turning the text into one term per code joined by " OR ". Empty when nothing is ticked.
QString ItemFilterText(const ItemFilterEntries& entries);

// The condition of a filter text over Zasoby, every value bound; nullopt (and *error) when the text
// is refused. For queries that take the filter as SQL rather than as a record-set filter.
std::optional<db::FilterCondition> ItemFilterCondition(db::Connection& agenda, const QString& text,
                                                       QString* error = nullptr);

QString partWithEmptyTextText(); // "Pokud je zaškrtnutá volba "jen část", ..."
QString invalidFilterText();     // "Některá položka filtru je vyplněná chybně, nelze aplikovat filtr."

// The logic of "Filtr" while it is shown: the enabling rule, the "..." and "x" buttons, OK's check.
class ItemFilterDialog {
public:
    ItemFilterDialog(Session& session, const IdentifierViews& identifierViews);

    ItemFilterEntries entries;

    // "..." of the price group: the group list in choose mode on the remembered group; returns the
    // chosen ID, nullopt when nothing was chosen. Set by the window that owns the dialog.
    std::function<std::optional<qint64>(qint64 currentId)> choosePriceGroup;

    // Which controls are enabled: each value control with its "jen část", "..." and "x" only while
    // its box is ticked.
    struct Enabled {
        bool popis = false;
        bool katalog = false;
        bool identif = false;
        bool group = false;
        bool dostupnost = false;
    };
    Enabled enabled() const;

    void editIdentifiers(); // "..." of "s identifikátory"
    void chooseGroup();     // "..." of "s cen. skupinou"
    void clearGroup();      // "x": no price group
    // OK: false after the warning (the dialog stays open).
    bool accept();

private:
    Session& m_session;
    IdentifierViews m_identifierViews;
};

// "Filtr": OK calls dialog.accept() and closes only when it says so.
class ItemFilterView {
public:
    virtual ~ItemFilterView() = default;
    virtual bool exec(ItemFilterDialog& dialog) = 0;
};

// Shows the dialog with "filtr aktivní" ticked; on OK clears the marks (clearMarks), then sets or
// clears the filter of items. A text the record set refuses is told and leaves items unfiltered.
// True when OK was pressed.
bool ApplyItemFilter(Session& session, ItemFilterDialog& dialog, ItemFilterView& view, db::Query& items,
                     const std::function<void()>& clearMarks);

} // namespace orv::pricelist

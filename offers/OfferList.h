#pragma once

#include "core/GridColumns.h"
#include "core/ListBrowser.h"
#include "core/Outcome.h"
#include "core/Session.h"
#include "core/db/Query.h"
#include "offers/Views.h"

#include <QDate>
#include <QList>
#include <QSet>

#include <array>
#include <optional>

namespace orv {
class UserSettings;
struct TUser;
} // namespace orv

namespace orv::offers {

// The offer list's shared state for the session: the query the list window
// shows (its statement and filter are the list's business) and the marked
// offers.  The offer commands re-query it, locate in it and clear its marks;
// kept as session.subsystemState<OfferListState>().
struct OfferListState {
    explicit OfferListState(Session& session);

    Session& session;
    db::Query query;
    // Marked offer IDs in the order they were marked.
    ListMarks marks;
    // The card's "součet ozn." switch as the last card left it.
    bool sumMarked = false;
    // Called after the list was re-queried or moved, so the window redraws.
    std::function<void()> changed = [] {};
    // Refreshes the price list window if it is open (after a save).
    std::function<void()> refreshPriceList = [] {};

    // Another company is about to be opened: its offers are not these.
    void companyClosing();

    // Opens the query on first use (the company must be open).
    db::Query& list();
    // The current offer's ID, or 0 when the list is empty.
    qint64 currentId();
};

// The session's offer list state.
OfferListState& OfferList(Session& session);

// The statement of the list until the list window sets its own.
QString DefaultOfferListSql();

// --- what the user may see ----------------------------------------------------

// The creators named by a prefilter such as "3;7" (blanks around a number
// and empty parts are allowed); nullopt when a part is not a whole number.
std::optional<QList<qint64>> ParsePrefilter(const QString& prefilter);

// The list's statement for the user: every offer with "zobrazovat všechny
// nabídky", otherwise the offers whose VytvorID the prefilter names, bound
// as integers.  A prefilter that names nobody or is not a list of numbers
// shows no offer.
struct OfferListStatement {
    QString sql;
    db::Params params;
};
OfferListStatement OfferListQuery(const TUser& user);

// --- the filter dialog "Filtr" ------------------------------------------------

// The conditions of the filter dialog, each switched on by its own box.
struct OfferFilter {
    bool active = true; // "filtr aktivní"
    bool byState = false;
    int state = 0;
    bool unsettled = false; // "nevyřízené"
    bool byAddress = false;
    qint64 addressId = 0; // 0 until an address was chosen
    QString addressName;
    bool byName = false;
    QString name;
    bool byIssued = false;
    QDate issuedFrom, issuedTo;
    bool byValidity = false;
    QDate validFrom, validTo;
    bool bySettled = false;
    QDate settledFrom, settledTo;
    bool byDescription = false;
    QString description;
    bool byAmount = false;
    bool amountWithVat = true; // "s DPH" (Celkem), else "bez DPH" (CelkemBDPH)
    double amountFrom = 0;
    double amountTo = 0;
    bool byCreator = false;
    QString creator;
};

// The text field a refusal points at.
enum class OfferFilterField { Name, Description, Creator };
struct OfferFilterRefusal {
    OfferFilterField field;
    QString message;
};
// With the filter active, a ticked text condition must have its text.
std::optional<OfferFilterRefusal> CheckOfferFilter(const OfferFilter& filter);

// The record-set filter of the ticked conditions joined with AND (empty when
// none is ticked).  Text conditions match the typed text anywhere in the
// field, every character literally; date ranges hold both whole days, amount
// ranges both ends.
QString OfferFilterText(const OfferFilter& filter);

// --- how a row looks ------------------------------------------------------------

struct OfferRowLook {
    int state = 1;
    bool expired = false; // bold: an open offer past its validity date
    bool struck = false;  // cancelled
};
OfferRowLook OfferRowStyle(int state, const db::Field& validity, const QDate& today);

// The text of a list cell as the grid shows it: money "# ### ##0.00",
// dates d.M.yyyy, the lock as "×", Zisk blank while profit is hidden.
QString OfferCellText(const db::Query& query, int row, int column, bool profitVisible);

// --- sums "Součet cen" ----------------------------------------------------------

struct OfferSumLine {
    int count = 0;
    double withoutVat = 0; // CelkemBDPH
    double withVat = 0;    // Celkem
    double profit = 0;     // Zisk
};
struct OfferSums {
    OfferSumLine total;
    std::array<OfferSumLine, 7> perState{};
    bool profitVisible = true;
};
// Over the rows of the query whose ID is in `only`, or all rows when it is
// empty.  Amounts are added in ten-thousandths, so no cent is lost however
// many offers there are.
OfferSums SumOffers(const db::Query& query, const QSet<qint64>& only);

// --- the list window -------------------------------------------------------------

class OfferListBrowser;

// The list window "Seznam nabídek" as the logic sees it.
class OfferListWindow {
public:
    virtual ~OfferListWindow() = default;
    // Modal until the list is closed.
    virtual void exec(OfferListBrowser& browser) = 0;
    virtual void rowsChanged() {} // read again, sorted, filtered or moved
    virtual void marksChanged() {}
    virtual void buttonsChanged() {}
};

// The filter dialog; on OK it runs `check` and stays open when it refuses.
// True on OK (the filter then holds the dialog's state), false on Storno.
class OfferFilterView {
public:
    virtual ~OfferFilterView() = default;
    virtual bool exec(OfferFilter& filter, const std::function<bool(const OfferFilter&)>& check) = 0;
};

// The sums dialog "Součet cen".
class OfferSumsView {
public:
    virtual ~OfferSumsView() = default;
    virtual void exec(const OfferSums& sums) = 0;
};

// Every window the list may open.  offer.card null: the offer card is not
// available, and the commands that open it are hidden.
struct OfferListViews {
    OfferListWindow* list = nullptr;
    OfferFilterView* filter = nullptr;
    OfferSumsView* sums = nullptr;
    OfferViews offer;
};

struct OfferListButtons {
    bool cardCommands = false; // "Přidat", "Opravit", "Kopírovat" shown
    bool editEnabled = false;  // "Opravit", "Kopírovat"
    bool deleteEnabled = false;
    bool otherEnabled = false; // "Ostatní"
    bool filterActive = false; // "Filtr !" in bold
};

// The offer list of the open company: opening by rights and prefilter, the
// remembered sort and offer, sorting, type-to-find, the marks, the filter,
// the sums and every command.  One per session (OfferBrowser).
class OfferListBrowser {
public:
    explicit OfferListBrowser(Session& session);

    void setViews(const OfferListViews& views);
    const OfferListViews& views() const { return m_views; }
    // Binds the sort field, the current offer and the legend to the user settings.
    void attachSettings(UserSettings& settings);

    // "Nabídky" of the main window: Closed after the list was shown and
    // closed, Refused.
    Outcome OpenOfferList();

    db::Query& offers() { return m_state.query; }
    qint64 currentId() const;
    const QString& sortField() const { return m_list.sortField(); }
    qint64 rememberedId() const { return m_list.rememberedId(); }
    const std::vector<GridColumn>& columns() const { return m_list.columns(); }
    // The list state the window's grid binds to.
    ListBrowser& list() { return m_list; }
    const OfferFilter& filter() const { return m_filter; }
    bool legendShown() const { return m_legend; }
    void setLegendShown(bool shown) { m_legend = shown; }

    void setCurrentRow(int row);
    // Title click: sorts by a sortable column (first in the grid), keeping
    // the filter and the current offer.  False when the column is not
    // sortable for this user (the profit without the purchase-price right).
    bool sort(const QString& field);
    // Type-to-find in the sort column as shown, ignoring case; false when
    // nothing matches.
    bool find(const QString& text);

    void setMarked(qint64 id, bool marked);
    bool isMarked(qint64 id) const;
    void clearMarks();

    OfferListButtons buttons() const;
    bool cardAvailable() const { return m_views.offer.card != nullptr; }

    // Commands of the list.
    void add();
    void edit();
    void copy();
    void remove();
    void refresh();
    void openFilter();
    // Applies a filter as the dialog's OK does; false after the warning.
    bool applyFilter(const OfferFilter& filter);
    void sums();
    void setLock(bool locked);
    // Ctrl+Q: shows or hides the profit.
    void togglePurchasePrices();

private:
    void openQuery();
    void changed();

    Session& m_session;
    OfferListState& m_state;
    OfferListViews m_views;
    ListBrowser m_list;
    bool m_legend = true;
    OfferFilter m_filter;
};

// The session's offer list.
OfferListBrowser& OfferBrowser(Session& session);

} // namespace orv::offers

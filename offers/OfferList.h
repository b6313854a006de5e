#pragma once

#include "core/Session.h"
#include "core/db/Query.h"

#include <QList>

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
    QList<qint64> marks;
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

} // namespace orv::offers

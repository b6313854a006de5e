#pragma once

// The offer list's commands on whole offers: deleting, the lock flag and
// marking an offer sent.  Each works on the marked offers of the list, or on
// its current offer when none is marked.

#include "core/Session.h"

namespace orv::offers {

enum class DeletionOutcome {
    Deleted,
    Cancelled, // no rights, No to the question, or nothing to delete
    Refused,   // a lock or Zamek stopped it (warning shown); nothing deleted
    Failed,    // the database refused (error shown); nothing deleted
};

// Deletes the marked offers or the current one, each with its items,
// document links and history, all in one transaction.  Every record lock and
// every Zamek is tested first; one refusal deletes none.  The shared document
// folders stay on disk.  After a single deletion the list moves to the
// neighbour (next row, or the previous one at the end).
DeletionOutcome DeleteOffers(Session& session);

// Sets or clears Zamek on the marked offers or the current one; needs a
// level other than read-only/no access and the right to lock.  Errors of
// single offers are passed over.  True when the statements ran.
bool SetOfferLockFlag(Session& session, bool value);

// After printing or e-mailing: an offer in state 0 or 2, not locked, of a
// user who may write offers, may be marked sent (state 1) after a question.
// True when it was.
bool MarkOfferSent(Session& session);

} // namespace orv::offers

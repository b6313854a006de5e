#pragma once

// Opening an offer into a working copy, showing it in the card and writing
// it back.  The save is one transaction: header, items, document rows and
// the history entry land together or not at all.  Document files are copied
// into the offer's shared folder after that transaction has committed (a
// copy may ask whether to overwrite, and a new offer's folder needs its ID);
// the links of the copied files are then rewritten in a second short
// transaction.

#include "core/Locks.h"
#include "core/Session.h"
#include "offers/Offer.h"
#include "offers/Views.h"

namespace orv::offers {

enum class OfferEditMode { New, Existing, Copy };

// "Přidat", "Opravit", "Kopírovat" of the offer list: opens the offer (the
// list's current one for Existing and Copy), shows the card and saves it
// when confirmed.  True when the offer was saved.  A second call while one
// runs does nothing and returns false.
bool EditOffer(Session& session, OfferEditMode mode, OfferViews& views);

// The card's OK checks, in order: a number (unless automatic), the question
// for a new offer whose customer is not linked to the address book, and the
// settlement date (today on Yes for a settled state, cleared for an open
// one).  False after the message or a No: the card stays open.
bool ConfirmOfferCard(OfferWorkingCopy& copy, bool isNew, MessagePort& port);

// Leaving the card without OK: with the user's setting on and the copy
// modified, asks "Opustit doklad bez uložení ?"; false keeps the card open.
bool MayLeaveOfferCard(const OfferWorkingCopy& copy, bool askSetting, MessagePort& port);

// The header's VAT rates and rounding flag of a new offer, from the program
// settings of the session.
pricing::OfferRates CurrentOfferRates(const Session& session);

// The outcome of a save.
struct SaveResult {
    bool saved = false; // the header, items, documents and history landed
    qint64 id = 0;      // the offer's ID when saved
};

// The second half of EditOffer without the list: takes the number when it is
// still automatic, writes everything in one transaction, then copies the
// marked document files and rewrites their links.  isNew: insert (New and
// Copy) rather than update copy.id.  Messages through the port, each after
// the transaction has ended.  A read-only copy is refused with the read-only
// message and nothing is written.
SaveResult SaveOffer(Session& session, OfferWorkingCopy& copy, bool isNew);

// Loads an offer (header, items ordered by Poradi, documents ordered by
// Popis) into a working copy as Existing (asCopy false) or as the start of a
// copy (asCopy true: no ids, no number, links resolved and shared ones
// marked for copying).  False when the offer does not exist.  Raises
// db::DbError when it cannot be read.
bool LoadOffer(Session& session, qint64 id, bool asCopy, OfferWorkingCopy& copy);

// A working copy reset as the card starts: program rates, heading "Nabídka",
// "z adresy" ticked, nothing else.
OfferWorkingCopy EmptyOffer(const Session& session);

} // namespace orv::offers

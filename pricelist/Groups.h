#pragma once

#include "core/Session.h"
#include "pricelist/Views.h"

namespace orv::pricelist {

QString basicGroupName(); // "# Nezařazeno #"

// What came of deleting a sheet or a group with its rows.
enum class DeletionResult {
    Deleted,
    Locked, // a row is held by another workstation: nothing deleted
    Failed, // refused, or a write failed: nothing deleted, message shown
};

// Creates the sheet's basic group "# Nezařazeno #".  Done, or Refused after
// the message.
Outcome CreateBasicGroup(Session& session, qint64 sheetId);

// What a save or a move into a group or sheet asks inside its transaction,
// since another workstation may have moved or deleted it meanwhile: the
// sheet the group lies on now (0 when the group is gone), and whether the
// sheet still exists.
qint64 SheetOfGroup(Session& session, qint64 groupId);
bool SheetExists(Session& session, qint64 sheetId);

// ID of the sheet's basic group, 0 when it has none.
qint64 BasicGroupOf(Session& session, qint64 sheetId);

struct GroupCardRequest {
    bool isNew = false;
    bool isCopy = false;
    bool fromPicker = false; // opened from the group picker on its own list
    qint64 sheetId = 0;      // the sheet the group is saved into
    bool groupsPanelShown = true;
};

// The group card for a new group, a copy of the current group of `groups`
// (name and code only, never items; the copy is an ordinary group) or an
// edit of it.  The basic group refuses edit.  Saved, Cancelled (also after
// a read-only card), or Refused (also when it failed).
Outcome OpenGroupCard(Session& session, GroupCardView& card, db::Query& groups,
                      const GroupCardRequest& request);

// Deletes the group and its items in one transaction, after testing every
// item's lock: Locked when an item is held elsewhere (the caller shows
// groupLockedText), Failed when an item's lock cannot be verified (that
// warning shown after hiding the busy window) or after a write's message;
// nothing is deleted then.
DeletionResult DeleteGroupRows(Session& session, qint64 groupId);

QString groupLockedText(); // the message of a group deletion stopped by a lock

// The logic of the group picker "Výběr skladové skupiny" over its own list
// of the sheet's groups.
class GroupPicker {
public:
    // orderField: the price list window's group sort field, so the picker
    // lists the groups as the window does (Czech order); empty sorts by name.
    GroupPicker(Session& session, GroupCardView* card, qint64 sheetId, const QString& orderField = {});

    db::Query& groups() { return m_groups; }
    qint64 sheetId() const { return m_sheetId; }
    bool okEnabled() const { return !m_groups.isEmpty(); }
    void add();
    void edit();
    qint64 currentId() const;

private:
    Session& m_session;
    GroupCardView* m_card;
    qint64 m_sheetId;
    db::Query m_groups;
};

// Chosen when a group was chosen (*chosenId receives it), Closed, Refused.
Outcome ChooseGroup(Session& session, const PriceListViews& views, qint64 sheetId, qint64* chosenId,
                    QString* chosenName = nullptr, const QString& orderField = {});

} // namespace orv::pricelist

#pragma once

#include "core/ListBrowser.h"
#include "core/Session.h"
#include "core/db/Query.h"
#include "pricelist/Views.h"

#include <QString>

#include <vector>

namespace orv::pricelist {

using orv::NeighbourId; // core/ListBrowser.h

// Deletes the given items in one transaction, after testing every item's
// record lock: when another workstation holds one, a lock cannot be
// verified, or a write fails, nothing is deleted.  Done, or Refused after the message (the busy
// window, when given, is hidden first).
Outcome DeleteItemRows(Session& session, const std::vector<qint64>& ids, BusyScope* busy = nullptr);

QString itemWithErrorText(); // "Položku nelze použít - ..."

// What a move of marked rows does.
enum class MoveKind {
    ItemsToGroup = 0, // items to a group of the active sheet
    GroupsToSheet = 1,
    ItemsToSheet = 2, // items to a sheet and one of its groups
};

// What came of a move of marked rows.
enum class MoveResult {
    NotMoved,    // cancelled, or failed before any row moved
    Moved,       // every row moved, or the rows up to "Přerušit"
    PartlyMoved, // a write failed after some batches had landed
};

// The logic of the dialog "Hromadné operace".  The marked rows move in
// batches, each one transaction committed before the window looks at its
// events: a failed write leaves its batch where it was, earlier batches
// stay moved, as do the rows moved before "Přerušit".
class MoveMarkedDialog {
public:
    MoveMarkedDialog(Session& session, const PriceListViews& views, MoveKind kind, qint64 activeSheetId,
                     std::vector<qint64> ids);

    MoveKind kind() const { return m_kind; }
    QString text() const;
    bool sheetFieldVisible() const { return m_kind != MoveKind::ItemsToGroup; }
    bool groupFieldVisible() const { return m_kind != MoveKind::GroupsToSheet; }
    const QString& sheetName() const { return m_sheetName; }
    const QString& groupName() const { return m_groupName; }
    qint64 sheetId() const { return m_sheetId; }
    qint64 groupId() const { return m_groupId; }
    int rowCount() const { return static_cast<int>(m_ids.size()); }
    bool running() const { return m_running; }

    // The "..." buttons of the two fields.
    void chooseSheet();
    void chooseGroup();

    enum class Outcome {
        Stay,        // a choice is missing (message shown); the dialog stays open
        Moved,       // the dialog closes with OK
        PartlyMoved, // a write failed after some rows had moved (messages shown); the dialog closes
        Failed       // a write failed (message shown), nothing moved; the dialog closes
    };
    Outcome accept(MoveProgress& progress);
    // "Přerušit": the move stops after the row in hand.
    void requestAbort() { abort_request::set(); }
    // Rows moved by the last accept().
    int movedCount() const { return m_moved; }
    MoveResult result() const {
        if (m_moved == 0)
            return MoveResult::NotMoved;
        return m_moved == rowCount() || m_completed ? MoveResult::Moved : MoveResult::PartlyMoved;
    }

    // How long a batch may hold the write lock before it commits and the
    // window gets its events (0: at every progress point).
    void setBatchMilliseconds(int ms) { m_batchMilliseconds = ms; }

    QString groupOrder; // the window's group sort field, for the group picker

private:
    bool moveRow(qint64 id, bool* skippedBasic);
    bool moveBatch(bool* skippedBasic);
    bool isCheckpoint(int index) const;

    Session& m_session;
    PriceListViews m_views;
    MoveKind m_kind;
    qint64 m_activeSheetId;
    std::vector<qint64> m_ids;
    qint64 m_sheetId = 0;
    qint64 m_groupId = 0;
    QString m_sheetName;
    QString m_groupName;
    bool m_running = false;
    int m_moved = 0;
    bool m_completed = false; // ended by "Přerušit" or after the last row, not by a failure
    int m_batchMilliseconds = 200;
    qint64 m_targetSheetId = 0; // the sheet the rows go to, as the target stands in the batch
};

// Opens the dialog for the rows.  groupOrder: the window's group sort
// field, which the group picker follows.
MoveResult MoveMarked(Session& session, const PriceListViews& views, MoveKind kind, qint64 activeSheetId,
                      std::vector<qint64> ids, const QString& groupOrder = {});

} // namespace orv::pricelist

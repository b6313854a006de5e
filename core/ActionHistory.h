#pragma once

#include "core/Messages.h"
#include "core/db/Connection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace orv {

// The action history of a company (table Akce): who saved which record
// when, with an optional copy of what was saved.

enum class HistoryObject : int { Offer = 0 };
enum class HistoryAction : int { Created = 0, Changed = 1 };

// A query result kept as a table of its own: the name of the table it came
// from, its columns with their declared types and every row's values.
struct SnapshotTable {
    QString name;
    QStringList columns;
    QStringList types;
    std::vector<std::vector<QVariant>> rows;
};

// The rows of a result under a table name.
SnapshotTable SnapshotOf(const QString& name, const db::ResultSet& rows);

// The stored text of a snapshot (XML, memo columns included) and back.
// ReadSnapshot gives nullopt for an empty or unreadable text.
QString SnapshotText(const SnapshotTable& table);
std::optional<SnapshotTable> ReadSnapshot(const QString& text);

struct HistoryEntry {
    HistoryAction action = HistoryAction::Created;
    HistoryObject object = HistoryObject::Offer;
    qint64 objectId = 0;
    qint64 userId = 0;
    QString userName;
    QString description;
    QDateTime when; // invalid = now
    // Detailed level only; none writes the empty text.
    std::optional<SnapshotTable> header; // ActionData1
    std::optional<SnapshotTable> items;  // ActionData2
};

// Appends one row to Akce.  A write that lands no row shows "Při ukládání
// záznamu do tabulky Akce došlo k chybě: metoda "Execute" selhala." (after
// the caller's transaction ends) and returns false.
bool AddAction(db::Connection& agenda, const HistoryEntry& entry, MessagePort& port);

// Deletes the history of one object (with the record itself).
void DeleteActions(db::Connection& agenda, HistoryObject object, qint64 objectId);

// One row of an object's history as the history window lists it.
struct HistoryListRow {
    qint64 id = 0;
    HistoryAction action = HistoryAction::Created;
    QString userName;
    QDateTime when;
    QString description;
};

// "Přidání" for a created record, "Změna" for a change.
QString HistoryActionText(HistoryAction action);

// A saved state rebuilt from an action's snapshots; either table is
// missing when its snapshot is empty (levels below the detailed one).
struct HistorySnapshot {
    std::optional<SnapshotTable> header; // Nabidky, one row
    std::optional<SnapshotTable> items;  // NabPolozky in Poradi order
};

// Reads the history of one record (THistoryAction of the window).
class THistoryAction {
public:
    explicit THistoryAction(db::Connection& agenda) : m_agenda(agenda) {}

    // The actions of one object, oldest first.
    void OpenList(HistoryObject object, qint64 objectId);
    const std::vector<HistoryListRow>& actions() const { return m_actions; }
    // The saved state of one action.
    HistorySnapshot LoadSnapshot(qint64 actionId);

private:
    db::Connection& m_agenda;
    std::vector<HistoryListRow> m_actions;
};

// The window "Historie akcí" (TfrmHistoryAction): shows the listed actions
// modally, starting on the newest, and loads the snapshot of the selected
// one through the history object.  True when closed with "Zavřít".
class HistoryView {
public:
    virtual ~HistoryView() = default;
    virtual bool showHistory(THistoryAction& history) = 0;
};

// The history of one object: OpenList, then the window.
bool ShowHistory(db::Connection& agenda, HistoryView& view, HistoryObject object, qint64 objectId);

} // namespace orv

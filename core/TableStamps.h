#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>

namespace orv {

struct Session;

// Table change stamps tell a workstation that another one changed the
// address book or the price list.  Each stamped table has a file in the lock
// folder ("01" Adresar, "02" Zasoby, "03" Skupiny, then the company name and
// ".tsf") holding the local time of the last change as an OLE date: exactly
// 8 bytes, an IEEE double in little-endian order.  File errors are never
// shown: a stamp that cannot be read counts as "changed just now".  The one
// exception is a stamp that is no plain file (a link planted in the shared
// folder, a pipe): it is never followed, and said once per file.
class TableStamps {
public:
    // Reads the lock folder and company name from the session at each call,
    // so the stamps follow a change of company.
    explicit TableStamps(const Session& session) : m_session(session) {}

    // The stamp file of a table (any letter case), or empty for a table
    // without a stamp.
    QString stampPath(const QString& table) const;

    // Writes the current time into the table's stamp unless stamps are
    // suspended; the own change becomes the last seen stamp unless the file
    // held a stamp of another workstation not seen yet.  Tables without a
    // stamp are ignored.
    void TouchTableStamp(const QString& table);
    // The stored stamp as an OLE date.  A missing file is created with the
    // current time; an unreadable one (or a table without a stamp) reads as
    // the current time.
    double ReadTableStamp(const QString& table);
    // Deletes the current company's three stamp files.
    void ClearTableStamps();

    // Bulk operations suspend the touching of every statement and touch once
    // before and once after instead.
    void setStampsSuspended(bool suspended) { m_suspended = suspended; }
    bool stampsSuspended() const { return m_suspended; }

    // The stamp this workstation last saw per table; 0 before any.
    double lastSeenStamp(const QString& table) const;
    void setLastSeenStamp(const QString& table, double stamp);
    // A list that loads its rows remembers the table's current stamp.
    void rememberTableStamp(const QString& table);
    // Before a record is opened: true when the table changed since the stamp
    // last seen, which the current stamp then replaces; the caller refreshes
    // its list.
    bool takeTableChange(const QString& table);

    // The stamped table that a written statement names, or empty (also while
    // stamps are suspended).
    QString stampedTableOf(const QString& sql) const;

    // The table an INSERT INTO, UPDATE or DELETE FROM statement names: the
    // word after the keywords up to the next white space.  Empty for other
    // statements and for a table name that nothing follows.
    static QString statementTable(const QString& sql);

private:
    bool writeStamp(const QString& path, double stamp);
    void refused(const QString& path);

    const Session& m_session;
    bool m_suspended = false;
    QHash<QString, double> m_lastSeen; // upper-case table name -> stamp
    QSet<QString> m_refused;           // stamp files already said to be no plain file
};

// Creates the session's stamps and wires them in: every statement on the
// company connection touches its table, opening a company clears the stale
// stamps and the suspension.  The session keeps the stamps alive; the
// returned pointer is for the lists and bulk operations.
std::shared_ptr<TableStamps> InstallTableStamps(Session& session);

} // namespace orv

/*
 * Sheets of the price list are kept in the Sklady table and read through the session's shared
 * sheets query in Poradi order. Most functions here work on that query's current row and
 * reposition or reload it after writing. PrepareSheets, hooked to company opening by
 * InstallPriceList, makes sure a first sheet exists; OpenSheetCard creates or renames a sheet,
 * DeleteSheet removes it with its items and groups, and MoveSheet swaps two positions after
 * RenumberSheets closes gaps. SheetList checks its buttons and the user's rights before each
 * command calls these functions. Writes that span several rows run in one db::Transaction and are
 * committed only when every step succeeded.
 */
#include "pricelist/Sheets.h"

#include "core/Locks.h"
#include "core/db/Statements.h"
#include "core/schema/CompanyDatabase.h"
#include "pricelist/Items.h"

namespace orv::pricelist {

namespace {

// Table name used both for record lock paths and for the write-failure message.
const QString kSklady = QStringLiteral("Sklady");

// ID of the query's current row, or 0 when the query is closed or past its last row, so callers
// get an id without reading a missing field.
qint64 currentId(const db::Query& q) {
    return q.isOpen() && !q.eof() ? q.field(QStringLiteral("ID")).toInt() : 0;
}

// The warning that stops deleting the rows of sql, or an empty text when
// none of them is locked.
QString lockRefusal(Session& session, const QString& table, const QString& sql) {
    const db::ResultSet rs = session.agenda.select(sql);
    const int c = rs.indexOf(QStringLiteral("ID"));
    // The first row held by another user, or whose lock cannot be tested, ends the scan with its
    // message; rows after it are not tested.
    for (int r = 0; r < rs.rowCount; ++r) {
        const QString path = RecordLockPath(session, table, rs.at(r, c).toInt(), false);
        const db::LockResult lock = TestRecordLock(path);
        if (lock.status == db::LockStatus::HeldByOther)
            return sheetLockedText();
        if (lock.status == db::LockStatus::CannotTest)
            return recordLockUnverifiableText(path, lock.error);
    }
    return {};
}

} // namespace

// ShowSheetList also compares the query's SQL with this text to decide whether the open query can
// just be requeried.
QString sheetsSql() {
    return QStringLiteral("SELECT * FROM Sklady ORDER BY Poradi");
}

Outcome PrepareSheets(Session& session) {
    db::Query& sheets = SheetsQuery(session);
    sheets.setSql(sheetsSql());
    sheets.open();
    // A company that already has sheets needs nothing more; the query stays open on them.
    if (!sheets.isEmpty())
        return Outcome::Done;
    // The sheet and its basic group land together or not at all.  Emptiness
    // is asked again inside the write transaction: two workstations opening
    // a new company at once make one sheet.
    bool created = false;
    {
        db::Transaction tx(session.agenda);
        const bool stillEmpty =
            session.agenda.select(QStringLiteral("SELECT count(*) FROM Sklady")).at(0, 0).toInt() == 0;
        // Another workstation created the sheet between the first read and this transaction:
        // nothing is written, and the requery below loads that sheet.
        if (!stillEmpty) {
            tx.commit();
        } else {
            const qint64 sheet = db::InsertAndLocate(
                sheets, QStringLiteral("INSERT INTO Sklady (Poradi, Nazev) VALUES(:Poradi, :Nazev)"),
                {{QStringLiteral("Poradi"), 1}, {QStringLiteral("Nazev"), QStringLiteral("List 1")}},
                *session.port, db::writeFailedText(kSklady));
            // An insert without a positive ID or a failed basic group leaves the transaction
            // uncommitted, so neither row is kept.
            if (sheet > 0 && CreateBasicGroup(session, sheet) == Outcome::Done) {
                tx.commit();
                created = true;
            }
        }
    }
    // A failed creation is not the end of the opening: the window offers to
    // add a sheet, as after the last one was deleted elsewhere.
    if (!created)
        sheets.requery();
    // Done even when nothing was created, so the company opening goes on.
    return Outcome::Done;
}

void InstallPriceList(Session& session) {
    session.companyOpened.push_back([&session] { return PrepareSheets(session); });
}

QString lastSheetText() {
    return QStringLiteral("Záznam nelze smazat: ceník musí obsahovat alespoň jeden list.");
}

// The deletion now changes nothing when it stops, so the warning about
// half-deleted price levels that the partial deletion needed is left out.
QString sheetLockedText() {
    return QStringLiteral(
        "Operaci nebylo možné dokončit: některé položky nebo skupiny v listu jsou právě zamknuté "
        "jiným uživatelem!");
}

Outcome OpenSheetCard(Session& session, SheetCardView& card, bool isNew, const SheetsChanged& changed) {
    MessagePort& port = *session.port;
    const Gate gate =
        session.currentUser.gate(Module::PriceList, isNew ? Operation::Create : Operation::OpenRecord);
    // A denied gate stops before the query is touched; ReadOnly still opens an existing sheet, but
    // the card cannot save.
    if (gate == Gate::Denied) {
        DenyAccess(port);
        return Outcome::Refused;
    }
    db::Query& sheets = SheetsQuery(session);
    // An existing sheet must still be on its row after the refresh; for a new sheet the refresh
    // result is ignored.
    const Outcome refreshed = RefreshCurrentRecord(sheets);
    if (!isNew && refreshed != Outcome::Done) {
        port.warning(recordVanishedText());
        return Outcome::Refused;
    }

    bool readOnly = false;
    RecordLock lock;
    qint64 id = 0;
    SheetCardCopy copy;
    if (!isNew) {
        id = currentId(sheets);
        if (gate == Gate::ReadOnly) {
            WarnReadOnly(port);
            readOnly = true;
        }
        // A failed lock ends the card; any outcome other than Taken, such as a lock held
        // elsewhere, opens the card read-only.
        lock = LockRecordForEdit(RecordLockPath(session, kSklady, id, false), port);
        if (lock.outcome == RecordLock::Outcome::Failed)
            return Outcome::Refused;
        if (lock.outcome != RecordLock::Outcome::Taken)
            readOnly = true;
        copy.nazev = sheets.field(QStringLiteral("Nazev")).toString();
    }

    // The check keeps the card open until a name is entered; it captures port by reference, which
    // outlives the card's exec.
    copy.check = [&port](const SheetCardCopy& c) {
        if (!c.nazev.isEmpty())
            return true;
        port.warning(QStringLiteral("Musíte zadat název listu."));
        return false;
    };
    for (;;) {
        // A read-only card always ends as Cancelled, even after OK, so nothing below runs for it.
        if (!card.exec(copy, readOnly) || readOnly)
            return Outcome::Cancelled;
        if (!copy.check(copy))
            continue;
        break;
    }
    // Cut to the card's 30 characters before writing.
    const QString nazev = copy.nazev.left(30);

    if (isNew) {
        // The sheet and its basic group land together or not at all; the
        // next position is read inside the transaction, so two workstations
        // adding a sheet at once do not take the same one.
        bool saved = false;
        {
            db::Transaction tx(session.agenda);
            const db::ResultSet last =
                session.agenda.select(QStringLiteral("SELECT MAX(Poradi) FROM Sklady"));
            // MAX gives NULL on an empty table, so the first sheet gets 1; with Poradi 1..3
            // present the new sheet gets 4.
            const qint64 poradi = last.rowCount && !last.at(0, 0).isNull() ? last.at(0, 0).toInt() + 1 : 1;
            const qint64 newId = db::InsertAndLocate(
                sheets, QStringLiteral("INSERT INTO Sklady (Nazev, Poradi) VALUES (:Nazev, :Poradi)"),
                {{QStringLiteral("Nazev"), nazev}, {QStringLiteral("Poradi"), poradi}}, port);
            if (newId > 0 && CreateBasicGroup(session, newId) == Outcome::Done) {
                tx.commit();
                saved = true;
            }
        }
        // The requery drops any row the failed insert put into the query before the card reports
        // Refused.
        if (!saved) {
            sheets.requery();
            return Outcome::Refused;
        }
    } else {
        // A result of zero or below counts as failure, so a rename that changes no row is refused
        // without a refresh or notification.
        if (db::ExecuteStatement(session.agenda,
                                 QStringLiteral("UPDATE Sklady SET Nazev = :Nazev WHERE ID = ") +
                                     QString::number(id),
                                 {{QStringLiteral("Nazev"), nazev}}, port) <= 0)
            return Outcome::Refused;
        RefreshCurrentRecord(sheets);
    }
    // deleted=false: an added or renamed sheet does not need the item view loaded again.
    if (changed)
        changed(false);
    return Outcome::Saved;
}

DeletionResult DeleteSheet(Session& session, qint64 id) {
    MessagePort& port = *session.port;
    // The sheet's own lock is checked before the busy message appears; a refusal returns Failed.
    if (!MayDeleteRecord(RecordLockPath(session, kSklady, id, false), port))
        return DeletionResult::Failed;
    BusyScope busy(port, QStringLiteral("Mazání listu\nprosím čekejte..."));
    const QString key = QString::number(id);
    QString refusal;
    QString error;
    bool deleted = false;
    try {
        // The rows are read, their locks tested and the rows deleted in one
        // write transaction: no other workstation adds a row in between, and
        // a locked row leaves the sheet whole.
        db::Transaction tx(session.agenda);
        refusal = lockRefusal(session, QStringLiteral("Zasoby"),
                              QStringLiteral("SELECT ID FROM Zasoby WHERE Sklad = ") + key);
        if (refusal.isEmpty())
            refusal = lockRefusal(session, QStringLiteral("Skupiny"),
                                  QStringLiteral("SELECT ID FROM Skupiny WHERE Sklad = ") + key);
        // Counts come first because each DELETE must report more than zero rows to count as
        // success; a sheet without items or groups skips that DELETE instead of failing on it.
        if (refusal.isEmpty()) {
            const bool hasItems =
                session.agenda.select(QStringLiteral("SELECT count(*) FROM Zasoby WHERE Sklad = ") + key)
                    .at(0, 0)
                    .toInt() > 0;
            const bool hasGroups =
                session.agenda.select(QStringLiteral("SELECT count(*) FROM Skupiny WHERE Sklad = ") + key)
                    .at(0, 0)
                    .toInt() > 0;
            // Items, then groups, then the sheet; the && stops at the first failed statement, and
            // the transaction is then not committed.
            deleted =
                (!hasItems || db::ExecuteStatement(session.agenda,
                                                   QStringLiteral("DELETE FROM Zasoby WHERE Sklad = ") + key,
                                                   {}, port) > 0) &&
                (!hasGroups || db::ExecuteStatement(
                                   session.agenda, QStringLiteral("DELETE FROM Skupiny WHERE Sklad = ") + key,
                                   {}, port) > 0) &&
                db::ExecuteStatement(session.agenda, QStringLiteral("DELETE FROM Sklady WHERE ID = ") + key,
                                     {}, port) > 0;
            if (deleted)
                tx.commit();
        }
    } catch (const db::DbError& e) {
        // A database error ends the transaction scope uncommitted; its text is shown only after
        // the busy message is hidden.
        error = e.text();
        deleted = false;
    }
    // Messages only now that the transaction has ended.
    if (!refusal.isEmpty()) {
        busy.hide();
        port.warning(refusal);
        // Locked is reported before any error text; the sheet and all its rows remain.
        return DeletionResult::Locked;
    }
    if (!error.isEmpty()) {
        busy.hide();
        port.error(error);
    }
    return deleted ? DeletionResult::Deleted : DeletionResult::Failed;
}

Outcome RenumberSheets(Session& session) {
    // Rows are numbered in the order read, so gaps close: Poradi 2, 5, 9 become 1, 2, 3, and equal
    // values get distinct numbers.
    const db::ResultSet rs = session.agenda.select(QStringLiteral("SELECT ID FROM Sklady ORDER BY Poradi"));
    for (int r = 0; r < rs.rowCount; ++r) {
        if (db::ExecuteStatement(session.agenda,
                                 QStringLiteral("UPDATE Sklady SET Poradi = :Poradi WHERE ID = ") +
                                     QString::number(rs.at(r, 0).toInt()),
                                 {{QStringLiteral("Poradi"), r + 1}}, *session.port) <= 0)
            return Outcome::Refused;
    }
    return Outcome::Done;
}

void MoveSheet(Session& session, int delta, const SheetsChanged& changed) {
    db::Query& sheets = SheetsQuery(session);
    if (RefreshCurrentRecord(sheets, *session.port) != Outcome::Done)
        return;
    // position() is 0-based while current and target are 1-based row numbers: with the sheet on
    // row 2 and delta -1, target is 1.
    const int current = sheets.position() + 1;
    const int target = current + delta;
    // Moving the first sheet forward or the last one backward does nothing.
    if (target < 1 || target > sheets.rowCount())
        return;
    const qint64 id = currentId(sheets);
    const qint64 targetId = sheets.field(target - 1, QStringLiteral("ID")).toInt();
    const QString update = QStringLiteral("UPDATE Sklady SET Poradi = :Poradi WHERE ID = ");
    {
        db::Transaction tx(session.agenda);
        // Returning inside this block leaves tx uncommitted, so a failed renumbering or swap keeps
        // no change. In the swap, moving row 2 to row 1 gives the row-1 sheet Poradi 2 and the
        // moved sheet Poradi 1.
        if (RenumberSheets(session) != Outcome::Done)
            return;
        // After renumbering a sheet's Poradi is its row number.
        if (db::ExecuteStatement(session.agenda, update + QString::number(targetId),
                                 {{QStringLiteral("Poradi"), current}}, *session.port) <= 0 ||
            db::ExecuteStatement(session.agenda, update + QString::number(id),
                                 {{QStringLiteral("Poradi"), target}}, *session.port) <= 0)
            return;
        tx.commit();
    }
    // The query is opened again to load the new order, then put on the moved sheet by its new
    // Poradi.
    sheets.setSql(sheetsSql());
    sheets.open();
    sheets.locate(QStringLiteral("Poradi"), target);
    if (changed)
        changed(false);
}

SheetList::SheetList(Session& session, SheetCardView* card, SheetListMode mode, bool manage,
                     SheetsChanged changed)
    : m_session(session), m_card(card), m_mode(mode), m_manage(manage), m_changed(std::move(changed)) {}

SheetList::Buttons SheetList::buttons() const {
    Buttons b;
    // Every enabled flag depends only on the query holding at least one sheet; visibility depends
    // on manage mode.
    const bool any = SheetsQuery(m_session).isOpen() && !SheetsQuery(m_session).isEmpty();
    b.refreshVisible = m_manage;
    b.deleteVisible = m_manage;
    // The order buttons appear only for users whose price list level is neither ReadOnly nor
    // NoAccess.
    b.orderVisible = m_manage && m_session.currentUser.level(Module::PriceList) != AccessLevel::ReadOnly &&
                     m_session.currentUser.level(Module::PriceList) != AccessLevel::NoAccess;
    b.editEnabled = any;
    b.deleteEnabled = any;
    b.okEnabled = any;
    b.orderEnabled = any;
    return b;
}

void SheetList::shown() {
    // ChooseAndAdd opens a new-sheet card as soon as the list is visible.
    if (m_mode == SheetListMode::ChooseAndAdd)
        add();
}

void SheetList::add() {
    if (m_card)
        OpenSheetCard(m_session, *m_card, true, m_changed);
}

void SheetList::edit() {
    // Editing needs a card view and a current sheet.
    if (m_card && buttons().editEnabled)
        OpenSheetCard(m_session, *m_card, false, m_changed);
}

void SheetList::refresh() {
    RefreshCurrentRecord(SheetsQuery(m_session));
}

void SheetList::move(int delta) {
    // A move needs manage mode, a non-empty list and the Bulk right; CheckAccess shows its own
    // message.
    if (!m_manage || !buttons().orderEnabled)
        return;
    if (!CheckAccess(m_session.currentUser, Module::PriceList, Operation::Bulk, *m_session.port))
        return;
    MoveSheet(m_session, delta, m_changed);
}

void SheetList::remove() {
    MessagePort& port = *m_session.port;
    if (!m_manage || !buttons().deleteEnabled)
        return;
    if (!CheckAccess(m_session.currentUser, Module::PriceList, Operation::Delete, port))
        return;
    if (!port.question(
            QStringLiteral("Varování: mazání CELÉHO LISTU!\n\nVyjmutí listu je nevratná operace, opravdu "
                           "chcete pokračovat ? Budou smazány všechny položky a skupiny v listu!")))
        return;
    db::Query& sheets = SheetsQuery(m_session);
    if (RefreshCurrentRecord(sheets, port) != Outcome::Done)
        return;
    // Checked on the refreshed query: the price list must keep at least one sheet.
    if (sheets.rowCount() <= 1) {
        port.warning(lastSheetText());
        return;
    }
    // The neighbour is read before the deletion because the current row goes with it; after the
    // requery the list lands on that neighbour.
    const qint64 neighbour = NeighbourId(sheets);
    if (DeleteSheet(m_session, currentId(sheets)) == DeletionResult::Deleted) {
        sheets.requery();
        sheets.locate(neighbour);
    }
    // The window is told with deleted=true after every attempt that passed the checks above,
    // whatever DeleteSheet returned.
    if (m_changed)
        m_changed(true);
}

Outcome ShowSheetList(Session& session, const PriceListViews& views, SheetListMode mode, bool manage,
                      qint64 activeSheetId, const SheetsChanged& changed) {
    if (!CheckAccess(session.currentUser, Module::PriceList, Operation::OpenList, *session.port))
        return Outcome::Refused;
    if (!views.sheetList)
        return Outcome::Closed;
    db::Query& sheets = SheetsQuery(session);
    // An open query with the same SQL is only requeried; otherwise it is given the sheets SQL and
    // opened.
    if (sheets.isOpen() && sheets.sql() == sheetsSql())
        sheets.requery();
    else {
        sheets.setSql(sheetsSql());
        sheets.open();
    }
    sheets.locate(activeSheetId);
    SheetList list(session, views.sheetCard, mode, manage, changed);
    // True from the window means a sheet was chosen, and the query is on it.
    return views.sheetList->exec(list) ? Outcome::Chosen : Outcome::Closed;
}

} // namespace orv::pricelist

#include "addressbook/PostalCodes.h"

#include "addressbook/Grids.h"
#include "core/Locks.h"
#include "core/Session.h"
#include "core/db/Statements.h"

namespace orv::addressbook {

namespace {

const QString kMista = QStringLiteral("Mista");

} // namespace

QString NormalizePostalCode(const QString& text) {
    QString out = text;
    out.remove(QLatin1Char(' '));
    return out;
}

QString LookupTown(Session& session, const QString& code) {
    const QString psc = NormalizePostalCode(code.trimmed());
    if (psc.isEmpty())
        return {};
    const db::ResultSet rs = session.global.select(
        QStringLiteral("SELECT * FROM Mista WHERE PSC = :PSC ORDER BY ID"), {{QStringLiteral("PSC"), psc}});
    const int c = rs.indexOf(QStringLiteral("Misto"));
    return rs.rowCount && c >= 0 ? rs.at(0, c).toString() : QString();
}

QString TownAfterPostalCode(Session& session, const QString& code, const QString& town) {
    if (code.trimmed().isEmpty() || !town.isEmpty())
        return town;
    return LookupTown(session, code);
}

bool CheckPostalCodeDetail(PostalCodeDetail& detail, MessagePort& port) {
    detail.psc = NormalizePostalCode(detail.psc.trimmed());
    if (detail.psc.isEmpty() || detail.misto.trimmed().isEmpty()) {
        port.information(QStringLiteral("Musíte vyplnit PSČ a Místo."));
        return false;
    }
    return true;
}

PostalCodeList::PostalCodeList(Session& session)
    : m_session(session), m_query(session.global),
      m_list(m_query, PostalCodeColumns(), QStringLiteral("PSC")) {
    m_list.setRememberedId(1);
    m_list.reopen = [this] { open(); };
}

PostalCodeList& PostalCodes(Session& session) {
    return session.subsystemState<PostalCodeList>();
}

const std::vector<GridColumn>& PostalCodeList::columns() const {
    return m_list.columns();
}

qint64 PostalCodeList::currentId() const {
    return m_list.currentId();
}

void PostalCodeList::open() {
    m_query.setSql(QStringLiteral("SELECT * FROM Mista") + m_list.orderBy());
    m_query.open();
}

void PostalCodeList::changed() {
    if (m_window)
        m_window->rowsChanged();
}

Outcome PostalCodeList::ShowPostalCodes(PostalCodeListMode mode, bool closeAfter) {
    {
        BusyScope busy(*m_session.port, QStringLiteral("Načítám seznam PSČ\nprosím čekejte..."));
        m_list.settleSort();
        m_mode = mode;
        open();
        m_list.goToRemembered();
    }
    const Outcome result = m_window ? m_window->exec(*this) : Outcome::Closed;
    m_list.rememberCurrent();
    if (closeAfter)
        m_query.close();
    return result;
}

void PostalCodeList::setCurrentRow(int row) {
    m_list.setCurrentRow(row);
}

void PostalCodeList::sort(const QString& field) {
    if (m_list.sort(field))
        changed();
}

bool PostalCodeList::find(const QString& text) {
    if (!m_list.find(text))
        return false;
    changed();
    return true;
}

PostalCodeButtons PostalCodeList::buttons() const {
    const bool rows = m_query.isOpen() && !m_query.isEmpty();
    return {rows, rows, rows};
}

bool PostalCodeList::activate() {
    if (m_mode == PostalCodeListMode::Pick)
        return ok();
    edit();
    return false;
}

bool PostalCodeList::ok() {
    return buttons().okEnabled && !m_query.eof();
}

QString PostalCodeList::chosenPsc() const {
    return m_query.isOpen() && !m_query.eof() ? m_query.field(QStringLiteral("PSC")).toString() : QString();
}

QString PostalCodeList::chosenTown() const {
    return m_query.isOpen() && !m_query.eof() ? m_query.field(QStringLiteral("Misto")).toString() : QString();
}

void PostalCodeList::add() {
    if (!m_detail || !m_query.isOpen())
        return;
    MessagePort& port = *m_session.port;
    PostalCodeDetail d;
    d.check = [&port](PostalCodeDetail& x) { return CheckPostalCodeDetail(x, port); };
    if (!m_detail->exec(d))
        return;
    db::InsertAndLocate(m_query, QStringLiteral("INSERT INTO Mista (PSC, Misto) VALUES (:Psc, :Misto)"),
                        {{QStringLiteral("Psc"), d.psc}, {QStringLiteral("Misto"), d.misto}}, port);
    changed();
}

void PostalCodeList::edit() {
    if (!m_detail || !m_query.isOpen() || m_query.eof())
        return;
    MessagePort& port = *m_session.port;
    if (RefreshCurrentRecord(m_query, port) != Outcome::Done) {
        changed();
        return;
    }
    const qint64 id = currentId();
    const QString lockPath = RecordLockPath(m_session, kMista, id, true);
    RecordLock lock = LockRecordForEdit(lockPath, port);
    if (lock.outcome == RecordLock::Outcome::Failed)
        return;
    PostalCodeDetail d;
    d.psc = m_query.field(QStringLiteral("PSC")).toString();
    d.misto = m_query.field(QStringLiteral("Misto")).toString();
    d.okEnabled = lock.outcome == RecordLock::Outcome::Taken;
    d.check = [&port](PostalCodeDetail& x) { return CheckPostalCodeDetail(x, port); };
    // The handle lets go of the lock however the dialog ends, an error included.
    if (m_detail->exec(d) && d.okEnabled &&
        db::ExecuteStatement(m_session.global,
                             QStringLiteral("UPDATE Mista SET PSC = :PSC, Misto = :Misto WHERE ID = ") +
                                 QString::number(id),
                             {{QStringLiteral("PSC"), d.psc}, {QStringLiteral("Misto"), d.misto}}, port) > 0)
        RefreshCurrentRecord(m_query);
    if (lock.handle.isHeld())
        ReleaseLock(lock.handle, lockPath);
    changed();
}

void PostalCodeList::remove() {
    if (!m_query.isOpen() || m_query.eof())
        return;
    MessagePort& port = *m_session.port;
    if (RefreshCurrentRecord(m_query, port) != Outcome::Done) {
        changed();
        return;
    }
    const qint64 id = currentId();
    if (!MayDeleteRecord(RecordLockPath(m_session, kMista, id, true), port))
        return;
    const qint64 neighbour = m_list.neighbourId();
    db::ExecuteStatement(m_session.global,
                         QStringLiteral("DELETE FROM Mista WHERE ID = ") + QString::number(id), {}, port);
    m_query.requery();
    m_query.locate(neighbour);
    changed();
}

void PostalCodeList::refresh() {
    if (!m_query.isOpen())
        return;
    RefreshCurrentRecord(m_query);
    changed();
}

} // namespace orv::addressbook

#include "addressbook/PostalCodes.h"

#include "addressbook/Grids.h"
#include "core/Locks.h"
#include "core/Session.h"
#include "core/db/Statements.h"

namespace orv::addressbook {

namespace {

const QString kId = QStringLiteral("ID");
const QString kMista = QStringLiteral("Mista");

QString sortableField(const std::vector<GridColumn>& columns, const QString& field) {
    for (const GridColumn& c : columns)
        if (c.sortable && c.fieldName.compare(field, Qt::CaseInsensitive) == 0)
            return field.toUpper();
    return {};
}

// The next row, or the previous one for the last; -1 with fewer than two rows.
qint64 neighbourId(const db::Query& q) {
    if (!q.isOpen() || q.rowCount() < 2 || q.eof())
        return -1;
    const int pos = q.position();
    return q.field(pos + 1 < q.rowCount() ? pos + 1 : pos - 1, kId).toInt();
}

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

PostalCodeList::PostalCodeList(Session& session) : m_session(session), m_query(session.global) {}

PostalCodeList& PostalCodes(Session& session) {
    return session.subsystemState<PostalCodeList>();
}

const std::vector<GridColumn>& PostalCodeList::columns() const {
    return PostalCodeColumns();
}

qint64 PostalCodeList::currentId() const {
    return m_query.isOpen() && !m_query.eof() ? m_query.field(kId).toInt() : 0;
}

void PostalCodeList::open() {
    const QString base = QStringLiteral("SELECT * FROM Mista");
    m_query.setSql(m_sortField.isEmpty()
                       ? base
                       : base + QStringLiteral(" ORDER BY ") + m_sortField + QStringLiteral(" COLLATE CZ"));
    m_query.open();
}

void PostalCodeList::changed() {
    if (m_window)
        m_window->rowsChanged();
}

Outcome PostalCodeList::ShowPostalCodes(PostalCodeListMode mode, bool closeAfter) {
    {
        BusyScope busy(*m_session.port, QStringLiteral("Načítám seznam PSČ\nprosím čekejte..."));
        m_sortField = sortableField(columns(), m_sortField);
        m_mode = mode;
        open();
        if (!m_query.locate(m_rememberedId))
            m_query.first();
    }
    const Outcome result = m_window ? m_window->exec(*this) : Outcome::Closed;
    if (m_query.isOpen() && !m_query.eof())
        m_rememberedId = currentId();
    if (closeAfter)
        m_query.close();
    return result;
}

void PostalCodeList::setCurrentRow(int row) {
    if (m_query.isOpen())
        m_query.setPosition(row);
}

void PostalCodeList::sort(const QString& field) {
    const QString s = sortableField(columns(), field);
    if (s.isEmpty() || !m_query.isOpen())
        return;
    const qint64 id = currentId();
    m_sortField = s;
    open();
    m_query.locate(id);
    changed();
}

bool PostalCodeList::find(const QString& text) {
    if (m_sortField.isEmpty() || text.isEmpty() || !m_query.isOpen() || !m_query.hasColumn(m_sortField))
        return false;
    const int c = m_query.columnIndex(m_sortField);
    const db::CaselessPrefix prefix(text);
    for (int r = 0; r < m_query.rowCount(); ++r) {
        if (prefix.matches(m_query.field(r, c))) {
            m_query.setPosition(r);
            changed();
            return true;
        }
    }
    return false;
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
    const qint64 neighbour = neighbourId(m_query);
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

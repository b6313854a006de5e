#include "offers/Templates.h"

#include "core/Locks.h"
#include "core/db/Statements.h"
#include "pricelist/Items.h"

#include <QDebug>

namespace orv::offers {

namespace {

const QString kTable = QStringLiteral("NabSablony");

qint64 currentId(const db::Query& q) {
    return q.eof() ? 0 : q.field(QStringLiteral("ID")).toInt();
}

// Another template with the code; a template keeping its own code is no
// collision.
bool codeTaken(db::Connection& agenda, const QString& code, qint64 ownId) {
    const db::ResultSet rs =
        agenda.select(QStringLiteral("SELECT ID FROM NabSablony WHERE Zkratka = :Zkratka AND ID <> :ID"),
                      {{QStringLiteral("Zkratka"), code}, {QStringLiteral("ID"), ownId}});
    return rs.rowCount > 0;
}

} // namespace

QString TemplatesSql() {
    return QStringLiteral("SELECT * FROM NabSablony");
}

TemplateTexts TemplateOf(const db::Query& list) {
    if (list.eof())
        return {};
    return {list.field(QStringLiteral("Nadpis")).toString(),
            list.field(QStringLiteral("TextPred")).toString(),
            list.field(QStringLiteral("TextZa")).toString()};
}

std::optional<TemplateTexts> FindTemplate(db::Connection& agenda, const QString& code) {
    if (code.isEmpty())
        return std::nullopt;
    db::Query q(agenda, TemplatesSql());
    q.open();
    if (!q.locate(QStringLiteral("Zkratka"), code))
        return std::nullopt;
    return TemplateOf(q);
}

QString NormalTemplateCode(const QString& code) {
    return code.trimmed().toUpper().left(10);
}

bool EditTemplate(Session& session, db::Query& list, bool isNew, TemplateDetailView& detail) {
    MessagePort& port = *session.port;
    db::Connection& agenda = session.agenda;
    if (!list.isOpen())
        list.open();
    TemplateCopy copy;
    qint64 id = 0;
    bool readOnly = false;
    RecordLock lock;
    QString lockPath;
    if (!isNew) {
        if (list.eof() || RefreshCurrentRecord(list, port) != Outcome::Done)
            return false;
        id = currentId(list);
        lockPath = RecordLockPath(session, kTable, id, false);
        lock = LockRecordForEdit(lockPath, port);
        if (lock.outcome == RecordLock::Outcome::Failed)
            return false;
        readOnly = lock.outcome != RecordLock::Outcome::Taken;
        auto f = [&](const char* name) { return list.field(QLatin1String(name)).toString(); };
        copy.Zkratka = f("Zkratka");
        copy.Nazev = f("Nazev");
        copy.Nadpis = f("Nadpis");
        copy.TextPred = f("TextPred");
        copy.TextZa = f("TextZa");
    }
    struct Release {
        RecordLock& lock;
        const QString& path;
        ~Release() {
            if (lock.handle.isHeld())
                ReleaseLock(lock.handle, path);
        }
    } release{lock, lockPath};

    const QString oldCode = copy.Zkratka;
    copy.check = [&](TemplateCopy& c) {
        c.Zkratka = NormalTemplateCode(c.Zkratka);
        if (c.Zkratka.isEmpty()) {
            port.warning(QStringLiteral("Musíte zadat zkratku."));
            return false;
        }
        if ((isNew || c.Zkratka != oldCode) && codeTaken(agenda, c.Zkratka, id)) {
            port.information(QStringLiteral("Zkratka \"") + c.Zkratka +
                             QStringLiteral("\" již v seznamu existuje, zadejte jinou."));
            return false;
        }
        return true;
    };
    if (!detail.exec(copy, readOnly) || readOnly)
        return false;

    const db::Params params{{QStringLiteral("Zkratka"), NormalTemplateCode(copy.Zkratka)},
                            {QStringLiteral("Nazev"), copy.Nazev.left(50)},
                            {QStringLiteral("TextPred"), copy.TextPred},
                            {QStringLiteral("TextZa"), copy.TextZa},
                            {QStringLiteral("Nadpis"), copy.Nadpis.left(50)}};
    if (isNew)
        return db::InsertAndLocate(
                   list,
                   QStringLiteral("INSERT INTO NabSablony (Zkratka, Nazev, TextPred, TextZa, Nadpis) "
                                  "VALUES (:Zkratka, :Nazev, :TextPred, :TextZa, :Nadpis)"),
                   params, port) > 0;
    if (db::ExecuteStatement(
            agenda,
            QStringLiteral("UPDATE NabSablony SET Zkratka = :Zkratka, Nazev = :Nazev, TextPred = "
                           ":TextPred, TextZa = :TextZa, Nadpis = :Nadpis WHERE ID = ") +
                QString::number(id),
            params, port) <= 0)
        return false;
    RefreshCurrentRecord(list);
    return true;
}

bool DeleteTemplate(Session& session, db::Query& list) {
    MessagePort& port = *session.port;
    if (list.eof() || RefreshCurrentRecord(list, port) != Outcome::Done)
        return false;
    const qint64 id = currentId(list);
    if (!MayDeleteRecord(RecordLockPath(session, kTable, id, false), port))
        return false;
    const qint64 neighbour = pricelist::NeighbourId(list);
    const qint64 rows = db::ExecuteStatement(
        session.agenda, QStringLiteral("DELETE FROM NabSablony WHERE ID = ") + QString::number(id), {}, port);
    try {
        list.requery();
        list.locate(neighbour);
    } catch (const db::DbError& e) {
        qWarning().noquote() << "DeleteTemplate:" << e.text();
    }
    return rows > 0;
}

} // namespace orv::offers

#include "offers/OfferCommands.h"

#include "core/ActionHistory.h"
#include "core/Locks.h"
#include "core/Users.h"
#include "core/db/Statements.h"
#include "offers/Offer.h"
#include "offers/OfferList.h"

#include <QDebug>

namespace orv::offers {

namespace {

QString lockedOfferNoDeleteText() {
    return QStringLiteral("Uzamčený doklad není možné smazat.");
}

// The marked offers, or the current one when none is marked.
QList<qint64> targets(OfferListState& state) {
    if (!state.marks.isEmpty())
        return state.marks.inMarkOrder();
    const qint64 id = state.currentId();
    return id > 0 ? QList<qint64>{id} : QList<qint64>{};
}

} // namespace

DeletionOutcome DeleteOffers(Session& session) {
    MessagePort& port = *session.port;
    OfferListState& state = OfferList(session);
    if (!CheckAccess(session.currentUser, Module::Offers, Operation::Delete, port))
        return DeletionOutcome::Cancelled;
    db::Query& list = state.list();
    const bool several = !state.marks.isEmpty();
    if (!several && list.eof())
        return DeletionOutcome::Cancelled;
    if (!port.question(
            several ? QStringLiteral("Varování: chystáte se smazat několik záznamů najednou!\n\nVyjmutí "
                                     "dokladu je nevratná operace - opravdu chcete pokračovat a "
                                     "nenávratně smazat označené doklady?")
                    : QStringLiteral("Vyjmutí dokladu je nevratná operace. Opravdu chcete pokračovat ?")))
        return DeletionOutcome::Cancelled;

    qint64 neighbour = 0;
    std::optional<BusyScope> busy;
    if (!several) {
        if (RefreshCurrentRecord(list, port) != Outcome::Done) {
            state.changed();
            return DeletionOutcome::Cancelled;
        }
        neighbour = NeighbourId(list);
    } else {
        busy.emplace(port, QStringLiteral("Mazání dokladů\nprosím čekejte..."));
    }
    const QList<qint64> ids = targets(state);

    // Every test before any deletion: one refusal leaves every offer in place.
    QString refusal;
    DeletionOutcome outcome = DeletionOutcome::Deleted;
    try {
        db::Transaction tx(session.agenda);
        for (qint64 id : ids) {
            refusal = DeletionRefusal(RecordLockPath(session, QStringLiteral("Nabidky"), id, false));
            if (!refusal.isEmpty())
                break;
            const db::ResultSet z = session.agenda.select(
                QStringLiteral("SELECT Zamek FROM Nabidky WHERE ID = :ID"), {{QStringLiteral("ID"), id}});
            if (z.rowCount > 0 && z.at(0, 0).toBool()) {
                refusal = lockedOfferNoDeleteText();
                break;
            }
        }
        if (refusal.isEmpty()) {
            for (qint64 id : ids) {
                const db::Params key{{QStringLiteral("ID"), id}};
                session.agenda.execute(QStringLiteral("DELETE FROM Nabidky WHERE ID = :ID"), key);
                session.agenda.execute(QStringLiteral("DELETE FROM NabPolozky WHERE CisloNab = :ID"), key);
                session.agenda.execute(QStringLiteral("DELETE FROM DokumentyNab WHERE CisloNab = :ID"), key);
                DeleteActions(session.agenda, HistoryObject::Offer, id);
            }
            tx.commit();
        } else {
            outcome = DeletionOutcome::Refused;
        }
    } catch (const db::DbError& e) {
        qWarning().noquote() << "DeleteOffers:" << e.text();
        if (busy)
            busy->hide();
        port.error(e.withCause(QStringLiteral("Při mazání záznamu došlo k chybě.")));
        outcome = DeletionOutcome::Failed;
    }
    if (busy)
        busy->hide();
    if (!refusal.isEmpty())
        port.warning(refusal);

    try {
        list.requery();
        if (outcome == DeletionOutcome::Deleted) {
            if (several)
                state.marks.clear();
            else if (neighbour > 0)
                list.locate(neighbour);
        }
    } catch (const db::DbError& e) {
        port.error(e.text());
    }
    state.changed();
    return outcome;
}

bool SetOfferLockFlag(Session& session, bool value) {
    MessagePort& port = *session.port;
    OfferListState& state = OfferList(session);
    const AccessLevel level = session.currentUser.level(Module::Offers);
    if (level == AccessLevel::ReadOnly || level == AccessLevel::NoAccess ||
        !session.currentUser.has(Right::LockOffers)) {
        DenyAccess(port);
        return false;
    }
    std::optional<BusyScope> busy;
    if (!state.marks.isEmpty())
        busy.emplace(port, QStringLiteral("Nastavení zámků\nprosím čekejte..."));
    // One transaction for all of them: a long list of marks costs one write to disk, not one each.
    try {
        db::Transaction tx(session.agenda);
        for (qint64 id : targets(state)) {
            try {
                session.agenda.execute(QStringLiteral("UPDATE Nabidky SET Zamek = :Zamek WHERE ID = :ID"),
                                       {{QStringLiteral("Zamek"), value}, {QStringLiteral("ID"), id}});
            } catch (const db::DbError& e) {
                // One offer that cannot be written does not stop the others.
                qWarning().noquote() << "SetOfferLockFlag:" << id << e.text();
            }
        }
        tx.commit();
    } catch (const db::DbError& e) {
        if (busy)
            busy->hide();
        port.error(e.withCause(db::writeFailedText(QStringLiteral("Nabidky"))));
    }
    if (busy)
        busy->hide();
    try {
        state.list().requery();
    } catch (const db::DbError& e) {
        port.error(e.text());
    }
    state.changed();
    return true;
}

bool MarkOfferSent(Session& session) {
    MessagePort& port = *session.port;
    OfferListState& state = OfferList(session);
    const AccessLevel level = session.currentUser.level(Module::Offers);
    if (level == AccessLevel::ReadOnly || level == AccessLevel::NoAccess)
        return false;
    const qint64 id = state.currentId();
    if (id <= 0)
        return false;
    const db::ResultSet rs =
        session.agenda.select(QStringLiteral("SELECT Doklad, Zamek, IDStav FROM Nabidky WHERE ID = :ID"),
                              {{QStringLiteral("ID"), id}});
    if (rs.rowCount == 0 || rs.at(0, 1).toBool())
        return false;
    const qint64 stav = rs.at(0, 2).toInt();
    if (stav != 0 && stav != 2)
        return false;
    if (!port.question(QStringLiteral("Chcete nabídku %1 označit příznakem \"%2\" ?")
                           .arg(rs.at(0, 0).toString(), OfferStateText(1))))
        return false;
    if (db::ExecuteStatement(session.agenda, QStringLiteral("UPDATE Nabidky SET IDStav = 1 WHERE ID = :ID"),
                             {{QStringLiteral("ID"), id}}, port) <= 0)
        return false;
    state.marks.clear();
    RefreshCurrentRecord(state.list());
    state.changed();
    return true;
}

} // namespace orv::offers

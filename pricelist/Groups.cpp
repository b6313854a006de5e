#include "pricelist/Groups.h"

#include "core/Locks.h"
#include "core/TableStamps.h"
#include "core/db/Statements.h"

namespace orv::pricelist {

namespace {
const QString kSkupiny = QStringLiteral("Skupiny");
} // namespace

QString basicGroupName() {
    return QStringLiteral("# Nezařazeno #");
}

// Nothing is deleted when a lock stops the deletion, so the warning about
// half-deleted price levels is left out.
QString groupLockedText() {
    return QStringLiteral("Operaci nebylo možné dokončit: některé položky v listu jsou právě zamknuté jiným "
                          "uživatelem!");
}

Outcome CreateBasicGroup(Session& session, qint64 sheetId) {
    const qint64 changed = db::ExecuteStatement(
        session.agenda,
        QStringLiteral("INSERT INTO Skupiny (Sklad, Nazev, Zakladni) VALUES (:Sklad, :Nazev, :Zakladni)"),
        {{QStringLiteral("Sklad"), sheetId},
         {QStringLiteral("Nazev"), basicGroupName()},
         {QStringLiteral("Zakladni"), true}},
        *session.port,
        QStringLiteral("Při přidávání záznamu do \"Skupiny\" došlo k chybě: metoda \"Execute\" selhala."));
    return changed > 0 ? Outcome::Done : Outcome::Refused;
}

qint64 SheetOfGroup(Session& session, qint64 groupId) {
    const db::ResultSet group =
        session.agenda.select(QStringLiteral("SELECT Sklad FROM Skupiny WHERE ID = :Skupina"),
                              {{QStringLiteral("Skupina"), groupId}});
    return group.rowCount ? group.at(0, 0).toInt() : 0;
}

bool SheetExists(Session& session, qint64 sheetId) {
    return session.agenda
               .select(QStringLiteral("SELECT ID FROM Sklady WHERE ID = :Sklad"),
                       {{QStringLiteral("Sklad"), sheetId}})
               .rowCount > 0;
}

qint64 BasicGroupOf(Session& session, qint64 sheetId) {
    const db::ResultSet rs =
        session.agenda.select(QStringLiteral("SELECT * FROM Skupiny WHERE (Sklad = ") +
                              QString::number(sheetId) + QStringLiteral(") AND (Zakladni = True)"));
    return rs.rowCount ? rs.at(0, rs.indexOf(QStringLiteral("ID"))).toInt() : 0;
}

Outcome OpenGroupCard(Session& session, GroupCardView& card, db::Query& groups,
                      const GroupCardRequest& request) {
    MessagePort& port = *session.port;
    const bool isEdit = !request.isNew && !request.isCopy;
    const Gate gate =
        session.currentUser.gate(Module::PriceList, isEdit ? Operation::OpenRecord : Operation::Create);
    if (gate == Gate::Denied) {
        DenyAccess(port);
        return Outcome::Refused;
    }
    if (!request.fromPicker && !request.groupsPanelShown) {
        port.warning(
            QStringLiteral("Chcete-li přidat skupinu, zapněte nejprve zobrazení skupin (malé tlačítko "
                           "\"S\" v levém horním rohu)."));
        return Outcome::Refused;
    }
    if (!request.isNew) {
        if (groups.eof())
            return Outcome::Refused;
        if (session.tableStamps && session.tableStamps->takeTableChange(kSkupiny) &&
            RefreshCurrentRecord(groups, port) != Outcome::Done)
            return Outcome::Refused;
    }

    bool readOnly = false;
    RecordLock lock;
    qint64 id = 0;
    if (isEdit) {
        if (gate == Gate::ReadOnly) {
            WarnReadOnly(port);
            readOnly = true;
        }
        if (groups.field(QStringLiteral("Zakladni")).toBool()) {
            port.warning(QStringLiteral("Skupinu ") + groups.field(QStringLiteral("Nazev")).toString() +
                         QStringLiteral(" nelze měnit. Vyberte jinou skupinu."));
            return Outcome::Refused;
        }
        id = groups.field(QStringLiteral("ID")).toInt();
        lock = LockRecordForEdit(RecordLockPath(session, kSkupiny, id, false), port);
        if (lock.outcome == RecordLock::Outcome::Failed)
            return Outcome::Refused;
        if (lock.outcome != RecordLock::Outcome::Taken)
            readOnly = true;
    }

    GroupCardCopy copy;
    if (!request.isNew) {
        copy.nazev = groups.field(QStringLiteral("Nazev")).toString();
        copy.kod = groups.field(QStringLiteral("Kod")).toString();
    }
    copy.check = [&port](const GroupCardCopy& c) {
        if (!c.nazev.isEmpty())
            return true;
        port.warning(QStringLiteral("Musíte zadat název skupiny."));
        return false;
    };
    for (;;) {
        if (!card.exec(copy, readOnly) || readOnly)
            return Outcome::Cancelled;
        if (!copy.check(copy))
            continue;
        break;
    }

    const QString failure = db::writeFailedText(kSkupiny);
    if (isEdit) {
        // The card edits the name and the code only: the sheet stays where
        // the group is now, which another workstation may have changed.
        if (db::ExecuteStatement(
                session.agenda,
                QStringLiteral("UPDATE Skupiny SET Nazev = :Nazev, Kod = :Kod WHERE ID = ") +
                    QString::number(id),
                {{QStringLiteral("Nazev"), copy.nazev.left(50)}, {QStringLiteral("Kod"), copy.kod.left(10)}},
                port, failure) <= 0)
            return Outcome::Refused;
        RefreshCurrentRecord(groups);
        return Outcome::Saved;
    }
    const db::Params params{{QStringLiteral("Sklad"), request.sheetId},
                            {QStringLiteral("Nazev"), copy.nazev.left(50)},
                            {QStringLiteral("Kod"), copy.kod.left(10)},
                            {QStringLiteral("Zakladni"), false}};
    // A sheet deleted by another workstation since the card opened takes no
    // new group, which would belong to no sheet.
    db::Transaction tx(session.agenda);
    if (!SheetExists(session, request.sheetId)) {
        session.agenda.afterTransaction([&port, failure] {
            port.error(failure +
                       QStringLiteral("\nList, do kterého se skupina ukládá, byl mezitím smazán jiným "
                                      "uživatelem."));
        });
        return Outcome::Refused;
    }
    if (db::InsertAndLocate(
            groups,
            QStringLiteral("INSERT INTO Skupiny (Sklad, Nazev, Kod, Zakladni) VALUES (:Sklad, "
                           ":Nazev, :Kod, :Zakladni)"),
            params, port, failure) <= 0)
        return Outcome::Refused;
    tx.commit();
    return Outcome::Saved;
}

DeletionResult DeleteGroupRows(Session& session, qint64 groupId) {
    MessagePort& port = *session.port;
    const QString key = QString::number(groupId);
    // The items are read inside the write transaction: no other workstation
    // can add one to the group between the lock tests and the deletion.
    db::Transaction tx(session.agenda);
    const db::ResultSet items =
        session.agenda.select(QStringLiteral("SELECT ID FROM Zasoby WHERE Skupina = ") + key);
    for (int r = 0; r < items.rowCount; ++r) {
        const QString path = RecordLockPath(session, QStringLiteral("Zasoby"), items.at(r, 0).toInt(), false);
        const db::LockResult lock = TestRecordLock(path);
        if (lock.status == db::LockStatus::HeldByOther)
            return DeletionResult::Locked;
        if (lock.status == db::LockStatus::CannotTest) {
            // Its own warning, not the one about locked items; the caller's
            // busy window must not cover it.
            const QString text = recordLockUnverifiableText(path, lock.error);
            session.agenda.afterTransaction([&port, text] {
                port.hideBusy();
                port.warning(text);
            });
            return DeletionResult::Failed;
        }
    }
    if (items.rowCount > 0 &&
        db::ExecuteStatement(session.agenda, QStringLiteral("DELETE FROM Zasoby WHERE Skupina = ") + key, {},
                             port) <= 0)
        return DeletionResult::Failed;
    if (db::ExecuteStatement(session.agenda, QStringLiteral("DELETE FROM Skupiny WHERE ID = ") + key, {},
                             port) <= 0)
        return DeletionResult::Failed;
    tx.commit();
    return DeletionResult::Deleted;
}

GroupPicker::GroupPicker(Session& session, GroupCardView* card, qint64 sheetId, const QString& orderField)
    : m_session(session), m_card(card), m_sheetId(sheetId),
      m_groups(session.agenda, QStringLiteral("SELECT * FROM Skupiny WHERE Sklad = ") +
                                   QString::number(sheetId) + QStringLiteral(" ORDER BY ") +
                                   (orderField.isEmpty() ? QStringLiteral("NAZEV") : orderField) +
                                   QStringLiteral(" COLLATE CZ")) {
    m_groups.open();
}

void GroupPicker::add() {
    if (!m_card)
        return;
    GroupCardRequest r;
    r.isNew = true;
    r.fromPicker = true;
    r.sheetId = m_sheetId;
    OpenGroupCard(m_session, *m_card, m_groups, r);
}

void GroupPicker::edit() {
    if (!m_card || m_groups.eof())
        return;
    GroupCardRequest r;
    r.fromPicker = true;
    r.sheetId = m_sheetId;
    OpenGroupCard(m_session, *m_card, m_groups, r);
}

qint64 GroupPicker::currentId() const {
    return m_groups.eof() ? 0 : m_groups.field(QStringLiteral("ID")).toInt();
}

Outcome ChooseGroup(Session& session, const PriceListViews& views, qint64 sheetId, qint64* chosenId,
                    QString* chosenName, const QString& orderField) {
    if (!CheckAccess(session.currentUser, Module::PriceList, Operation::OpenList, *session.port))
        return Outcome::Refused;
    if (!views.groupPicker)
        return Outcome::Closed;
    GroupPicker picker(session, views.groupCard, sheetId, orderField);
    if (!views.groupPicker->exec(picker) || !picker.okEnabled() || picker.groups().eof())
        return Outcome::Closed;
    if (chosenId)
        *chosenId = picker.currentId();
    if (chosenName)
        *chosenName = picker.groups().field(QStringLiteral("Nazev")).toString();
    return Outcome::Chosen;
}

} // namespace orv::pricelist

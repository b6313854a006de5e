#include "pricelist/Items.h"

#include "core/Locks.h"
#include "core/db/Statements.h"

#include <QElapsedTimer>

namespace orv::pricelist {

QString itemWithErrorText() {
    return QStringLiteral(
        "Položku nelze použít - opravte položku otevřením a přeuložením nebo proveďte přepočet "
        "cen.");
}

Outcome DeleteItemRows(Session& session, const std::vector<qint64>& ids, BusyScope* busy) {
    MessagePort& port = *session.port;
    // Every lock is tested before the first row goes, so a lock never leaves
    // the price list half deleted.
    for (qint64 id : ids) {
        const QString refusal = DeletionRefusal(RecordLockPath(session, QStringLiteral("Zasoby"), id, false));
        if (!refusal.isEmpty()) {
            if (busy)
                busy->hide();
            port.warning(refusal);
            return Outcome::Refused;
        }
    }
    try {
        db::Transaction tx(session.agenda);
        for (qint64 id : ids) {
            if (db::ExecuteStatement(session.agenda,
                                     QStringLiteral("DELETE FROM Zasoby WHERE ID = ") + QString::number(id),
                                     {}, port) <= 0)
                return Outcome::Refused;
        }
        tx.commit();
    } catch (const db::DbError& e) {
        if (busy)
            busy->hide();
        port.error(e.text());
        return Outcome::Refused;
    }
    return Outcome::Done;
}

} // namespace orv::pricelist

#include "pricelist/Groups.h"
#include "pricelist/Sheets.h"

namespace orv::pricelist {

MoveMarkedDialog::MoveMarkedDialog(Session& session, const PriceListViews& views, MoveKind kind,
                                   qint64 activeSheetId, std::vector<qint64> ids)
    : m_session(session), m_views(views), m_kind(kind), m_activeSheetId(activeSheetId),
      m_ids(std::move(ids)) {
    if (m_kind == MoveKind::ItemsToGroup) {
        // The sheet is fixed: the active one.
        m_sheetId = activeSheetId;
        const db::ResultSet rs = session.agenda.select(
            QStringLiteral("SELECT Nazev FROM Sklady WHERE ID = ") + QString::number(activeSheetId));
        if (rs.rowCount)
            m_sheetName = rs.at(0, 0).toString();
    }
}

QString MoveMarkedDialog::text() const {
    switch (m_kind) {
    case MoveKind::ItemsToGroup:
        return QStringLiteral(
            "Tato volba přesune označené položky do zvolené skupiny. Vyberte skupinu, do které "
            "chcete položky přesunout.");
    case MoveKind::GroupsToSheet:
        return QStringLiteral(
            "Tato volba přesune označené skupiny do zvoleného listu. Vyberte list, do kterého "
            "chcete skupiny přesunout.");
    case MoveKind::ItemsToSheet:
        break;
    }
    return QStringLiteral(
        "Tato volba přesune označené položky do zvoleného listu. Vyberte list (a skupinu), do "
        "kterého chcete položky přesunout.");
}

void MoveMarkedDialog::chooseSheet() {
    if (m_running || !sheetFieldVisible())
        return;
    if (ShowSheetList(m_session, m_views, SheetListMode::Choose, false,
                      m_sheetId ? m_sheetId : m_activeSheetId) != orv::Outcome::Chosen)
        return;
    const db::Query& sheets = SheetsQuery(m_session);
    if (sheets.eof())
        return;
    m_sheetId = sheets.field(QStringLiteral("ID")).toInt();
    m_sheetName = sheets.field(QStringLiteral("Nazev")).toString();
    m_groupId = 0;
    m_groupName.clear();
}

void MoveMarkedDialog::chooseGroup() {
    if (m_running || !groupFieldVisible())
        return;
    if (m_sheetId == 0) {
        m_session.port->warning(QStringLiteral("Nejprve vyberte list."));
        return;
    }
    qint64 id = 0;
    QString name;
    if (ChooseGroup(m_session, m_views, m_sheetId, &id, &name, groupOrder) == orv::Outcome::Chosen) {
        m_groupId = id;
        m_groupName = name;
    }
}

bool MoveMarkedDialog::moveRow(qint64 id, bool* skippedBasic) {
    db::Connection& c = m_session.agenda;
    MessagePort& port = *m_session.port;
    const QString key = QString::number(id);
    switch (m_kind) {
    case MoveKind::ItemsToGroup:
    case MoveKind::ItemsToSheet:
        // The items take the sheet their group has now (another workstation
        // may have moved the group since it was chosen).
        return db::ExecuteStatement(
                   c,
                   QStringLiteral("UPDATE Zasoby SET Skupina = :Skupina, Sklad = :Sklad WHERE ID = ") + key,
                   {{QStringLiteral("Skupina"), m_groupId}, {QStringLiteral("Sklad"), m_targetSheetId}},
                   port) > 0;
    case MoveKind::GroupsToSheet:
        break;
    }
    const db::ResultSet g = c.select(QStringLiteral("SELECT Zakladni FROM Skupiny WHERE ID = ") + key);
    if (g.rowCount && g.at(0, 0).toBool()) {
        *skippedBasic = true;
        return true;
    }
    // A group without items changes no item row, which is no failure.  A
    // failure's message waits for the end of the transaction.
    try {
        c.execute(QStringLiteral("UPDATE Zasoby SET Sklad = :Sklad WHERE Skupina = ") + key,
                  {{QStringLiteral("Sklad"), m_sheetId}});
    } catch (const db::DbError& e) {
        const QString text = e.withCause(db::writeFailedText());
        c.afterTransaction([&port, text] { port.error(text); });
        return false;
    }
    return db::ExecuteStatement(c, QStringLiteral("UPDATE Skupiny SET Sklad = :Sklad WHERE ID = ") + key,
                                {{QStringLiteral("Sklad"), m_sheetId}}, port) > 0;
}

bool MoveMarkedDialog::isCheckpoint(int index) const {
    // Items are looked after at every fifth row, groups (each moving all its
    // items) after every row.
    return m_kind == MoveKind::GroupsToSheet || index % 5 == 0;
}

bool MoveMarkedDialog::moveBatch(bool* skippedBasic) {
    db::Connection& c = m_session.agenda;
    QString failure;
    QElapsedTimer batch;
    batch.start();
    int next = m_moved;
    try {
        db::Transaction tx(c);
        // The target may have been deleted by another workstation since it
        // was chosen; rows moved there would vanish from every view.
        QString vanished;
        if (m_kind == MoveKind::GroupsToSheet) {
            m_targetSheetId = SheetExists(m_session, m_sheetId) ? m_sheetId : 0;
            if (m_targetSheetId == 0)
                vanished =
                    QStringLiteral("List, do kterého se přesouvá, byl mezitím smazán jiným uživatelem.");
        } else {
            m_targetSheetId = SheetOfGroup(m_session, m_groupId);
            if (m_targetSheetId == 0)
                vanished =
                    QStringLiteral("Skupina, do které se přesouvá, byla mezitím smazána jiným uživatelem.");
        }
        if (!vanished.isEmpty()) {
            const QString text = db::writeFailedText() + QLatin1Char('\n') + vanished;
            c.afterTransaction([this, text] { m_session.port->error(text); });
            return false;
        }
        bool ok = true;
        while (ok && next < rowCount()) {
            ok = moveRow(m_ids[static_cast<std::size_t>(next)], skippedBasic);
            if (!ok)
                break;
            ++next;
            if (isCheckpoint(next - 1) && batch.elapsed() >= m_batchMilliseconds)
                break;
        }
        if (ok) {
            tx.commit();
            m_moved = next;
            return true;
        }
    } catch (const db::DbError& e) {
        // BEGIN or COMMIT refused (another workstation keeps the file busy,
        // the share went away), or a read failed: the guard has rolled back.
        failure = e.text();
    }
    if (!failure.isEmpty())
        m_session.port->error(failure);
    return false;
}

MoveMarkedDialog::Outcome MoveMarkedDialog::accept(MoveProgress& progress) {
    MessagePort& port = *m_session.port;
    if (m_running)
        return Outcome::Stay;
    if (sheetFieldVisible() && m_sheetId == 0) {
        port.warning(QStringLiteral("Musíte vybrat list."));
        return Outcome::Stay;
    }
    if (groupFieldVisible() && m_groupId == 0) {
        port.warning(QStringLiteral("Musíte vybrat skupinu."));
        return Outcome::Stay;
    }
    // Cleared on every way out, a database error included: the dialog's
    // buttons come back and Storno works again.
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) {
            flag = true;
            abort_request::clear();
        }
        ~Running() {
            flag = false;
            abort_request::clear();
        }
    } running(m_running);

    bool skippedBasic = false;
    m_moved = 0;
    m_completed = false;
    progress.moveStarted(rowCount());
    // Each batch is one transaction, committed before the window gets its
    // events, so no other workstation waits for the whole move and
    // "Přerušit" keeps what was moved so far.
    while (m_moved < rowCount()) {
        if (!moveBatch(&skippedBasic)) {
            if (m_moved > 0)
                port.warning(
                    QStringLiteral("Přesunuto bylo %1 z %2 označených řádků; ostatní zůstaly na svém místě.")
                        .arg(m_moved)
                        .arg(rowCount()));
            return m_moved > 0 ? Outcome::PartlyMoved : Outcome::Failed;
        }
        progress.moveProgressed(m_moved);
        if (abort_request::isSet())
            break;
    }
    m_completed = true;
    if (skippedBasic)
        port.warning(QStringLiteral("Upozornění: skupinu # Nezařazeno # nelze mazat/přesouvat."));
    return Outcome::Moved;
}

MoveResult MoveMarked(Session& session, const PriceListViews& views, MoveKind kind, qint64 activeSheetId,
                      std::vector<qint64> ids, const QString& groupOrder) {
    if (!views.moveDialog || ids.empty())
        return MoveResult::NotMoved;
    MoveMarkedDialog dialog(session, views, kind, activeSheetId, std::move(ids));
    dialog.groupOrder = groupOrder;
    views.moveDialog->exec(dialog);
    return dialog.result();
}

} // namespace orv::pricelist

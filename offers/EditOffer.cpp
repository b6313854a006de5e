#include "offers/EditOffer.h"

#include "core/ActionHistory.h"
#include "core/DocumentLinks.h"
#include "core/ProgramSettings.h"
#include "core/Users.h"
#include "core/db/Statements.h"
#include "offers/NumberSeries.h"
#include "offers/OfferList.h"
#include "offers/Templates.h"
#include "pricing/Rounding.h"

#include <QDebug>
#include <QSet>

#include <algorithm>

namespace orv::offers {

namespace {

const ProgramSettings& settingsOf(const Session& session) {
    static const ProgramSettings defaults;
    return session.programSettings ? session.programSettings->values() : defaults;
}

QVariant dateParam(const QDate& d) {
    return d.isValid() ? QVariant(d) : QVariant();
}

QDate dateOf(const db::Field& f) {
    return f.isNull() ? QDate() : f.toDateTime().date();
}

QString savingText() {
    return QStringLiteral("Prosím čekejte... probíhá ukládání nabídky, příp. kopírování dokumentů do sdílené "
                          "složky (to může nějaký čas trvat)");
}

QString lockedOfferText() {
    return QStringLiteral("Doklad je uzamčený, případné změny nebude možné uložit!");
}

// Prices are stored as shown: two decimals.
double shown(double value) {
    return pricing::Quantise(value, 2);
}

db::Params headerParams(const Session& session, const OfferWorkingCopy& copy, bool insert) {
    const OfferHeader& h = copy.header;
    const pricing::DocumentTotals& t = copy.totals;
    db::Params p{
        {QStringLiteral("Doklad"), h.Doklad},
        {QStringLiteral("Popis"), h.Popis},
        {QStringLiteral("ZpPlatby"), h.ZpPlatby},
        {QStringLiteral("Doprava"), h.Doprava},
        {QStringLiteral("DatVystaveni"), dateParam(h.DatVystaveni)},
        {QStringLiteral("DatVyrizeni"), dateParam(h.DatVyrizeni)},
        {QStringLiteral("DatPlatnosti"), dateParam(h.DatPlatnosti)},
        {QStringLiteral("AdrCislo"), h.AdrCislo},
        {QStringLiteral("AdrNazev"), h.AdrNazev},
        {QStringLiteral("AdrUlice"), h.AdrUlice},
        {QStringLiteral("AdrPsc"), h.AdrPsc},
        {QStringLiteral("AdrMisto"), h.AdrMisto},
        {QStringLiteral("AdrICO"), h.AdrICO},
        {QStringLiteral("AdrDIC"), h.AdrDIC},
        {QStringLiteral("Nadpis"), h.Nadpis},
        {QStringLiteral("TextPred"), h.TextPred},
        {QStringLiteral("TextZa"), h.TextZa},
        {QStringLiteral("Poznamka"), h.Poznamka},
        {QStringLiteral("AdrKontakt"), h.AdrKontakt},
        {QStringLiteral("IDStav"), h.IDStav},
        {QStringLiteral("SazDPHZakl"), copy.rates.SazDPHZakl},
        {QStringLiteral("SazDPHSniz"), copy.rates.SazDPHSniz},
        {QStringLiteral("NabZaok"), copy.rates.NabZaok},
        {QStringLiteral("Celkem"), shown(t.curCelkemZaDokladSDPH)},
        {QStringLiteral("CelkemBDPH"), shown(t.curCelkemZaDokladBDPH)},
        {QStringLiteral("Zisk"), shown(t.curZiskCelkem)},
        {QStringLiteral("CelkemNC"), shown(t.curNCBDPHCelkem)},
        {QStringLiteral("CenHladAdr"), h.CenHladAdr},
        {QStringLiteral("CenHladina"), h.CenHladina},
        {QStringLiteral("UpravID"), session.currentUser.uzivId},
    };
    if (insert) {
        p.append(QStringLiteral("VytvorID"), session.currentUser.uzivId);
        p.append(QStringLiteral("Vytvoril"), session.currentUser.jmeno);
        p.append(QStringLiteral("Zamek"), copy.lockFlag);
    } else {
        p.append(QStringLiteral("ID"), copy.id);
    }
    return p;
}

QString headerInsertSql() {
    const QStringList& c = HeaderInsertColumns();
    QStringList params;
    for (const QString& name : c)
        params << QLatin1Char(':') + name;
    return QStringLiteral("INSERT INTO Nabidky (") + c.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + params.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The key is bound like every value, so one prepared statement serves every offer.
QString headerUpdateSql() {
    QStringList sets;
    for (const QString& name : HeaderUpdateColumns())
        sets << name + QStringLiteral(" = :") + name;
    return QStringLiteral("UPDATE Nabidky SET ") + sets.join(QStringLiteral(", ")) +
           QStringLiteral(" WHERE ID = :ID");
}

QString itemInsertSql() {
    const QStringList& c = ItemColumns();
    QStringList params;
    for (const QString& name : c)
        params << QLatin1Char(':') + name;
    return QStringLiteral("INSERT INTO NabPolozky (") + c.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + params.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString itemUpdateSql() {
    QStringList sets;
    for (const QString& name : ItemColumns())
        if (name != QLatin1String("CisloNab"))
            sets << name + QStringLiteral(" = :") + name;
    return QStringLiteral("UPDATE NabPolozky SET ") + sets.join(QStringLiteral(", ")) +
           QStringLiteral(" WHERE ID = :ID");
}

// Stored rows of the offer that the copy no longer names are deleted; then
// new rows are inserted and the others updated, in order of LockID.  False
// after the failure message (shown once the transaction has ended).
bool writeItems(db::Connection& agenda, const OfferWorkingCopy& copy, qint64 offerId, bool isNew,
                MessagePort& port) {
    const QString failure = db::writeFailedText(QStringLiteral("NabPolozky"));
    if (!isNew) {
        QSet<qint64> kept;
        for (const OfferItemRow& row : copy.items)
            if (row.LockID >= 1)
                kept.insert(row.LockID);
        const db::ResultSet stored =
            agenda.select(QStringLiteral("SELECT ID FROM NabPolozky WHERE CisloNab = :CisloNab"),
                          {{QStringLiteral("CisloNab"), offerId}});
        for (int r = 0; r < stored.rowCount; ++r) {
            const qint64 id = stored.at(r, 0).toInt();
            if (kept.contains(id))
                continue;
            if (db::ExecuteStatement(agenda, QStringLiteral("DELETE FROM NabPolozky WHERE ID = :ID"),
                                     {{QStringLiteral("ID"), id}}, port, failure) <= 0)
                return false;
        }
    }
    std::vector<const OfferItemRow*> ordered;
    ordered.reserve(copy.items.size());
    for (const OfferItemRow& row : copy.items)
        ordered.push_back(&row);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const OfferItemRow* a, const OfferItemRow* b) { return a->LockID < b->LockID; });
    static const QString insertSql = itemInsertSql();
    static const QString updateSql = itemUpdateSql();
    for (const OfferItemRow* row : ordered) {
        // A copied offer's rows all insert, whatever ids they came with.
        const bool insert = isNew || row->LockID < 1;
        if (db::ExecuteStatement(agenda, insert ? insertSql : updateSql, ItemParams(*row, offerId, insert),
                                 port, failure) <= 0)
            return false;
    }
    return true;
}

// The document rows; the IDs of rows whose file is to be copied are
// returned beside their source path.
bool writeDocuments(db::Connection& agenda, OfferWorkingCopy& copy, qint64 offerId, bool isNew,
                    MessagePort& port, std::vector<std::pair<qint64, DocumentSource>>* toCopy) {
    const QString failure = db::writeFailedText(QStringLiteral("DokumentyNab"));
    if (!isNew) {
        QSet<qint64> kept;
        for (const OfferDocumentRow& row : copy.documents)
            if (row.ID >= 1)
                kept.insert(row.ID);
        const db::ResultSet stored =
            agenda.select(QStringLiteral("SELECT ID FROM DokumentyNab WHERE CisloNab = :CisloNab"),
                          {{QStringLiteral("CisloNab"), offerId}});
        for (int r = 0; r < stored.rowCount; ++r) {
            const qint64 id = stored.at(r, 0).toInt();
            if (kept.contains(id))
                continue;
            if (db::ExecuteStatement(agenda, QStringLiteral("DELETE FROM DokumentyNab WHERE ID = :ID"),
                                     {{QStringLiteral("ID"), id}}, port, failure) <= 0)
                return false;
        }
    }
    std::vector<OfferDocumentRow*> ordered;
    for (OfferDocumentRow& row : copy.documents)
        ordered.push_back(&row);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const OfferDocumentRow* a, const OfferDocumentRow* b) { return a->ID < b->ID; });
    for (OfferDocumentRow* row : ordered) {
        qint64 id = row->ID;
        if (isNew || id < 1) {
            if (db::ExecuteStatement(
                    agenda,
                    QStringLiteral(
                        "INSERT INTO DokumentyNab (Popis, Soubor, CisloNab) VALUES (:Popis, :Soubor, "
                        ":CisloNab)"),
                    {{QStringLiteral("Popis"), row->Popis},
                     {QStringLiteral("Soubor"), row->File},
                     {QStringLiteral("CisloNab"), offerId}},
                    port, failure) <= 0)
                return false;
            id = agenda.lastInsertId();
        } else if (db::ExecuteStatement(
                       agenda,
                       QStringLiteral(
                           "UPDATE DokumentyNab SET Popis = :Popis, Soubor = :Soubor WHERE ID = :ID"),
                       {{QStringLiteral("Popis"), row->Popis},
                        {QStringLiteral("Soubor"), row->File},
                        {QStringLiteral("ID"), id}},
                       port, failure) <= 0) {
            return false;
        }
        if (row->CopyFile)
            toCopy->emplace_back(id, DocumentSource{row->File, static_cast<int>(row->CopyFrom)});
    }
    return true;
}

bool writeHistory(Session& session, const OfferWorkingCopy& copy, qint64 offerId, bool isNew,
                  MessagePort& port) {
    const ProgramSettings& settings = settingsOf(session);
    if (settings.historyLevel == HistoryLevel::Off)
        return true;
    HistoryEntry e;
    e.action = isNew ? HistoryAction::Created : HistoryAction::Changed;
    e.object = HistoryObject::Offer;
    e.objectId = offerId;
    e.userId = session.currentUser.uzivId;
    e.userName = session.currentUser.jmeno;
    e.description = QStringLiteral("Stav: %1, Celkem s DPH: %2 %3")
                        .arg(OfferStateText(copy.header.IDStav), FormatMoney(copy.totals.curCelkemSDPH),
                             settings.currencySymbol.trimmed());
    if (settings.historyLevel == HistoryLevel::Detailed) {
        // Read inside the save's transaction: the copy is what was just written.
        e.header = SnapshotOf(QStringLiteral("Nabidky"),
                              session.agenda.select(QStringLiteral("SELECT * FROM Nabidky WHERE ID = :ID"),
                                                    {{QStringLiteral("ID"), offerId}}));
        e.items = SnapshotOf(
            QStringLiteral("NabPolozky"),
            session.agenda.select(
                QStringLiteral("SELECT * FROM NabPolozky WHERE CisloNab = :CisloNab ORDER BY Poradi ASC"),
                {{QStringLiteral("CisloNab"), offerId}}));
    }
    return AddAction(session.agenda, e, port);
}

// After the save has committed: each marked file goes into the offer's
// folder, and the links of the copies are rewritten together.
void copyDocuments(Session& session, OfferWorkingCopy& copy, qint64 offerId,
                   const std::vector<std::pair<qint64, DocumentSource>>& toCopy) {
    if (toCopy.empty())
        return;
    MessagePort& port = *session.port;
    std::vector<std::pair<qint64, QString>> links;
    for (const auto& [id, source] : toCopy) {
        const std::optional<QString> link =
            CopyDocumentToSharedFolder(session, source, DocumentOwner::Offer, static_cast<int>(offerId));
        for (OfferDocumentRow& row : copy.documents) {
            if (row.File != source.path || !row.CopyFile)
                continue;
            row.CopyFile = false;
            row.CopyFrom = 0;
            if (link)
                row.File = *link;
            break;
        }
        if (link)
            links.emplace_back(id, *link);
    }
    if (links.empty())
        return;
    const QString failure = db::writeFailedText(QStringLiteral("DokumentyNab"));
    try {
        db::Transaction tx(session.agenda);
        for (const auto& [id, link] : links)
            if (db::ExecuteStatement(
                    session.agenda, QStringLiteral("UPDATE DokumentyNab SET Soubor = :Soubor WHERE ID = :ID"),
                    {{QStringLiteral("Soubor"), link}, {QStringLiteral("ID"), id}}, port, failure) <= 0)
                return;
        tx.commit();
    } catch (const db::DbError& e) {
        qWarning().noquote() << "copyDocuments:" << e.text();
        port.error(e.withCause(failure));
    }
}

} // namespace

pricing::OfferRates CurrentOfferRates(const Session& session) {
    const ProgramSettings& s = settingsOf(session);
    return {
        .SazDPHZakl = s.basicVatRate, .SazDPHSniz = s.reducedVatRate, .NabZaok = s.roundOfferTotal ? 1 : 0};
}

OfferWorkingCopy EmptyOffer(const Session& session) {
    OfferWorkingCopy copy;
    copy.rates = CurrentOfferRates(session);
    copy.header.Nadpis = DefaultOfferHeading();
    copy.header.CenHladAdr = true;
    copy.recalculateTotals();
    return copy;
}

bool LoadOffer(Session& session, qint64 id, bool asCopy, OfferWorkingCopy& copy) {
    db::Connection& agenda = session.agenda;
    const db::ResultSet h =
        agenda.select(QStringLiteral("SELECT * FROM Nabidky WHERE ID = :ID"), {{QStringLiteral("ID"), id}});
    if (h.rowCount == 0)
        return false;
    auto f = [&](const char* name) { return h.at(0, h.indexOf(QString::fromLatin1(name))); };
    OfferHeader& hd = copy.header;
    copy.rates.SazDPHZakl = f("SazDPHZakl").toDouble();
    copy.rates.SazDPHSniz = f("SazDPHSniz").toDouble();
    copy.rates.NabZaok = static_cast<int>(f("NabZaok").toInt());
    hd.Popis = f("Popis").toString();
    hd.Nadpis = f("Nadpis").toString();
    hd.ZpPlatby = f("ZpPlatby").toString();
    hd.Doprava = f("Doprava").toString();
    if (!asCopy) {
        copy.id = id;
        hd.Doklad = f("Doklad").toString();
        copy.existingNumber = true;
        hd.DatVystaveni = dateOf(f("DatVystaveni"));
        hd.DatVyrizeni = dateOf(f("DatVyrizeni"));
        hd.DatPlatnosti = dateOf(f("DatPlatnosti"));
        hd.IDStav = static_cast<int>(f("IDStav").toInt());
        copy.lockFlag = f("Zamek").toBool();
    }
    hd.AdrCislo = f("AdrCislo").toInt();
    hd.AdrNazev = f("AdrNazev").toString();
    hd.AdrUlice = f("AdrUlice").toString();
    hd.AdrPsc = f("AdrPsc").toString();
    hd.AdrMisto = f("AdrMisto").toString();
    hd.AdrICO = f("AdrICO").toString();
    hd.AdrDIC = f("AdrDIC").toString();
    hd.AdrKontakt = f("AdrKontakt").toString();
    hd.TextPred = f("TextPred").toString();
    hd.TextZa = f("TextZa").toString();
    hd.Poznamka = f("Poznamka").toString();
    hd.CenHladAdr = f("CenHladAdr").toBool();
    hd.CenHladina = f("CenHladina").toString();
    copy.addressLevel.clear();
    if (hd.AdrCislo != 0) {
        const db::ResultSet a = agenda.select(QStringLiteral("SELECT CenHladina FROM Adresar WHERE ID = :ID"),
                                              {{QStringLiteral("ID"), hd.AdrCislo}});
        if (a.rowCount > 0)
            copy.addressLevel = a.at(0, 0).toString();
    }

    const db::ResultSet items = agenda.select(
        QStringLiteral("SELECT * FROM NabPolozky WHERE CisloNab = :CisloNab ORDER BY Poradi, ID"),
        {{QStringLiteral("CisloNab"), id}});
    copy.items = ItemsFromRows(items);
    copy.headingCount = 0;
    for (OfferItemRow& row : copy.items) {
        if (asCopy)
            row.LockID = -1;
        if (row.price.Nadpisova)
            ++copy.headingCount;
    }

    const db::ResultSet docs =
        agenda.select(QStringLiteral("SELECT ID, Popis, Soubor FROM DokumentyNab WHERE CisloNab = :CisloNab"),
                      {{QStringLiteral("CisloNab"), id}});
    copy.documents.clear();
    for (int r = 0; r < docs.rowCount; ++r) {
        OfferDocumentRow d;
        d.ID = asCopy ? -1 : docs.at(r, 0).toInt();
        d.Popis = docs.at(r, 1).toString();
        const QString stored = docs.at(r, 2).toString();
        if (asCopy && IsSharedFolderLink(stored)) {
            // The copy's file lies in the source offer's folder until the save copies it.  A link
            // that leads out of that folder is told and kept as stored, never copied.
            const DocumentLinkTarget target =
                ResolveDocumentLink(session, stored, DocumentOwner::Offer, static_cast<int>(id));
            if (target.refusal.isEmpty()) {
                d.File = target.path;
                d.CopyFile = true;
                d.CopyFrom = id;
            } else {
                session.port->error(target.refusal);
                d.File = stored;
            }
        } else {
            d.File = stored;
        }
        copy.documents.push_back(std::move(d));
    }
    std::stable_sort(copy.documents.begin(), copy.documents.end(),
                     [](const OfferDocumentRow& a, const OfferDocumentRow& b) {
                         return a.Popis.localeAwareCompare(b.Popis) < 0;
                     });
    copy.recalculateTotals();
    return true;
}

bool MayLeaveOfferCard(const OfferWorkingCopy& copy, bool askSetting, MessagePort& port) {
    if (!askSetting || !copy.modified)
        return true;
    return port.question(QStringLiteral("Opustit doklad bez uložení ?"));
}

bool ConfirmOfferCard(OfferWorkingCopy& copy, bool isNew, MessagePort& port) {
    OfferHeader& h = copy.header;
    if (!copy.automaticNumber && h.Doklad.trimmed().isEmpty()) {
        port.information(QStringLiteral("Musíte vyplnit číslo dokladu."));
        return false;
    }
    if (isNew && h.AdrCislo == 0 && !h.AdrNazev.trimmed().isEmpty() &&
        !port.question(
            QStringLiteral("Zadaná adresa nemá vazbu na adresář firem (doporučení: pokud je to možné, "
                           "vybírejte adresu z adresáře). Opravdu chcete pokračovat ?")))
        return false;
    if (IsSettledState(h.IDStav)) {
        if (!h.DatVyrizeni.isValid()) {
            if (!port.question(QStringLiteral(
                    "Není vyplněný datum vyřízeni (zamítnutí). Chcete dosadit dnešní datum ?")))
                return false;
            h.DatVyrizeni = QDate::currentDate();
        }
    } else {
        h.DatVyrizeni = QDate();
    }
    return true;
}

SaveResult SaveOffer(Session& session, OfferWorkingCopy& copy, bool isNew) {
    MessagePort& port = *session.port;
    // A disabled OK is not what keeps a read-only offer unchanged.
    if (copy.readOnly) {
        WarnReadOnly(port);
        return {};
    }
    db::Connection& agenda = session.agenda;
    BusyScope busy(port, savingText());

    if (copy.header.Nadpis.isEmpty())
        copy.header.Nadpis = DefaultOfferHeading();
    copy.recalculateTotals();

    if (isNew && copy.automaticNumber) {
        // Taken and committed on its own: a failed save does not return it.
        try {
            copy.header.Doklad = TakeNextNumber(agenda, offerSeriesCode()).documentNumber;
            copy.automaticNumber = false;
        } catch (const db::DbError& e) {
            qWarning().noquote() << "TakeNextNumber:" << e.text();
            busy.hide();
            port.error(e.withCause(db::writeFailedText(QStringLiteral("CisRady"))));
            return {};
        }
    }

    const QString headerFailure = db::writeFailedText(QStringLiteral("Nabidky"));
    qint64 id = isNew ? 0 : copy.id;
    std::vector<std::pair<qint64, DocumentSource>> toCopy;
    try {
        db::Transaction tx(agenda);
        if (isNew) {
            if (db::ExecuteStatement(agenda, headerInsertSql(), headerParams(session, copy, true), port,
                                     headerFailure) <= 0)
                return {};
            id = agenda.select(QStringLiteral("SELECT @@IDENTITY")).at(0, 0).toInt();
        } else if (db::ExecuteStatement(agenda, headerUpdateSql(), headerParams(session, copy, false), port,
                                        headerFailure) <= 0) {
            return {};
        }
        if (!writeItems(agenda, copy, id, isNew, port))
            return {};
        if (!writeDocuments(agenda, copy, id, isNew, port, &toCopy))
            return {};
        if (!writeHistory(session, copy, id, isNew, port))
            return {};
        tx.commit();
    } catch (const db::DbError& e) {
        qWarning().noquote() << "SaveOffer:" << e.text();
        busy.hide();
        port.error(e.withCause(headerFailure));
        return {};
    }

    // Saved: the copy now mirrors the stored rows.
    copy.id = id;
    copy.modified = false;
    copy.existingNumber = true;
    copyDocuments(session, copy, id, toCopy);
    return {true, id};
}

namespace {

// Whether an offer card is open in this session: the list's commands ignore
// a second activation while one runs.
struct OfferCardOpen {
    explicit OfferCardOpen(Session&) {}
    bool open = false;
};

// What every way out of the card undoes, once: the busy note, the record
// lock, the list's filter and position, the re-entry mark.
class CardScope {
public:
    CardScope(bool& open, OfferListState& state) : m_open(open), m_state(state) { m_open = true; }
    CardScope(const CardScope&) = delete;
    CardScope& operator=(const CardScope&) = delete;
    ~CardScope() {
        hideBusy();
        releaseLock();
        if (m_listTaken)
            restoreList();
        m_open = false;
    }

    std::optional<BusyScope> busy;
    RecordLock lock;
    QString lockPath;
    // The row the list returns to; 0 for none.
    qint64 returnTo = 0;

    void hideBusy() {
        if (busy)
            busy->hide();
    }
    void releaseLock() {
        if (lock.handle.isHeld())
            ReleaseLock(lock.handle, lockPath);
    }
    // The card works on the whole list; its filter comes back at the end.
    void takeList(db::Query& list, qint64 currentId) {
        m_list = &list;
        m_filter = list.isFiltered() ? list.filterText() : QString();
        m_listTaken = true;
        if (!m_filter.isEmpty()) {
            list.clearFilter();
            list.locate(currentId);
        }
    }
    // Puts the list back now rather than at the scope's end.
    void restoreList() {
        m_listTaken = false;
        try {
            // The filter narrows the rows already read: the saved offer comes in with the re-read.
            if (!m_filter.isEmpty())
                m_list->setFilter(m_filter);
            m_list->requery();
            if (returnTo > 0)
                m_list->locate(returnTo);
        } catch (const db::DbError& e) {
            qWarning().noquote() << "EditOffer list:" << e.text();
        }
        m_state.changed();
    }

private:
    bool& m_open;
    OfferListState& m_state;
    db::Query* m_list = nullptr;
    QString m_filter;
    bool m_listTaken = false;
};

} // namespace

bool EditOffer(Session& session, OfferEditMode mode, OfferViews& views) {
    OfferListState& state = OfferList(session);
    MessagePort& port = *session.port;
    bool& open = session.subsystemState<OfferCardOpen>().open;
    if (open)
        return false;
    CardScope scope(open, state);

    const bool isNew = mode != OfferEditMode::Existing;
    bool readOnly = false;
    if (!CheckAccess(session.currentUser, Module::Offers, isNew ? Operation::Create : Operation::OpenRecord,
                     port, &readOnly))
        return false;

    db::Query& list = state.list();
    state.marks.clear();
    qint64 sourceId = 0;
    if (mode != OfferEditMode::New) {
        scope.busy.emplace(port, QStringLiteral("Načítám doklad\nprosím čekejte..."));
        if (RefreshCurrentRecord(list) != Outcome::Done) {
            scope.hideBusy();
            port.warning(recordVanishedText());
            state.changed();
            return false;
        }
        sourceId = state.currentId();
    }
    scope.takeList(list, sourceId);
    scope.returnTo = sourceId;

    OfferWorkingCopy copy = EmptyOffer(session);
    copy.sumMarked = state.sumMarked;
    if (mode == OfferEditMode::Existing)
        scope.lockPath = RecordLockPath(session, QStringLiteral("Nabidky"), sourceId, false);
    try {
        if (mode == OfferEditMode::Existing) {
            // Tested and taken in one step, so no other workstation slips in between.
            scope.lock = LockRecordForEdit(scope.lockPath, port);
            if (scope.lock.outcome == RecordLock::Outcome::Failed) {
                scope.hideBusy();
                return false;
            }
            if (scope.lock.outcome != RecordLock::Outcome::Taken)
                readOnly = true;
        }
        if (mode != OfferEditMode::New && !LoadOffer(session, sourceId, mode == OfferEditMode::Copy, copy)) {
            scope.hideBusy();
            scope.releaseLock();
            port.warning(recordVanishedText());
            scope.returnTo = 0;
            return false;
        }
        if (mode == OfferEditMode::New) {
            // A default naming a deleted template simply finds nothing.
            if (const std::optional<TemplateTexts> t =
                    FindTemplate(session.agenda, settingsOf(session).profile.defaultTemplate))
                OfferCard::applyTemplate(copy, *t);
        }
    } catch (const db::DbError& e) {
        scope.hideBusy();
        scope.releaseLock();
        port.error(e.text());
        return false;
    }
    if (isNew) {
        copy.id = 0;
        copy.header.IDStav = static_cast<int>(OfferState::InPreparation);
        copy.header.DatVystaveni = QDate::currentDate();
        copy.header.DatVyrizeni = QDate();
        copy.header.DatPlatnosti = QDate();
        copy.header.Doklad.clear();
        copy.automaticNumber = true;
        copy.existingNumber = false;
        copy.lockFlag = false;
    }
    copy.recalculateTotals();
    scope.hideBusy();

    if (mode == OfferEditMode::Copy && views.dialogs) {
        const ProgramSettings& s = settingsOf(session);
        if (CompareVatRates(copy, s.basicVatRate, s.reducedVatRate).differs())
            RunApplyCurrentVatRates(copy, s.basicVatRate, s.reducedVatRate, *views.dialogs);
    }
    if (copy.lockFlag && !readOnly) {
        port.information(lockedOfferText());
        readOnly = true;
    }
    copy.readOnly = readOnly;
    SaveResult result;
    // Saved while the card is still open: a refused save leaves the typed
    // work in front of the user, who may correct it and press OK again.
    copy.check = [&](OfferWorkingCopy& c) {
        // Refused before the card's questions: their answers could not be kept.
        if (c.readOnly) {
            WarnReadOnly(port);
            return false;
        }
        if (!ConfirmOfferCard(c, isNew, port))
            return false;
        result = SaveOffer(session, c, isNew);
        return result.saved;
    };

    if (views.card)
        views.card->exec(copy);
    state.sumMarked = copy.sumMarked;

    // Common end, also after Storno; the printing below needs the list back first.
    scope.releaseLock();
    if (result.saved)
        scope.returnTo = result.id;
    scope.restoreList();
    if (result.saved && isNew && list.locate(result.id) == false)
        port.error(db::newRecordNotFoundText());
    // Printed once the list stands on the new offer: marking it sent after
    // the print works on the list's current offer.
    else if (result.saved && isNew && settingsOf(session).profile.printAfterNewOffer && views.printNewOffer)
        views.printNewOffer(result.id);
    if (result.saved)
        state.refreshPriceList();
    return result.saved;
}

} // namespace orv::offers

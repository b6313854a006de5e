#include "pricelist/Repricing.h"

#include "core/Locks.h"
#include "core/TableStamps.h"
#include "core/db/OleDate.h"
#include "core/db/Params.h"
#include "core/db/Query.h"
#include "core/db/Statements.h"
#include "core/schema/Upgrade.h"
#include "pricelist/Groups.h"
#include "pricelist/ItemCard.h"
#include "pricelist/Sheets.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace orv::pricelist {

namespace pp = orv::pricing;

// ----- Texts -----

QString repricingHeading() {
    return QStringLiteral("Vítá Vás průvodce přeceněním nákupních a prodejních cen v ceníku.");
}

QString bulkSetHeading() {
    return QStringLiteral(
        "Vítá Vás průvodce hromadným nastavením údajů na položkách v ceníku. Funkce hromadně nastaví "
        "vybrané textové údaje na položkách v ceníku. Pokud chcete nastavit cenové údaje (změna ceny, "
        "marže, atd.), použijte funkci \"Přecenění nákupních a prodejních cen\".");
}

QString repricingFinishedText() {
    return QStringLiteral("Přecenění položek bylo dokončeno.");
}

QString bulkSetFinishedText() {
    return QStringLiteral("Nastavení údajů na položkách bylo dokončeno.");
}

QString priceGroupsOverrideText() {
    return QStringLiteral(
        "Pozor: hodnoty nastavené v cenové skupině mají přednost! Proměnné označené *) proto mohou mít po "
        "přepočtu jinou hodnotu, než je nastavené v této funkci.");
}

QString filterIncompleteText() {
    return QStringLiteral(
        "Nastavte správně filtr nebo jej vypněte (zaškrtněte \"Provést změny na všech položkách...\").");
}

QString chooseSheetText() {
    return QStringLiteral("Vyberte list nebo filtr vypněte.");
}

QString chooseGroupText() {
    return QStringLiteral("Vyberte skupinu nebo filtr vypněte.");
}

QString identifiersMissingText() {
    return QStringLiteral(
        "Vyberte alespoň jeden identifikátor, který chcete přidat/odebrat nebo tuto funkci vypněte. "
        "Chcete-li odebrat všechny identifikátory na položce, zvolte \"Nastavit jednotně\" a políčko "
        "Identifikátory ponechte prázdné.");
}

QString identifiersTooLongLine(const QString& popis) {
    return QStringLiteral("Položka \"") + popis +
           QStringLiteral("\": nelze přidat nové Identifikátory, řetězec může mít max. 255 znaků");
}

namespace {

QString openElsewhereLine(const QString& popis) {
    return QStringLiteral("Položka \"") + popis +
           QStringLiteral("\": je otevřená na jiné stanici, zůstala beze změny");
}

QString openedDuringPassLine(const QString& popis) {
    return QStringLiteral("Položka \"") + popis +
           QStringLiteral("\": byla během operace otevřena na jiné stanici; po jejím uložení tam "
                          "zkontrolujte ceny");
}

QString passFailedText(bool repricing) {
    return repricing ? QStringLiteral("Přecenění se nepodařilo dokončit, ceník zůstal beze změny.")
                     : QStringLiteral("Nastavení údajů se nepodařilo dokončit, ceník zůstal beze změny.");
}

QString abortedText(bool repricing, int done, int inScope) {
    return (repricing ? QStringLiteral("Přecenění bylo přerušeno: přeceněno bylo %1 z %2 položek, ostatní "
                                       "zůstaly beze změny.")
                      : QStringLiteral("Nastavení údajů bylo přerušeno: změněno bylo %1 z %2 položek, "
                                       "ostatní zůstaly beze změny."))
        .arg(done)
        .arg(inScope);
}

// Items whose card is open on another workstation, by the lock files of the company's items. The
// folder is listed at the start and again before the commit instead of testing a file per item.
class OpenElsewhere {
public:
    explicit OpenElsewhere(const Session& session)
        : m_session(session), m_prefix(QLatin1Char('~') + session.companyName + QStringLiteral("~Zasoby~")) {
        refresh();
    }
    void refresh() {
        m_files.clear();
        const QDir folder(m_session.lockFolder());
        const QStringList names =
            folder.entryList({m_prefix + QStringLiteral("*.lck")}, QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : names) {
            bool ok = false;
            const qint64 id = name.mid(m_prefix.size(), name.size() - m_prefix.size() - 4).toLongLong(&ok);
            if (ok)
                m_files.insert(id);
        }
    }
    // A lock file nobody holds is stale; one that cannot be tested counts as held.
    bool isOpen(qint64 id) const {
        return m_files.contains(id) &&
               IsLockedByOther(RecordLockPath(m_session, QStringLiteral("Zasoby"), id, false));
    }

private:
    const Session& m_session;
    QString m_prefix;
    QSet<qint64> m_files;
};

// Stamps touched before and after a pass, none written per statement in between.
class StampSuspension {
public:
    explicit StampSuspension(Session& session) : m_stamps(session.tableStamps.get()) {
        if (!m_stamps)
            return;
        touch();
        m_stamps->setStampsSuspended(true);
    }
    ~StampSuspension() {
        if (!m_stamps)
            return;
        m_stamps->setStampsSuspended(false);
        touch();
    }
    StampSuspension(const StampSuspension&) = delete;
    StampSuspension& operator=(const StampSuspension&) = delete;

private:
    void touch() {
        m_stamps->TouchTableStamp(QStringLiteral("Zasoby"));
        m_stamps->TouchTableStamp(QStringLiteral("Skupiny"));
    }
    TableStamps* m_stamps;
};

// The items of a pass in the order they are walked: one or more work queries (one per marked group),
// each with the rows to visit.
struct Segment {
    std::unique_ptr<db::Query> query;
    std::vector<int> rows;
    QString label; // "[skupina Název]" for marked groups
};

QString idList(const std::vector<qint64>& ids) {
    QString s;
    s.reserve(static_cast<qsizetype>(ids.size()) * 7);
    for (qint64 id : ids) {
        if (!s.isEmpty())
            s += QLatin1Char(',');
        s += QString::number(id);
    }
    return s;
}

// `columns`: what the pass reads of each row. The window's item filter over marked groups may name any
// column, so those are read whole.
std::vector<Segment> readScope(Session& session, const PassScope& scope, const QString& chosenWhere,
                               const db::Params& chosenParams, const QString& columns) {
    db::Connection& agenda = session.agenda;
    const QString select = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM Zasoby");
    std::vector<Segment> segments;
    switch (scope.kind) {
    case BulkScope::Chosen: {
        Segment s;
        s.query = std::make_unique<db::Query>(agenda, select + chosenWhere + QStringLiteral(" ORDER BY ID"),
                                              chosenParams);
        s.query->open();
        s.rows.resize(static_cast<std::size_t>(s.query->rowCount()));
        for (int r = 0; r < s.query->rowCount(); ++r)
            s.rows[static_cast<std::size_t>(r)] = r;
        segments.push_back(std::move(s));
        break;
    }
    case BulkScope::MarkedGroups:
        for (qint64 group : scope.ids) {
            Segment s;
            const db::ResultSet name = agenda.select(QStringLiteral("SELECT Nazev FROM Skupiny WHERE ID = ") +
                                                     QString::number(group));
            if (name.rowCount == 0)
                continue; // deleted meanwhile on another workstation
            s.label = QStringLiteral("[skupina ") + name.at(0, 0).toString() + QLatin1Char(']');
            s.query = std::make_unique<db::Query>(
                agenda, (scope.itemFilterText.isEmpty() ? select : QStringLiteral("SELECT * FROM Zasoby")) +
                            QStringLiteral(" WHERE Skupina = ") + QString::number(group) +
                            QStringLiteral(" ORDER BY ID"));
            s.query->open();
            // The window's item filter narrows each group's items as it does in the window.
            if (!scope.itemFilterText.isEmpty())
                s.query->setFilter(scope.itemFilterText);
            for (int r = 0; r < s.query->rowCount(); ++r)
                s.rows.push_back(r);
            segments.push_back(std::move(s));
        }
        break;
    case BulkScope::MarkedItems: {
        Segment s;
        s.query = std::make_unique<db::Query>(agenda, select + QStringLiteral(" WHERE ID IN (") +
                                                          idList(scope.ids) + QLatin1Char(')'));
        if (!scope.ids.empty())
            s.query->open();
        QHash<qint64, int> rowOf;
        const int idColumn = s.query->isOpen() ? s.query->columnIndex(QStringLiteral("ID")) : -1;
        for (int r = 0; s.query->isOpen() && r < s.query->rowCount(); ++r)
            rowOf.insert(s.query->field(r, idColumn).toInt(), r);
        // In mark order; items deleted meanwhile are simply gone.
        for (qint64 id : scope.ids) {
            const auto it = rowOf.constFind(id);
            if (it != rowOf.constEnd())
                s.rows.push_back(it.value());
        }
        segments.push_back(std::move(s));
        break;
    }
    }
    return segments;
}

int totalRows(const std::vector<Segment>& segments) {
    int n = 0;
    for (const Segment& s : segments)
        n += static_cast<int>(s.rows.size());
    return n;
}

// A write that changed no row or failed: the pass rolls back.
struct PassFailure {
    QString text;
};

// The end of a pass's transaction: cards opened elsewhere while it ran are
// reported (they read the old values and may write them back), then the commit.
void commitPass(db::Transaction& tx, OpenElsewhere& elsewhere,
                const std::vector<std::pair<qint64, QString>>& touched, bool aborted, PassResult& r) {
    elsewhere.refresh();
    for (const auto& [id, popis] : touched)
        if (elsewhere.isOpen(id))
            r.skipped << openedDuringPassLine(popis);
    tx.commit();
    r.done = static_cast<int>(touched.size());
    r.outcome = aborted ? PassResult::Outcome::Aborted : PassResult::Outcome::Finished;
}

// A pass that rolled back: nothing was changed.
void failPass(PassResult& r, QString& failure, const QString& text) {
    failure = text;
    r.outcome = PassResult::Outcome::Failed;
    r.done = 0;
}

void executeOne(db::Connection& agenda, const QString& sql, const db::Params& params) {
    if (agenda.execute(sql, params) != 1)
        throw PassFailure{db::writeFailedText(QStringLiteral("Zasoby"))};
}

bool accessAllowed(Session& session, Right right) {
    MessagePort& port = *session.port;
    const AccessLevel level = session.currentUser.level(Module::PriceList);
    if (level == AccessLevel::ReadOnly || level == AccessLevel::NoAccess || !session.currentUser.has(right)) {
        DenyAccess(port);
        return false;
    }
    return true;
}

double passMark() {
    return db::toOleDate(QDateTime::currentDateTime());
}

// The messages of a pass, after its transaction.
void tellResult(Session& session, const PassResult& r, bool repricing, const QString& failure) {
    MessagePort& port = *session.port;
    if (r.outcome == PassResult::Outcome::Failed) {
        port.error(failure.isEmpty() ? passFailedText(repricing)
                                     : failure + QLatin1Char('\n') + passFailedText(repricing));
        return;
    }
    if (!r.skipped.isEmpty())
        port.informationWindow(QStringLiteral("Při hromadné operaci došlo k těmto chybám:"), r.skipped);
    if (r.outcome == PassResult::Outcome::Finished)
        port.information(repricing ? repricingFinishedText() : bulkSetFinishedText());
    else if (r.outcome == PassResult::Outcome::Aborted)
        port.information(abortedText(repricing, r.done, r.inScope));
}

} // namespace

// ----- Scope and statements -----

QString repricingScopeWhere(const ScopeFilter& filter) {
    if (filter.allItems)
        return {};
    QString where;
    auto add = [&where](const QString& condition) {
        where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + condition;
    };
    if (filter.byGroup)
        add(QStringLiteral("(Skupina = ") + QString::number(filter.groupId) + QLatin1Char(')'));
    if (filter.bySheet)
        add(QStringLiteral("(Sklad = ") + QString::number(filter.sheetId) + QLatin1Char(')'));
    if (filter.byVat)
        add(QStringLiteral("(SazbaDPH = :SazbaDPH)"));
    return where;
}

QString bulkSetScopeWhere(const ScopeFilter& filter) {
    if (filter.allItems)
        return {};
    if (filter.byGroup)
        return QStringLiteral(" WHERE Skupina = ") + QString::number(filter.groupId);
    return QStringLiteral(" WHERE Sklad = ") + QString::number(filter.sheetId);
}

QString repricingPhaseOneSql(const RepricingSettings& s) {
    QString sql = QStringLiteral("UPDATE Zasoby SET Znacka = :Znacka, Chyba = :Chyba");
    if (s.setVat)
        sql += QStringLiteral(", SazbaDPH = :SazbaDPH");
    if (s.setPurchase)
        sql += QStringLiteral(", NakCena = :NakCena");
    if (s.setMargin)
        sql += QStringLiteral(", Marze = :Marze");
    if (s.setRabat)
        sql += QStringLiteral(", Rabat = :Rabat");
    if (s.setBasicPrice)
        sql += QStringLiteral(", PrCenaSDPH = :PrCenaSDPH, PrCenaBDPH = :PrCenaBDPH");
    if (s.setPriceGroup)
        sql += QStringLiteral(", CenSkupina = :CenSkupina");
    if (s.setRounding)
        sql += QStringLiteral(", Zaok = :Zaok");
    if (s.setPriceType)
        sql += QStringLiteral(", SDPH = :SDPH");
    if (s.setRecompute)
        sql += QStringLiteral(", Prepocitat = :Prepocitat, TypHodnoty = :TypHodnoty");
    return sql + QStringLiteral(" WHERE ID = :ID");
}

QString bulkSetSql(const BulkSetFields& f) {
    QString sql = QStringLiteral("UPDATE Zasoby SET Znacka = :Znacka");
    if (f.setPopis)
        sql += QStringLiteral(", Popis = :Popis");
    if (f.setKatalog)
        sql += QStringLiteral(", Katalog = :Katalog");
    if (f.setBarCode)
        sql += QStringLiteral(", BarCode = :BarCode");
    if (f.setPlu)
        sql += QStringLiteral(", PLU = :PLU");
    if (f.setZkratka)
        sql += QStringLiteral(", Zkratka = :Zkratka");
    if (f.setTextMJ)
        sql += QStringLiteral(", TextMJ = :TextMJ");
    if (f.setPoznamka)
        sql += QStringLiteral(", Poznamka = :Poznamka");
    if (f.setIdentif)
        sql += QStringLiteral(", Identif = :Identif");
    if (f.setDostupnost)
        sql += QStringLiteral(", Dostupnost = :Dostupnost");
    return sql + QStringLiteral(" WHERE ID = :ID");
}

// ----- Repricing -----

namespace {

// The columns the first phase starts from, looked up once per work query.
struct PhaseOneColumns {
    int id, nakCena, marze, rabat, sdph, gross, net;
    explicit PhaseOneColumns(const db::Query& q)
        : id(q.columnIndex(QStringLiteral("ID"))), nakCena(q.columnIndex(QStringLiteral("NakCena"))),
          marze(q.columnIndex(QStringLiteral("Marze"))), rabat(q.columnIndex(QStringLiteral("Rabat"))),
          sdph(q.columnIndex(QStringLiteral("SDPH"))), gross(q.columnIndex(QStringLiteral("PrCenaSDPH"))),
          net(q.columnIndex(QStringLiteral("PrCenaBDPH"))) {}
};

// The values of the first phase for one item (the scope query's current row).
db::Params phaseOneParams(const RepricingSettings& s, const db::Query& q, const PhaseOneColumns& c,
                          double mark) {
    const int row = q.position();
    auto f = [&](int column) { return q.field(row, column); };
    db::Params p;
    p.append(QStringLiteral("Znacka"), mark).append(QStringLiteral("Chyba"), true);
    if (s.setVat)
        p.append(QStringLiteral("SazbaDPH"), s.vatRate);
    if (s.setPurchase)
        p.append(QStringLiteral("NakCena"),
                 pp::RepricedPrice(s.purchaseHow, s.purchaseAmount, f(c.nakCena).toDouble()));
    if (s.setMargin)
        p.append(QStringLiteral("Marze"),
                 pp::RepricedPercent(s.marginHow, s.marginAmount, f(c.marze).toDouble()));
    if (s.setRabat)
        p.append(QStringLiteral("Rabat"),
                 pp::RepricedPercent(s.rabatHow, s.rabatAmount, f(c.rabat).toDouble()));
    if (s.setBasicPrice) {
        const double old = f(f(c.sdph).toBool() ? c.gross : c.net).toDouble();
        // Both columns get the same number; the second phase takes the one SDPH names as entered.
        const double price = pp::RepricedPrice(s.basicPriceHow, s.basicPriceAmount, old);
        p.append(QStringLiteral("PrCenaSDPH"), price).append(QStringLiteral("PrCenaBDPH"), price);
    }
    if (s.setPriceGroup)
        p.append(QStringLiteral("CenSkupina"), s.priceGroup);
    if (s.setRounding)
        p.append(QStringLiteral("Zaok"), s.zaok);
    if (s.setPriceType)
        p.append(QStringLiteral("SDPH"), s.withVat);
    if (s.setRecompute)
        p.append(QStringLiteral("Prepocitat"), s.recompute)
            .append(QStringLiteral("TypHodnoty"), s.typHodnoty);
    p.append(QStringLiteral("ID"), f(c.id).toInt());
    return p;
}

// How many marked rows the second phase reads at a time: a read of every row at once costs more in
// memory growth than the statement itself.
constexpr std::size_t kPhaseTwoChunk = 1000;

} // namespace

PassResult PerformRepricing(Session& session, const PassScope& scope, const RepricingSettings& settings,
                            bool withSettings, BulkProgress& progress) {
    PassResult r;
    db::Connection& agenda = session.agenda;
    withSettings = withSettings && settings.anyTicked();
    if (!accessAllowed(session, Right::BulkRepricing))
        return r;
    progress.phase(QStringLiteral("Kontrola cenových hladin, prosím čekejte..."));
    if (CheckPriceGroups(session) != Outcome::Done)
        return r;

    QString failure;
    {
        StampSuspension stamps(session);
        abort_request::clear();
        progress.setValue(0);
        progress.setAbortable(true);
        progress.phase(QStringLiteral("Přepočet cen"));
        try {
            db::Transaction tx(agenda);
            // Read under the write lock: no group changes while its items are recomputed.
            const PriceGroupSet groups = ReadPriceGroupSet(agenda);
            SilentItemSave silent(session, groups);
            const double mark = passMark();
            const QString sql = repricingPhaseOneSql(settings);
            db::Params where;
            if (scope.kind == BulkScope::Chosen && !scope.filter.allItems && scope.filter.byVat)
                where.set(QStringLiteral("SazbaDPH"), scope.filter.vatRate);
            // The first phase reads what its values start from; the silent save what it recomputes.
            const QString columns =
                withSettings
                    ? QStringLiteral("ID, Popis, NakCena, Marze, Rabat, SDPH, PrCenaSDPH, PrCenaBDPH")
                    : itemSilentColumns();
            std::vector<Segment> segments =
                readScope(session, scope, repricingScopeWhere(scope.filter), where, columns);
            r.inScope = totalRows(segments);
            OpenElsewhere elsewhere(session);
            std::vector<std::pair<qint64, QString>> touched;
            touched.reserve(static_cast<std::size_t>(r.inScope));
            if (withSettings)
                progress.phase(QStringLiteral("I. fáze: nastavení údajů na položkách"));
            bool aborted = false;
            int counter = 0;
            if (scope.kind != BulkScope::MarkedGroups)
                progress.setMaximum(r.inScope);
            for (Segment& segment : segments) {
                if (aborted)
                    break;
                db::Query& q = *segment.query;
                const PhaseOneColumns columns1(q);
                const int popisColumn = q.columnIndex(QStringLiteral("Popis"));
                if (scope.kind == BulkScope::MarkedGroups) {
                    progress.groupLabel(segment.label);
                    progress.setMaximum(static_cast<int>(segment.rows.size()));
                    counter = 0;
                }
                for (int row : segment.rows) {
                    q.setPosition(row);
                    const qint64 id = q.field(row, columns1.id).toInt();
                    const QString popis = q.field(row, popisColumn).toString();
                    if (elsewhere.isOpen(id)) {
                        r.skipped << openElsewhereLine(popis);
                    } else if (withSettings) {
                        executeOne(agenda, sql, phaseOneParams(settings, q, columns1, mark));
                        touched.emplace_back(id, popis);
                    } else {
                        if (silent.save(q) != Outcome::Saved)
                            throw PassFailure{};
                        touched.emplace_back(id, popis);
                    }
                    ++counter;
                    if (counter % 5 == 0) {
                        progress.setValue(counter);
                        progress.checkpoint();
                        if (abort_request::isSet()) {
                            aborted = true;
                            break;
                        }
                    }
                }
            }
            progress.groupLabel({});
            if (withSettings) {
                // Every item the first phase changed is re-saved, also after "Přerušit": no item is left
                // with new values and old prices.
                abort_request::clear();
                progress.setAbortable(false);
                progress.phase(QStringLiteral(
                    "II. fáze: přepočet cen aktualizovaných položek [počkejte prosím na dokončení...]"));
                // Exactly the rows the first phase marked, read a chunk of keys at a time.
                std::vector<qint64> ids;
                ids.reserve(touched.size());
                for (const auto& t : touched)
                    ids.push_back(t.first);
                std::sort(ids.begin(), ids.end());
                progress.setMaximum(static_cast<int>(ids.size()));
                progress.setValue(0);
                const QString secondSql =
                    QStringLiteral("SELECT ") + itemSilentColumns() +
                    QStringLiteral(" FROM Zasoby WHERE Chyba = True AND Znacka = :CasZnacka "
                                   "AND ID >= :Od AND ID <= :Do ORDER BY ID");
                int n = 0;
                for (std::size_t from = 0; from < ids.size(); from += kPhaseTwoChunk) {
                    const std::size_t to = std::min(ids.size(), from + kPhaseTwoChunk) - 1;
                    db::Query second(agenda, secondSql,
                                     {{QStringLiteral("CasZnacka"), mark},
                                      {QStringLiteral("Od"), ids[from]},
                                      {QStringLiteral("Do"), ids[to]}});
                    second.open();
                    for (second.first(); !second.eof(); second.next()) {
                        if (silent.save(second) != Outcome::Saved)
                            throw PassFailure{};
                        if (++n % 5 == 0) {
                            progress.setValue(n);
                            progress.checkpoint();
                        }
                    }
                }
                // Every marked row has been re-saved: none may keep Chyba from this pass.
                if (n != static_cast<int>(ids.size()))
                    throw PassFailure{db::writeFailedText(QStringLiteral("Zasoby"))};
            }
            commitPass(tx, elsewhere, touched, aborted, r);
        } catch (const PassFailure& f) {
            failPass(r, failure, f.text);
        } catch (const db::DbError& e) {
            qWarning().noquote() << "PerformRepricing:" << e.text();
            failPass(r, failure, e.withCause(db::writeFailedText(QStringLiteral("Zasoby"))));
        }
        progress.setValue(r.inScope);
        abort_request::clear();
    }
    tellResult(session, r, true, failure);
    return r;
}

// ----- Bulk setting -----

PassResult PerformBulkSet(Session& session, const PassScope& scope, const BulkSetFields& fields,
                          BulkProgress& progress) {
    PassResult r;
    db::Connection& agenda = session.agenda;
    if (!accessAllowed(session, Right::BulkSetting))
        return r;
    QString failure;
    {
        abort_request::clear();
        StampSuspension stamps(session);
        progress.setValue(0);
        progress.setAbortable(true);
        progress.phase(QStringLiteral("Nastavení údajů na položkách, prosím čekejte..."));
        try {
            db::Transaction tx(agenda);
            const double mark = passMark();
            const QString sql = bulkSetSql(fields);
            // Values of ticked fields are the same for every item.
            db::Params common;
            common.append(QStringLiteral("Znacka"), mark);
            if (fields.setPopis)
                common.append(QStringLiteral("Popis"), fields.popis);
            if (fields.setKatalog)
                common.append(QStringLiteral("Katalog"), fields.katalog);
            if (fields.setBarCode)
                common.append(QStringLiteral("BarCode"), fields.barCode);
            if (fields.setPlu)
                common.append(QStringLiteral("PLU"), fields.plu);
            if (fields.setZkratka)
                common.append(QStringLiteral("Zkratka"), fields.zkratka);
            if (fields.setTextMJ)
                common.append(QStringLiteral("TextMJ"), fields.textMJ);
            if (fields.setPoznamka)
                common.append(QStringLiteral("Poznamka"), fields.poznamka);
            const bool identifPerItem = fields.setIdentif && fields.identifAction != IdentifierAction::Set;
            if (fields.setIdentif && !identifPerItem)
                common.append(QStringLiteral("Identif"), fields.identif);
            if (fields.setDostupnost)
                common.append(QStringLiteral("Dostupnost"), availabilityLetter(fields.dostupnost));

            std::vector<Segment> segments = readScope(session, scope, bulkSetScopeWhere(scope.filter), {},
                                                      QStringLiteral("ID, Popis, Identif"));
            r.inScope = totalRows(segments);
            OpenElsewhere elsewhere(session);
            std::vector<std::pair<qint64, QString>> touched;
            bool aborted = false;
            int counter = 0;
            if (scope.kind != BulkScope::MarkedGroups)
                progress.setMaximum(r.inScope);
            for (Segment& segment : segments) {
                if (aborted)
                    break;
                db::Query& q = *segment.query;
                if (scope.kind == BulkScope::MarkedGroups) {
                    progress.groupLabel(segment.label);
                    progress.setMaximum(static_cast<int>(segment.rows.size()));
                    counter = 0;
                }
                for (int row : segment.rows) {
                    q.setPosition(row);
                    const qint64 id = q.field(QStringLiteral("ID")).toInt();
                    const QString popis = q.field(QStringLiteral("Popis")).toString();
                    if (elsewhere.isOpen(id)) {
                        r.skipped << openElsewhereLine(popis);
                    } else {
                        db::Params p = common;
                        if (identifPerItem) {
                            const QString old = q.field(QStringLiteral("Identif")).toString();
                            QString combined = fields.identifAction == IdentifierAction::Add
                                                   ? AddIdentifiers(old, fields.identif)
                                                   : RemoveIdentifiers(old, fields.identif);
                            if (combined.size() > kMaxIdentifierString) {
                                r.skipped << identifiersTooLongLine(popis);
                                combined = old;
                            }
                            p.append(QStringLiteral("Identif"), combined);
                        }
                        p.append(QStringLiteral("ID"), id);
                        executeOne(agenda, sql, p);
                        touched.emplace_back(id, popis);
                    }
                    ++counter;
                    if (counter % 5 == 0) {
                        progress.setValue(counter);
                        progress.checkpoint();
                        if (abort_request::isSet()) {
                            aborted = true;
                            break;
                        }
                    }
                }
            }
            progress.groupLabel({});
            commitPass(tx, elsewhere, touched, aborted, r);
        } catch (const PassFailure& f) {
            failPass(r, failure, f.text);
        } catch (const db::DbError& e) {
            qWarning().noquote() << "PerformBulkSet:" << e.text();
            failPass(r, failure, e.withCause(db::writeFailedText(QStringLiteral("Zasoby"))));
        }
        progress.setValue(r.inScope);
        abort_request::clear();
    }
    tellResult(session, r, false, failure);
    return r;
}

// ----- The wizards -----

BulkWizardBase::BulkWizardBase(Session& session, const BulkWizardServices& services, BulkScope scope)
    : m_session(session), m_services(services), m_scope(scope) {}

QString BulkWizardBase::othersWarning() const {
    if (!m_others)
        return {};
    return QStringLiteral(
        "Upozornění: na některé další stanici v síti je nyní spuštěný tento program - to sice přímo "
        "neznemožňuje použití této funkce, celá operace však může být výrazně pomalejší. Pokud je to "
        "možné, ukončete na ostatních stanicích program.");
}

QString BulkWizardBase::scopeTip() const {
    if (m_scope == BulkScope::Chosen)
        return {};
    return QStringLiteral(
        "Tip: pokud chcete operaci provést v celém listu (nebo celé skupině), je vhodnější tuto funkci "
        "spustit z hlavní plochy volbou Ostatní / Operace s ceníkem >> přecenění nákupních a prodejních "
        "cen.");
}

QString BulkWizardBase::backupWarning() {
    return QStringLiteral(
        "                   provedené změny budou nevratné! Před spuštěním funkce proto doporučujeme "
        "provést zálohu dat (volba Ostatní / Zálohování >> Vytvoření zálohy).");
}

void BulkWizardBase::setAllItems(bool on) {
    filter.allItems = on;
    if (on) {
        filter.bySheet = false;
        filter.byGroup = false;
        filter.byVat = false;
    }
}

void BulkWizardBase::chooseSheet() {
    if (ShowSheetList(m_session, m_services.priceList, SheetListMode::Choose, false, filter.sheetId) !=
        Outcome::Chosen)
        return;
    const db::Query& sheets = SheetsQuery(m_session);
    if (sheets.eof())
        return;
    filter.sheetId = sheets.field(QStringLiteral("ID")).toInt();
    filter.sheetName = sheets.field(QStringLiteral("Nazev")).toString();
    filter.groupId = 0;
    filter.groupName.clear();
}

void BulkWizardBase::chooseGroup() {
    if (filter.sheetId == 0) {
        m_session.port->warning(QStringLiteral("Nejprve vyberte list."));
        return;
    }
    qint64 id = 0;
    QString name;
    if (ChooseGroup(m_session, m_services.priceList, filter.sheetId, &id, &name) == Outcome::Chosen) {
        filter.groupId = id;
        filter.groupName = name;
    }
}

bool BulkWizardBase::checkFilter(bool withVat) {
    MessagePort& port = *m_session.port;
    if (filter.allItems)
        return true;
    if (!filter.bySheet && !(withVat && filter.byVat)) {
        port.warning(filterIncompleteText());
        return false;
    }
    if (filter.bySheet && filter.sheetId == 0) {
        port.warning(chooseSheetText());
        return false;
    }
    if (filter.byGroup && filter.groupId == 0) {
        port.warning(chooseGroupText());
        return false;
    }
    return true;
}

RepricingWizard::RepricingWizard(Session& session, const BulkWizardServices& services, PassScope scope)
    : BulkWizardBase(session, services, scope.kind), m_pass(std::move(scope)) {}

bool RepricingWizard::priceTypeEnabled() const {
    return !(settings.setBasicPrice && settings.basicPriceHow != pp::RepriceHow::Set);
}

bool RepricingWizard::priceGroupEnabled() const {
    return priceTypeEnabled();
}

void RepricingWizard::setBasicPriceHow(pp::RepriceHow how) {
    settings.basicPriceHow = how;
    if (!priceTypeEnabled()) {
        settings.setPriceType = false;
        settings.setPriceGroup = false;
    }
}

void RepricingWizard::choosePriceGroup() {
    qint64 chosen = 0;
    const qint64 current = PriceGroupIdByCode(m_session.agenda, settings.priceGroup);
    if (ShowPriceGroups(m_session, m_services.levels, PriceGroupListMode::Pick, current, &chosen) ==
        Outcome::Chosen)
        settings.priceGroup = PriceGroupCodeById(m_session.agenda, chosen);
}

void RepricingWizard::clearPriceGroup() {
    settings.priceGroup.clear();
}

BulkWizardBase::Step RepricingWizard::next(BulkProgress& progress) {
    const bool marked = m_scope != BulkScope::Chosen;
    switch (m_page) {
    case 0:
        m_page = settingsOn ? 1 : (marked ? 3 : 2);
        return Step::Moved;
    case 1:
        m_page = marked ? 3 : 2;
        return Step::Moved;
    case 2:
        if (!checkFilter(true))
            return Step::Stay;
        m_page = 3;
        return Step::Moved;
    case 3: {
        m_page = 4;
        m_pass.filter = filter;
        result = PerformRepricing(m_session, m_pass, settings, settingsOn, progress);
        return Step::Finished;
    }
    default:
        return Step::Stay;
    }
}

BulkWizardBase::Step BulkWizardBase::back() {
    return Step::Stay;
}

BulkWizardBase::Step RepricingWizard::back() {
    switch (m_page) {
    case 1:
        m_page = 0;
        return Step::Moved;
    case 2:
        m_page = settingsOn ? 1 : 0;
        return Step::Moved;
    case 3:
        m_page = m_scope == BulkScope::Chosen ? 2 : (settingsOn ? 1 : 0);
        return Step::Moved;
    default:
        return Step::Stay;
    }
}

BulkSetWizard::BulkSetWizard(Session& session, const BulkWizardServices& services, PassScope scope)
    : BulkWizardBase(session, services, scope.kind), m_pass(std::move(scope)) {}

void BulkSetWizard::editIdentifiers() {
    QString identif = fields.identif;
    if (EditIdentifiers(m_session, m_services.identifiers, identif) == Outcome::Saved)
        fields.identif = identif;
}

BulkWizardBase::Step BulkSetWizard::next(BulkProgress& progress) {
    const bool marked = m_scope != BulkScope::Chosen;
    switch (m_page) {
    case 0:
        m_page = 1;
        return Step::Moved;
    case 1:
        if (fields.setIdentif && fields.identifAction != IdentifierAction::Set &&
            ParseIdentifiers(fields.identif).isEmpty()) {
            m_session.port->warning(identifiersMissingText());
            return Step::Stay;
        }
        m_page = marked ? 3 : 2;
        return Step::Moved;
    case 2:
        if (!checkFilter(false))
            return Step::Stay;
        m_page = 3;
        return Step::Moved;
    case 3:
        m_page = 4;
        m_pass.filter = filter;
        result = PerformBulkSet(m_session, m_pass, fields, progress);
        return Step::Finished;
    default:
        return Step::Stay;
    }
}

BulkWizardBase::Step BulkSetWizard::back() {
    switch (m_page) {
    case 1:
        m_page = 0;
        return Step::Moved;
    case 2:
        m_page = 1;
        return Step::Moved;
    case 3:
        m_page = m_scope == BulkScope::Chosen ? 2 : 1;
        return Step::Moved;
    default:
        return Step::Stay;
    }
}

namespace {

// A pass that changed nothing (refused, inconsistent groups, rolled back) leaves the window's marks.
bool passRan(const PassResult& r) {
    return r.outcome == PassResult::Outcome::Finished || r.outcome == PassResult::Outcome::Aborted;
}

bool mayStart(Session& session, Right right) {
    if (!accessAllowed(session, right))
        return false;
    return true;
}

} // namespace

Outcome StartRepricing(Session& session, const BulkWizardServices& services, PassScope scope) {
    if (!mayStart(session, Right::BulkRepricing) || !services.repricing)
        return Outcome::Refused;
    RepricingWizard wizard(session, services, std::move(scope));
    wizard.setOthersConnected(OtherStationsConnected(session.agenda));
    const bool ok = services.repricing->exec(wizard);
    if (session.tableStamps)
        session.tableStamps->setStampsSuspended(false);
    return ok && passRan(wizard.result) ? Outcome::Done : Outcome::Cancelled;
}

Outcome StartBulkSet(Session& session, const BulkWizardServices& services, PassScope scope) {
    if (!mayStart(session, Right::BulkSetting) || !services.bulkSet)
        return Outcome::Refused;
    BulkSetWizard wizard(session, services, std::move(scope));
    wizard.setOthersConnected(OtherStationsConnected(session.agenda));
    const bool ok = services.bulkSet->exec(wizard);
    if (session.tableStamps)
        session.tableStamps->setStampsSuspended(false);
    return ok && passRan(wizard.result) ? Outcome::Done : Outcome::Cancelled;
}

} // namespace orv::pricelist

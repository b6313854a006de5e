#include "pricelist/PriceLevels.h"

#include "core/ChildRows.h"
#include "core/Locks.h"
#include "core/Users.h"
#include "core/db/Connection.h"
#include "core/db/Statements.h"
#include "pricelist/Items.h"

#include <algorithm>

namespace orv::pricelist {

namespace pp = orv::pricing;

namespace {

const QString kCenHlad = QStringLiteral("CenHlad");
const QString kCenSkup = QStringLiteral("CenSkup");

std::string utf8(const QString& s) {
    return s.toStdString();
}

bool sameCode(const QString& a, const QString& b) {
    return pp::SameCode(utf8(a), utf8(b));
}

// The ID of another row of `table` whose code equals `code` ignoring case; 0 when none.
qint64 otherRowWithCode(db::Connection& agenda, const QString& table, const QString& code, qint64 ownId) {
    const db::ResultSet rs =
        agenda.select(QStringLiteral("SELECT ID FROM ") + table +
                          QStringLiteral(" WHERE UCASE(Zkratka) = UCASE(:Zkratka) AND ID <> :ID"),
                      {{QStringLiteral("Zkratka"), code}, {QStringLiteral("ID"), ownId}});
    return rs.rowCount ? rs.at(0, 0).toInt() : 0;
}

PriceLevel levelFromRow(const db::ResultSet& rs, int row) {
    auto f = [&](const char* name) { return rs.at(row, rs.indexOf(QLatin1String(name))); };
    PriceLevel l;
    l.id = f("ID").toInt();
    l.zkratka = f("Zkratka").toString();
    l.popis = f("Popis").toString();
    l.hodnota = f("Hodnota").toDouble();
    l.typHodnoty = static_cast<int>(f("TypHodnoty").toInt());
    l.vychCena = static_cast<int>(f("VychCena").toInt());
    l.zaok = static_cast<int>(f("Zaok").toInt());
    l.sdph = f("SDPH").toBool();
    l.prepocitat = f("Prepocitat").toBool();
    return l;
}

pp::PriceGroupLevel groupLevelOf(const PriceLevel& l) {
    pp::PriceGroupLevel g;
    g.Zkratka = utf8(l.zkratka);
    g.Hodnota = l.hodnota;
    g.TypHodnoty = l.typHodnoty;
    g.VychCena = l.vychCena;
    g.Zaok = l.zaok;
    g.SDPH = l.sdph;
    g.Prepocitat = l.prepocitat;
    return g;
}

// The values a row that takes its level over must hold (the code aside).
bool sameValues(const pp::PriceGroupLevel& row, const PriceLevel& level) {
    return row.Hodnota == level.hodnota && row.TypHodnoty == level.typHodnoty &&
           row.VychCena == level.vychCena && row.Zaok == level.zaok && row.Prepocitat == level.prepocitat &&
           row.SDPH == level.sdph;
}

const PriceLevel* findLevel(const std::vector<PriceLevel>& levels, const QString& code) {
    for (const PriceLevel& l : levels)
        if (sameCode(l.zkratka, code))
            return &l;
    return nullptr;
}

qint64 currentId(const db::Query& q) {
    return q.eof() ? 0 : q.field(QStringLiteral("ID")).toInt();
}

// The level's values as bound parameters of the level's and the group rows' statements.
db::Params levelValueParams(const LevelCardCopy& c) {
    return {{QStringLiteral("Hodnota"), c.hodnota},   {QStringLiteral("TypHodnoty"), c.typHodnoty},
            {QStringLiteral("VychCena"), c.vychCena}, {QStringLiteral("Zaok"), c.zaok},
            {QStringLiteral("Prepocitat"), !c.fixni}, {QStringLiteral("SDPH"), c.sdph}};
}

// The failure of a cascade, shown once its transaction has been rolled back.
QString cascadeFailedText(const db::DbError& e) {
    return db::writeFailedText() + QStringLiteral("\nŽádná změna nebyla uložena. ") + e.text();
}

QString renameLevelQuestion() {
    return QStringLiteral(
        "Změnu zkratky musí program promítnout i do souvisejících databází (cenové skupiny, "
        "ceník, ...), což může při větším počtu záznamů chvilku trvat. Opravdu chcete změnit "
        "zkratku této cenové hladiny ?");
}

QString renameGroupQuestion() {
    return QStringLiteral(
        "Změnu zkratky musí program promítnout i do souvisejících databází (ceník, ...), což "
        "může při větším počtu záznamů chvilku trvat. Opravdu chcete změnit zkratku této "
        "cenové skupiny ?");
}

// A group that takes `code` over as a computed level and already holds three fixed ones; empty when none.
QString groupFullOfFixedLevels(db::Connection& agenda, const QString& code) {
    const db::ResultSet rs = agenda.select(
        QStringLiteral(
            "SELECT s.Zkratka FROM CenSkup s WHERE EXISTS (SELECT p.ID FROM CenSkupPol p WHERE "
            "p.IDCenSkup = s.ID AND UCASE(p.Zkratka) = UCASE(:Zkratka) AND p.Prevzato = True AND "
            "p.Prepocitat = True) AND (SELECT COUNT(*) FROM CenSkupPol f WHERE f.IDCenSkup = s.ID AND "
            "f.Prepocitat = False) >= 3 ORDER BY s.Zkratka"),
        {{QStringLiteral("Zkratka"), code}});
    return rs.rowCount ? rs.at(0, 0).toString() : QString();
}

QString busyText() {
    return QStringLiteral("Prosím čekejte...");
}

} // namespace

// ----- Texts -----

QString duplicateCodeText(const QString& code) {
    return QStringLiteral("Zkratka \"") + code + QStringLiteral("\" již v seznamu existuje, zadejte jinou.");
}

QString tooManyFixedLevelsText() {
    return QStringLiteral("Skupina může obsahovat maximálně 3 fixní hladiny.");
}

QString levelsChangedMeanwhileText() {
    return QStringLiteral(
        "Upozornění: u některých cenových hladin došlo mezitím ke změně zkratky nebo některých "
        "hodnot, případně byla původní cenová hladina smazána. Zkontrolujte nyní upravenou "
        "definici cenové skupiny a znovu kartu uložte tlačítkem OK.");
}

QString priceLevelsHelpText() {
    return QStringLiteral(
        "        Cenová hladina představuje proměnnou jednotku, která může být definována jako "
        "sleva, marže nebo rabat z určené výchozí ceny. Zvláštní typ představuje tzv. fixní "
        "hladina, kterou lze použít pro individuální ceny v ceníku.");
}

QString priceGroupsHelpText() {
    return QStringLiteral("        Cenová skupina může sdružovat tzv. cenové hladiny, pomocí kterých lze "
                          "nadefinovat další ceny na položce v ceníku.");
}

QString levelCardHelpText() {
    return QStringLiteral("        Pokud se chcete vyhnout rozdílům při dopočtu druhé ceny (s nebo bez DPH), "
                          "nastavte stejný \"Typ ceny\", jaký máte u zákl. prod. ceny na položce v ceníku "
                          "(program zohledňuje výpočet \"shora\" a \"zdola\").");
}

// ----- Lookups -----

qint64 PriceGroupIdByCode(db::Connection& agenda, const QString& code) {
    const db::ResultSet rs = agenda.select(
        QStringLiteral("SELECT ID FROM CenSkup WHERE UCASE(Zkratka) = UCASE(:Zkratka) ORDER BY ID"),
        {{QStringLiteral("Zkratka"), code}});
    return rs.rowCount ? rs.at(0, 0).toInt() : -1;
}

QString PriceGroupCodeById(db::Connection& agenda, qint64 id) {
    const db::ResultSet rs = agenda.select(QStringLiteral("SELECT Zkratka FROM CenSkup WHERE ID = :ID"),
                                           {{QStringLiteral("ID"), id}});
    return rs.rowCount ? rs.at(0, 0).toString() : QString();
}

qint64 PriceLevelIdByCode(db::Connection& agenda, const QString& code) {
    const db::ResultSet rs = agenda.select(
        QStringLiteral("SELECT ID FROM CenHlad WHERE UCASE(Zkratka) = UCASE(:Zkratka) ORDER BY ID"),
        {{QStringLiteral("Zkratka"), code}});
    return rs.rowCount ? rs.at(0, 0).toInt() : -1;
}

std::optional<PriceLevel> ReadPriceLevel(db::Connection& agenda, qint64 id) {
    const db::ResultSet rs =
        agenda.select(QStringLiteral("SELECT * FROM CenHlad WHERE ID = :ID"), {{QStringLiteral("ID"), id}});
    if (rs.rowCount == 0)
        return std::nullopt;
    return levelFromRow(rs, 0);
}

std::vector<PriceLevel> ReadPriceLevels(db::Connection& agenda) {
    const db::ResultSet rs = agenda.select(QStringLiteral("SELECT * FROM CenHlad ORDER BY ID"));
    std::vector<PriceLevel> out;
    out.reserve(static_cast<std::size_t>(rs.rowCount));
    for (int r = 0; r < rs.rowCount; ++r)
        out.push_back(levelFromRow(rs, r));
    return out;
}

std::vector<GroupLevelRow> LoadPriceGroupLevels(db::Connection& agenda, std::optional<qint64> groupId) {
    const db::ResultSet rs =
        groupId ? agenda.select(
                      QStringLiteral("SELECT * FROM CenSkupPol WHERE IDCenSkup = :IDCenSkup ORDER BY ID"),
                      {{QStringLiteral("IDCenSkup"), *groupId}})
                : agenda.select(QStringLiteral("SELECT * FROM CenSkupPol ORDER BY IDCenSkup, ID"));
    const int cId = rs.indexOf(QStringLiteral("ID"));
    const int cGroup = rs.indexOf(QStringLiteral("IDCenSkup"));
    const int cCode = rs.indexOf(QStringLiteral("Zkratka"));
    const int cValue = rs.indexOf(QStringLiteral("Hodnota"));
    const int cType = rs.indexOf(QStringLiteral("TypHodnoty"));
    const int cBase = rs.indexOf(QStringLiteral("VychCena"));
    const int cTaken = rs.indexOf(QStringLiteral("Prevzato"));
    const int cZaok = rs.indexOf(QStringLiteral("Zaok"));
    const int cComputed = rs.indexOf(QStringLiteral("Prepocitat"));
    const int cSdph = rs.indexOf(QStringLiteral("SDPH"));
    std::vector<GroupLevelRow> out;
    out.reserve(static_cast<std::size_t>(rs.rowCount));
    for (int r = 0; r < rs.rowCount; ++r) {
        GroupLevelRow row;
        row.id = rs.at(r, cId).toInt();
        row.idCenSkup = rs.at(r, cGroup).toInt();
        row.prevzato = rs.at(r, cTaken).toBool();
        row.level.Zkratka = utf8(rs.at(r, cCode).toString());
        row.level.Hodnota = rs.at(r, cValue).toDouble();
        row.level.TypHodnoty = static_cast<int>(rs.at(r, cType).toInt());
        row.level.VychCena = static_cast<int>(rs.at(r, cBase).toInt());
        row.level.Zaok = static_cast<int>(rs.at(r, cZaok).toInt());
        row.level.Prepocitat = rs.at(r, cComputed).toBool();
        row.level.SDPH = rs.at(r, cSdph).toBool();
        out.push_back(std::move(row));
    }
    return out;
}

std::vector<ItemPriceGroup> LoadPriceGroups(db::Connection& agenda) {
    const std::vector<ItemPriceGroup> all = ReadPriceGroupSet(agenda).groups;
    std::vector<ItemPriceGroup> out = all;
    std::stable_sort(out.begin(), out.end(), [](const ItemPriceGroup& a, const ItemPriceGroup& b) {
        return a.zkratka.toUpper() < b.zkratka.toUpper();
    });
    return out;
}

namespace {

pp::FixedSlots slotsOf(const db::Query& items) {
    pp::FixedSlots slots;
    for (int n = 1; n <= 3; ++n) {
        const QString k = QString::number(n);
        pp::FixedLevelSlot& s = slots[static_cast<std::size_t>(n - 1)];
        s.CenHlad = items.field(QStringLiteral("CenHlad") + k).bytes();
        s.PrCenaBDPH = items.field(QStringLiteral("PrCenaBDPH") + k).toDouble();
        s.PrCenaSDPH = items.field(QStringLiteral("PrCenaSDPH") + k).toDouble();
        s.SDPH = items.field(QStringLiteral("SDPH") + k).toBool();
    }
    return slots;
}

} // namespace

int FixedSlotOf(const QString& code, const db::Query& items) {
    if (items.eof())
        return 0;
    return pp::FixedSlotOf(utf8(code), slotsOf(items));
}

PriceGroupLevels::PriceGroupLevels(const std::vector<GroupLevelRow>& rows) {
    std::vector<const GroupLevelRow*> ordered;
    ordered.reserve(rows.size());
    for (const GroupLevelRow& r : rows)
        ordered.push_back(&r);
    std::stable_sort(ordered.begin(), ordered.end(), [](const GroupLevelRow* a, const GroupLevelRow* b) {
        return a->idCenSkup < b->idCenSkup;
    });
    m_levels.reserve(ordered.size());
    for (const GroupLevelRow* r : ordered) {
        if (m_ranges.empty() || m_ranges.back().group != r->idCenSkup)
            m_ranges.push_back({r->idCenSkup, m_levels.size(), m_levels.size()});
        m_levels.push_back(r->level);
        m_ranges.back().end = m_levels.size();
    }
}

std::span<const pp::PriceGroupLevel> PriceGroupLevels::of(qint64 groupId) const {
    const auto it = std::lower_bound(m_ranges.begin(), m_ranges.end(), groupId,
                                     [](const Range& r, qint64 id) { return r.group < id; });
    if (it == m_ranges.end() || it->group != groupId)
        return {};
    return std::span<const pp::PriceGroupLevel>(m_levels.data() + it->begin, it->end - it->begin);
}

pp::PriceListItem PriceListItemOf(const db::Query& items) {
    pp::PriceListItem item;
    auto f = [&](const char* name) { return items.field(QLatin1String(name)); };
    item.NakCena = f("NakCena").toDouble();
    item.PrCenaBDPH = f("PrCenaBDPH").toDouble();
    item.PrCenaSDPH = f("PrCenaSDPH").toDouble();
    item.SDPH = f("SDPH").toBool();
    item.SazbaDPH = f("SazbaDPH").toDouble();
    item.Zaok = static_cast<int>(f("Zaok").toInt());
    item.Prepocitat = f("Prepocitat").toBool();
    item.TypHodnoty = static_cast<int>(f("TypHodnoty").toInt());
    item.Marze = f("Marze").toDouble();
    item.Rabat = f("Rabat").toDouble();
    item.Slots = slotsOf(items);
    return item;
}

std::optional<pp::LevelPrices> LevelPrice(const PriceGroupLevels& levels, qint64 groupId, const QString& code,
                                          const db::Query& items) {
    if (code.isEmpty() || items.eof())
        return std::nullopt;
    return pp::LevelPrice(levels.of(groupId), utf8(code), PriceListItemOf(items));
}

Outcome CheckPriceGroups(Session& session) {
    db::Connection& agenda = session.agenda;
    const std::vector<GroupLevelRow> rows = LoadPriceGroupLevels(agenda, std::nullopt);
    if (rows.empty())
        return Outcome::Done;
    const std::vector<PriceLevel> levels = ReadPriceLevels(agenda);
    const std::vector<ItemPriceGroup> groups = ReadPriceGroupSet(agenda).groups;
    for (const GroupLevelRow& row : rows) {
        const auto group = std::find_if(groups.begin(), groups.end(),
                                        [&](const ItemPriceGroup& g) { return g.id == row.idCenSkup; });
        if (group == groups.end())
            continue;
        const QString code = QString::fromStdString(row.level.Zkratka);
        const PriceLevel* level = findLevel(levels, code);
        QString finding;
        if (!level)
            finding = QStringLiteral("cenová hladina \"") + code +
                      QStringLiteral("\" neexistuje v seznamu cenových hladin");
        else if (row.prevzato && !sameValues(row.level, *level))
            finding = QStringLiteral("cenová hladina \"") + code +
                      QStringLiteral("\" - přebírá hodnoty z původní cen. hladiny, ale některý parametr "
                                     "neodpovídá");
        if (finding.isEmpty())
            continue;
        session.port->informationWindow(
            QStringLiteral("Zjištěna nekonzistence v databázi:\nCenová skupina \"") + group->zkratka +
                QLatin1Char('"'),
            {finding + QStringLiteral("\n\nNelze pokračovat, nejprve opravte cenovou "
                                      "skupinu!")});
        return Outcome::Refused;
    }
    return Outcome::Done;
}

// ----- Levels -----

QString priceLevelsSql() {
    return QStringLiteral("SELECT * FROM CenHlad ORDER BY Zkratka COLLATE CZ");
}

Outcome OpenLevelCard(Session& session, LevelCardView& card, db::Query& levels, bool isNew) {
    MessagePort& port = *session.port;
    db::Connection& agenda = session.agenda;
    const Gate gate =
        session.currentUser.gate(Module::PriceList, isNew ? Operation::Create : Operation::OpenRecord);
    if (gate == Gate::Denied) {
        DenyAccess(port);
        return Outcome::Refused;
    }
    if (!isNew && (levels.eof() || RefreshCurrentRecord(levels, port) != Outcome::Done))
        return Outcome::Refused;

    bool readOnly = false;
    RecordLock lock;
    qint64 id = 0;
    LevelCardCopy copy;
    if (!isNew) {
        if (gate == Gate::ReadOnly) {
            WarnReadOnly(port);
            readOnly = true;
        }
        id = currentId(levels);
        lock = LockRecordForEdit(RecordLockPath(session, kCenHlad, id, false), port);
        if (lock.outcome == RecordLock::Outcome::Failed)
            return Outcome::Refused;
        if (lock.outcome != RecordLock::Outcome::Taken)
            readOnly = true;
        auto f = [&](const char* name) { return levels.field(QLatin1String(name)); };
        copy.zkratka = f("Zkratka").toString();
        copy.popis = f("Popis").toString();
        copy.hodnota = f("Hodnota").toDouble();
        copy.typHodnoty = static_cast<int>(f("TypHodnoty").toInt());
        copy.vychCena = static_cast<int>(f("VychCena").toInt());
        copy.zaok = static_cast<int>(f("Zaok").toInt());
        copy.sdph = f("SDPH").toBool();
        copy.fixni = !f("Prepocitat").toBool();
    }
    const QString oldCode = copy.zkratka;
    const bool wasFixed = copy.fixni;

    copy.check = [&](const LevelCardCopy& c) {
        const QString code = c.zkratka.trimmed();
        if (code.isEmpty()) {
            port.warning(QStringLiteral("Musíte zadat zkratku."));
            return false;
        }
        const bool changed = !isNew && code != oldCode;
        if (changed && !port.question(renameLevelQuestion()))
            return false;
        // A change of letter case alone finds the level itself, which is no duplicate.
        if ((isNew || changed) && otherRowWithCode(agenda, kCenHlad, code, id) != 0) {
            port.warning(duplicateCodeText(code));
            return false;
        }
        // A level made fixed reaches every group that takes it over; none may end with a fourth fixed level.
        if (!isNew && c.fixni && !wasFixed) {
            const QString full = groupFullOfFixedLevels(agenda, oldCode);
            if (!full.isEmpty()) {
                port.warning(tooManyFixedLevelsText() + QStringLiteral("\nCenová skupina \"") + full +
                             QStringLiteral("\" již obsahuje 3 fixní hladiny."));
                return false;
            }
        }
        return true;
    };
    for (;;) {
        if (!card.exec(copy, readOnly, LevelCardMode::Level) || readOnly)
            return Outcome::Cancelled;
        if (copy.check(copy))
            break;
    }
    const QString code = copy.zkratka.trimmed().left(10);
    const bool changed = !isNew && code != oldCode;
    // Asked before anything is written, so that the whole rename lands in one transaction.
    const bool renameInAddresses =
        changed && port.question(QStringLiteral("Chcete změnit zkratku cenové hladiny i v adesáři firem "
                                                "(doporučeno) ?"));

    db::Params params = levelValueParams(copy);
    params.set(QStringLiteral("Zkratka"), code);
    params.set(QStringLiteral("Popis"), copy.popis.left(50));

    if (isNew) {
        const qint64 newId = db::InsertAndLocate(
            levels,
            QStringLiteral(
                "INSERT INTO CenHlad (Zkratka, Popis, Hodnota, SDPH, Prepocitat, Zaok, TypHodnoty, "
                "VychCena) VALUES (:Zkratka, :Popis, :Hodnota, :SDPH, :Prepocitat, :Zaok, "
                ":TypHodnoty, :VychCena)"),
            params, port);
        return newId > 0 ? Outcome::Saved : Outcome::Refused;
    }

    QString failure;
    bool duplicate = false;
    {
        BusyScope busy(port, busyText());
        try {
            db::Transaction tx(agenda);
            // Another workstation may have taken the code since the card's check.
            if ((changed && otherRowWithCode(agenda, kCenHlad, code, id) != 0)) {
                duplicate = true;
            } else {
                if (agenda.execute(
                        QStringLiteral("UPDATE CenHlad SET Zkratka = :Zkratka, Popis = :Popis, "
                                       "Hodnota = :Hodnota, SDPH = :SDPH, Prepocitat = :Prepocitat, "
                                       "Zaok = :Zaok, TypHodnoty = :TypHodnoty, VychCena = :VychCena "
                                       "WHERE ID = ") +
                            QString::number(id),
                        params) != 1)
                    throw db::DbError(recordVanishedText());
                const db::Params rename{{QStringLiteral("Zkratka"), code},
                                        {QStringLiteral("Stara"), oldCode}};
                if (changed)
                    agenda.execute(QStringLiteral("UPDATE CenSkupPol SET Zkratka = :Zkratka "
                                                  "WHERE UCASE(Zkratka) = UCASE(:Stara)"),
                                   rename);
                db::Params values = levelValueParams(copy);
                values.set(QStringLiteral("Zkratka"), code);
                agenda.execute(
                    QStringLiteral("UPDATE CenSkupPol SET Hodnota = :Hodnota, TypHodnoty = :TypHodnoty, "
                                   "VychCena = :VychCena, Zaok = :Zaok, Prepocitat = :Prepocitat, "
                                   "SDPH = :SDPH WHERE (UCASE(Zkratka) = UCASE(:Zkratka)) AND "
                                   "Prevzato = True"),
                    values);
                if (changed) {
                    for (int n = 1; n <= 3; ++n) {
                        const QString column = QStringLiteral("CenHlad") + QString::number(n);
                        agenda.execute(QStringLiteral("UPDATE Zasoby SET ") + column +
                                           QStringLiteral(" = :Zkratka WHERE UCASE(") + column +
                                           QStringLiteral(") = UCASE(:Stara)"),
                                       rename);
                    }
                }
                if (renameInAddresses)
                    agenda.execute(QStringLiteral("UPDATE Adresar SET CenHladina = :Zkratka "
                                                  "WHERE UCASE(CenHladina) = UCASE(:Stara)"),
                                   rename);
                tx.commit();
            }
        } catch (const db::DbError& e) {
            failure = cascadeFailedText(e);
        }
    }
    if (duplicate) {
        port.warning(duplicateCodeText(code));
        return Outcome::Refused;
    }
    if (!failure.isEmpty()) {
        port.error(failure);
        return Outcome::Refused;
    }
    RefreshCurrentRecord(levels);
    return Outcome::Saved;
}

bool DeletePriceLevel(Session& session, db::Query& levels) {
    MessagePort& port = *session.port;
    db::Connection& agenda = session.agenda;
    if (!CheckAccess(session.currentUser, Module::PriceList, Operation::Delete, port))
        return false;
    if (levels.eof() || RefreshCurrentRecord(levels, port) != Outcome::Done)
        return false;
    const qint64 id = currentId(levels);
    const QString code = levels.field(QStringLiteral("Zkratka")).toString();
    if (!MayDeleteRecord(RecordLockPath(session, kCenHlad, id, false), port))
        return false;
    if (!port.question(QStringLiteral("Opravdu chcete smazat cenovou hladinu ") + code +
                       QStringLiteral("? Cenová hladina bude vymazána také ze všech cenových skupin!")))
        return false;
    const qint64 neighbour = NeighbourId(levels);
    QString failure;
    try {
        db::Transaction tx(agenda);
        agenda.execute(QStringLiteral("DELETE FROM CenHlad WHERE ID = ") + QString::number(id));
        agenda.execute(QStringLiteral("DELETE FROM CenSkupPol WHERE UCASE(Zkratka) = UCASE(:Zkratka)"),
                       {{QStringLiteral("Zkratka"), code}});
        tx.commit();
    } catch (const db::DbError& e) {
        failure = cascadeFailedText(e);
    }
    levels.requery();
    levels.locate(neighbour);
    if (!failure.isEmpty()) {
        port.error(failure);
        return false;
    }
    return true;
}

PriceLevelList::PriceLevelList(Session& session, const PriceLevelViews& views, PriceLevelListMode mode,
                               bool manage)
    : m_session(session), m_views(views), m_mode(mode), m_manage(manage),
      m_levels(session.agenda, priceLevelsSql()) {
    m_levels.open();
}

PriceLevelList::Buttons PriceLevelList::buttons() const {
    Buttons b;
    const bool any = !m_levels.isEmpty();
    b.manageVisible = m_manage;
    b.okVisible = m_mode == PriceLevelListMode::Pick;
    b.okEnabled = any;
    b.editEnabled = any;
    b.deleteEnabled = any;
    return b;
}

bool PriceLevelList::activate() {
    if (m_mode == PriceLevelListMode::Pick)
        return buttons().okEnabled && !m_levels.eof();
    if (m_manage)
        edit();
    return false;
}

void PriceLevelList::add() {
    if (m_manage && m_views.levelCard)
        OpenLevelCard(m_session, *m_views.levelCard, m_levels, true);
}

void PriceLevelList::edit() {
    if (m_manage && m_views.levelCard && buttons().editEnabled)
        OpenLevelCard(m_session, *m_views.levelCard, m_levels, false);
}

void PriceLevelList::remove() {
    if (m_manage && buttons().deleteEnabled)
        DeletePriceLevel(m_session, m_levels);
}

void PriceLevelList::refresh() {
    RefreshCurrentRecord(m_levels);
}

Outcome ShowPriceLevels(Session& session, const PriceLevelViews& views, PriceLevelListMode mode,
                        const QString& code, bool manage, PriceLevel* chosen) {
    if (!CheckAccess(session.currentUser, Module::PriceList, Operation::OpenList, *session.port))
        return Outcome::Refused;
    if (!views.levelList)
        return Outcome::Closed;
    PriceLevelList list(session, views, mode, manage);
    if (!code.isEmpty()) {
        const qint64 id = PriceLevelIdByCode(session.agenda, code);
        if (id > 0)
            list.levels().locate(id);
    }
    if (!views.levelList->exec(list) || mode != PriceLevelListMode::Pick || list.levels().eof())
        return Outcome::Closed;
    if (chosen) {
        const std::optional<PriceLevel> level = ReadPriceLevel(session.agenda, currentId(list.levels()));
        if (!level) {
            session.port->warning(recordVanishedText());
            return Outcome::Closed;
        }
        *chosen = *level;
    }
    return Outcome::Chosen;
}

// ----- Groups -----

QString priceGroupsSql() {
    return QStringLiteral("SELECT * FROM CenSkup ORDER BY Zkratka COLLATE CZ");
}

PriceGroupCard::PriceGroupCard(Session& session, const PriceLevelViews& views, bool isNew, bool readOnly,
                               qint64 id)
    : m_session(session), m_views(views), m_isNew(isNew), m_readOnly(readOnly), m_id(id) {}

void PriceGroupCard::addRow() {
    if (m_readOnly)
        return;
    const QString near =
        currentRow >= 0 && currentRow < static_cast<int>(rows.size())
            ? QString::fromStdString(rows[static_cast<std::size_t>(currentRow)].level.Zkratka)
            : QString();
    PriceLevel chosen;
    if (ShowPriceLevels(m_session, m_views, PriceLevelListMode::Pick, near, true, &chosen) != Outcome::Chosen)
        return;
    for (const GroupLevelRow& r : rows)
        if (sameCode(QString::fromStdString(r.level.Zkratka), chosen.zkratka)) {
            m_session.port->warning(QStringLiteral("Tato cenová hladina již v seznamu existuje."));
            return;
        }
    GroupLevelRow row;
    row.idCenSkup = m_id;
    row.prevzato = true;
    row.level = groupLevelOf(chosen);
    rows.push_back(row);
    currentRow = static_cast<int>(rows.size()) - 1;
}

void PriceGroupCard::editRow() {
    if (currentRow < 0 || currentRow >= static_cast<int>(rows.size()) || !m_views.levelCard)
        return;
    GroupLevelRow& row = rows[static_cast<std::size_t>(currentRow)];
    const QString code = QString::fromStdString(row.level.Zkratka);
    const qint64 levelId = PriceLevelIdByCode(m_session.agenda, code);
    const std::optional<PriceLevel> level =
        levelId > 0 ? ReadPriceLevel(m_session.agenda, levelId) : std::optional<PriceLevel>();
    if (!level) {
        m_session.port->warning(QStringLiteral("Tato cenová hladina již neexistuje!"));
        return;
    }
    LevelCardCopy copy;
    copy.zkratka = code;
    copy.popis = level->popis;
    copy.hodnota = row.level.Hodnota;
    copy.typHodnoty = row.level.TypHodnoty;
    copy.vychCena = row.level.VychCena;
    copy.zaok = row.level.Zaok;
    copy.sdph = row.level.SDPH;
    copy.fixni = !row.level.Prepocitat;
    copy.prevzato = row.prevzato;
    const PriceLevel original = *level;
    copy.takeOver = [original](LevelCardCopy& c) {
        c.hodnota = original.hodnota;
        c.typHodnoty = original.typHodnoty;
        c.vychCena = original.vychCena;
        c.zaok = original.zaok;
        c.sdph = original.sdph;
        c.fixni = !original.prepocitat;
    };
    if (!m_views.levelCard->exec(copy, m_readOnly, LevelCardMode::GroupRow) || m_readOnly)
        return;
    row.prevzato = copy.prevzato;
    if (row.prevzato) {
        row.level = groupLevelOf(*level);
        return;
    }
    row.level.Hodnota = copy.hodnota;
    row.level.TypHodnoty = copy.typHodnoty;
    row.level.VychCena = copy.vychCena;
    row.level.Zaok = copy.zaok;
    row.level.SDPH = copy.sdph;
    row.level.Prepocitat = !copy.fixni;
}

void PriceGroupCard::editLevelOfRow() {
    if (currentRow < 0 || currentRow >= static_cast<int>(rows.size()) || !m_views.levelCard)
        return;
    MessagePort& port = *m_session.port;
    if (!port.question(
            QStringLiteral("Změna původní cenové hladiny se promítne i do případných ostatních cenových "
                           "skupin, ve kterých je tato hladina použita. Pokračovat ?")))
        return;
    GroupLevelRow& row = rows[static_cast<std::size_t>(currentRow)];
    const qint64 levelId = PriceLevelIdByCode(m_session.agenda, QString::fromStdString(row.level.Zkratka));
    db::Query levels(m_session.agenda, priceLevelsSql());
    levels.open();
    if (levelId <= 0 || !levels.locate(levelId)) {
        port.error(QStringLiteral("Chyba: tato cenová hladina již neexistuje!"));
        return;
    }
    OpenLevelCard(m_session, *m_views.levelCard, levels, false);
    const std::optional<PriceLevel> level = ReadPriceLevel(m_session.agenda, levelId);
    if (!level)
        return;
    row.level.Zkratka = utf8(level->zkratka);
    if (row.prevzato)
        row.level = groupLevelOf(*level);
}

void PriceGroupCard::removeRow() {
    if (m_readOnly || currentRow < 0 || currentRow >= static_cast<int>(rows.size()))
        return;
    rows.erase(rows.begin() + currentRow);
    if (currentRow >= static_cast<int>(rows.size()))
        currentRow = static_cast<int>(rows.size()) - 1;
}

bool PriceGroupCard::accept() {
    MessagePort& port = *m_session.port;
    header.zkratka = header.zkratka.trimmed();
    if (header.zkratka.isEmpty()) {
        port.warning(QStringLiteral("Musíte zadat zkratku."));
        return false;
    }
    // Levels may have been renamed, changed or deleted on this or another workstation while the card was
    // open.
    const std::vector<PriceLevel> levels = ReadPriceLevels(m_session.agenda);
    bool corrected = false;
    for (auto it = rows.begin(); it != rows.end();) {
        const PriceLevel* level = findLevel(levels, QString::fromStdString(it->level.Zkratka));
        if (!level) {
            it = rows.erase(it);
            corrected = true;
            continue;
        }
        if (it->prevzato && !sameValues(it->level, *level)) {
            it->level = groupLevelOf(*level);
            corrected = true;
        }
        ++it;
    }
    if (corrected) {
        if (currentRow >= static_cast<int>(rows.size()))
            currentRow = static_cast<int>(rows.size()) - 1;
        port.warning(levelsChangedMeanwhileText());
        return false;
    }
    const auto fixed =
        std::count_if(rows.begin(), rows.end(), [](const GroupLevelRow& r) { return !r.level.Prepocitat; });
    if (fixed > 3) {
        port.warning(tooManyFixedLevelsText());
        return false;
    }
    const bool changed = !m_isNew && header.zkratka != originalCode;
    if (changed && !port.question(renameGroupQuestion()))
        return false;
    if ((m_isNew || changed) && otherRowWithCode(m_session.agenda, kCenSkup, header.zkratka, m_id) != 0) {
        port.warning(duplicateCodeText(header.zkratka));
        return false;
    }
    return true;
}

Outcome EditPriceGroupCard(Session& session, const PriceLevelViews& views, db::Query& groups, bool isNew) {
    MessagePort& port = *session.port;
    db::Connection& agenda = session.agenda;
    if (!views.groupCard)
        return Outcome::Refused;
    const Gate gate =
        session.currentUser.gate(Module::PriceList, isNew ? Operation::Create : Operation::OpenRecord);
    if (gate == Gate::Denied) {
        DenyAccess(port);
        return Outcome::Refused;
    }
    if (!isNew && (groups.eof() || RefreshCurrentRecord(groups, port) != Outcome::Done))
        return Outcome::Refused;

    bool readOnly = false;
    RecordLock lock;
    qint64 id = 0;
    if (!isNew) {
        if (gate == Gate::ReadOnly) {
            WarnReadOnly(port);
            readOnly = true;
        }
        id = currentId(groups);
        lock = LockRecordForEdit(RecordLockPath(session, kCenSkup, id, false), port);
        if (lock.outcome == RecordLock::Outcome::Failed)
            return Outcome::Refused;
        if (lock.outcome != RecordLock::Outcome::Taken)
            readOnly = true;
    }
    PriceGroupCard card(session, views, isNew, readOnly, id);
    if (!isNew) {
        auto f = [&](const char* name) { return groups.field(QLatin1String(name)); };
        card.header.zkratka = f("Zkratka").toString();
        card.header.popis = f("Popis").toString();
        card.header.vlastni = f("Vlastni").toBool();
        card.header.sdph = f("SDPH").toBool();
        card.header.zaok = static_cast<int>(f("Zaok").toInt());
        card.header.prepocitat = f("Prepocitat").toBool();
        card.header.typHodnoty = static_cast<int>(f("TypHodnoty").toInt());
        card.header.marze = f("Marze").toDouble();
        card.header.rabat = f("Rabat").toDouble();
        card.originalCode = card.header.zkratka;
        card.rows = LoadPriceGroupLevels(agenda, id);
        card.currentRow = card.rows.empty() ? -1 : 0;
    }
    if (!views.groupCard->exec(card) || readOnly)
        return Outcome::Cancelled;

    const PriceGroupCard::Header& h = card.header;
    const QString code = h.zkratka.left(10);
    const bool changed = !isNew && code != card.originalCode;
    const db::Params params{{QStringLiteral("Popis"), h.popis.left(50)},
                            {QStringLiteral("Marze"), h.marze},
                            {QStringLiteral("Rabat"), h.rabat},
                            {QStringLiteral("SDPH"), h.sdph},
                            {QStringLiteral("Prepocitat"), h.prepocitat},
                            {QStringLiteral("Zkratka"), code},
                            {QStringLiteral("Zaok"), h.zaok},
                            {QStringLiteral("Vlastni"), h.vlastni},
                            {QStringLiteral("TypHodnoty"), h.typHodnoty}};
    ChildTable child{QStringLiteral("CenSkupPol"),
                     QStringLiteral("IDCenSkup"),
                     {QStringLiteral("IDCenSkup"), QStringLiteral("Hodnota"), QStringLiteral("TypHodnoty"),
                      QStringLiteral("VychCena"), QStringLiteral("Prevzato"), QStringLiteral("Zaok"),
                      QStringLiteral("Prepocitat"), QStringLiteral("SDPH"), QStringLiteral("Zkratka")},
                     db::writeFailedText(QStringLiteral("CenSkupPol"))};
    std::vector<ChildRow> childRows;
    for (const GroupLevelRow& r : card.rows) {
        ChildRow c;
        c.LockID = isNew ? -1 : r.id;
        c.values = {{QStringLiteral("Hodnota"), r.level.Hodnota},
                    {QStringLiteral("TypHodnoty"), r.level.TypHodnoty},
                    {QStringLiteral("VychCena"), r.level.VychCena},
                    {QStringLiteral("Prevzato"), r.prevzato},
                    {QStringLiteral("Zaok"), r.level.Zaok},
                    {QStringLiteral("Prepocitat"), r.level.Prepocitat},
                    {QStringLiteral("SDPH"), r.level.SDPH},
                    {QStringLiteral("Zkratka"), QString::fromStdString(r.level.Zkratka)}};
        childRows.push_back(std::move(c));
    }

    QString failure;
    bool duplicate = false;
    bool saved = false;
    qint64 savedId = id;
    {
        BusyScope busy(port, busyText());
        try {
            db::Transaction tx(agenda);
            if ((isNew || changed) && otherRowWithCode(agenda, kCenSkup, code, id) != 0) {
                duplicate = true;
            } else {
                if (isNew) {
                    agenda.execute(
                        QStringLiteral("INSERT INTO CenSkup (Popis, Marze, Rabat, SDPH, Prepocitat, "
                                       "Zkratka, Zaok, Vlastni, TypHodnoty) VALUES (:Popis, :Marze, "
                                       ":Rabat, :SDPH, :Prepocitat, :Zkratka, :Zaok, :Vlastni, "
                                       ":TypHodnoty)"),
                        params);
                    savedId = agenda.select(QStringLiteral("SELECT @@IDENTITY")).at(0, 0).toInt();
                } else if (agenda.execute(
                               QStringLiteral("UPDATE CenSkup SET Popis = :Popis, Marze = :Marze, "
                                              "Rabat = :Rabat, SDPH = :SDPH, Prepocitat = :Prepocitat, "
                                              "Zkratka = :Zkratka, Zaok = :Zaok, Vlastni = :Vlastni, "
                                              "TypHodnoty = :TypHodnoty WHERE ID = ") +
                                   QString::number(id),
                               params) != 1) {
                    throw db::DbError(recordVanishedText());
                }
                // A failing row leaves nothing of the save behind: the whole transaction rolls back.
                if (WriteBackChildRows(agenda, child, savedId, childRows, port) == Outcome::Saved) {
                    if (changed)
                        agenda.execute(QStringLiteral("UPDATE Zasoby SET CenSkupina = :Zkratka "
                                                      "WHERE UCASE(CenSkupina) = UCASE(:Stara)"),
                                       {{QStringLiteral("Zkratka"), code},
                                        {QStringLiteral("Stara"), card.originalCode}});
                    tx.commit();
                    saved = true;
                }
            }
        } catch (const db::DbError& e) {
            failure = cascadeFailedText(e);
        }
    }
    if (duplicate) {
        port.warning(duplicateCodeText(code));
        return Outcome::Refused;
    }
    if (!failure.isEmpty()) {
        port.error(failure);
        return Outcome::Refused;
    }
    if (!saved)
        return Outcome::Refused;
    groups.requery();
    if (!groups.locate(savedId)) {
        port.error(db::newRecordNotFoundText());
        return Outcome::Refused;
    }
    if (!isNew)
        port.information(QStringLiteral(
            "Pokud byly změněny údaje vztažené k základní prodejní ceně, změny na položkách v ceníku "
            "se projeví až po provedení přepočtu cen (funkci můžete spustit z hlavní plochy volbou "
            "Ostatní >> Operace s ceníkem >> Přecenění nákupních a prodejních cen nebo přímo ze "
            "seznamu ceníku)."));
    return Outcome::Saved;
}

bool DeletePriceGroup(Session& session, db::Query& groups) {
    MessagePort& port = *session.port;
    db::Connection& agenda = session.agenda;
    if (!CheckAccess(session.currentUser, Module::PriceList, Operation::Delete, port))
        return false;
    if (groups.eof() || RefreshCurrentRecord(groups, port) != Outcome::Done)
        return false;
    const qint64 id = currentId(groups);
    if (!MayDeleteRecord(RecordLockPath(session, kCenSkup, id, false), port))
        return false;
    if (!port.question(QStringLiteral("Opravdu chcete smazat cenovou skupinu ") +
                       groups.field(QStringLiteral("Zkratka")).toString() + QLatin1Char('?')))
        return false;
    const qint64 neighbour = NeighbourId(groups);
    QString failure;
    try {
        db::Transaction tx(agenda);
        agenda.execute(QStringLiteral("DELETE FROM CenSkup WHERE ID = ") + QString::number(id));
        agenda.execute(QStringLiteral("DELETE FROM CenSkupPol WHERE IDCenSkup = ") + QString::number(id));
        tx.commit();
    } catch (const db::DbError& e) {
        failure = cascadeFailedText(e);
    }
    groups.requery();
    groups.locate(neighbour);
    if (!failure.isEmpty()) {
        port.error(failure);
        return false;
    }
    return true;
}

PriceGroupList::PriceGroupList(Session& session, const PriceLevelViews& views, PriceGroupListMode mode)
    : m_session(session), m_views(views), m_mode(mode), m_groups(session.agenda, priceGroupsSql()) {
    m_groups.open();
}

PriceGroupList::Buttons PriceGroupList::buttons() const {
    Buttons b;
    const bool any = !m_groups.isEmpty();
    b.okVisible = m_mode == PriceGroupListMode::Pick;
    b.okEnabled = any;
    b.editEnabled = any;
    b.deleteEnabled = any;
    return b;
}

bool PriceGroupList::activate() {
    if (m_mode == PriceGroupListMode::Pick)
        return buttons().okEnabled && !m_groups.eof();
    edit();
    return false;
}

void PriceGroupList::add() {
    EditPriceGroupCard(m_session, m_views, m_groups, true);
}

void PriceGroupList::edit() {
    if (buttons().editEnabled)
        EditPriceGroupCard(m_session, m_views, m_groups, false);
}

void PriceGroupList::remove() {
    if (buttons().deleteEnabled)
        DeletePriceGroup(m_session, m_groups);
}

void PriceGroupList::refresh() {
    RefreshCurrentRecord(m_groups);
}

Outcome ShowPriceGroups(Session& session, const PriceLevelViews& views, PriceGroupListMode mode, qint64 id,
                        qint64* chosenId) {
    if (!CheckAccess(session.currentUser, Module::PriceList, Operation::OpenList, *session.port))
        return Outcome::Refused;
    if (!views.groupList)
        return Outcome::Closed;
    PriceGroupList list(session, views, mode);
    if (id > 0)
        list.groups().locate(id);
    if (!views.groupList->exec(list) || mode != PriceGroupListMode::Pick || list.groups().eof())
        return Outcome::Closed;
    if (chosenId)
        *chosenId = currentId(list.groups());
    return Outcome::Chosen;
}

// ----- The price column dialog -----

PriceColumnChoice::PriceColumnChoice(Session& session, const PriceLevelViews& views, QString caption)
    : m_session(session), m_views(views), m_caption(std::move(caption)) {}

void PriceColumnChoice::chooseLevel() {
    PriceLevel chosen;
    if (ShowPriceLevels(m_session, m_views, PriceLevelListMode::Pick, levelCode, false, &chosen) !=
        Outcome::Chosen)
        return;
    levelId = chosen.id;
    levelCode = chosen.zkratka;
}

void PriceColumnChoice::showGroups() {
    ShowPriceGroups(m_session, m_views, PriceGroupListMode::Browse, 0);
}

bool PriceColumnChoice::accept() {
    if (choice == Level && levelId <= 0) {
        m_session.port->warning(QStringLiteral("Vyberte cenovou hladinu."));
        return false;
    }
    return true;
}

std::optional<ChosenPriceColumn> ChoosePriceColumn(Session& session, const PriceLevelViews& views,
                                                   const QString& caption, QString* code) {
    if (!views.priceColumn)
        return std::nullopt;
    PriceColumnChoice choice(session, views, caption);
    if (!views.priceColumn->exec(choice))
        return std::nullopt;
    if (choice.choice != PriceColumnChoice::Level)
        return ChosenPriceColumn{choice.choice, 0};
    if (code)
        *code = choice.levelCode;
    return ChosenPriceColumn{choice.choice, choice.levelId};
}

} // namespace orv::pricelist

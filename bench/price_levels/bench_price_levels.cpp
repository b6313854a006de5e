// Price levels over a 100 000-item price list with 10 price groups of 5 levels each (one of them fixed).
//
// 1. The price of every level of every item, the level rows loaded once into memory: the program's
//    way (items in a db::Query, the group found by code ignoring case, each level by its code through
//    LevelPrice) beside careful bare code over the same rows (rows read with bare sqlite3 into native
//    cells, the group resolved once per item, each level row computed in order with the same pricing
//    arithmetic, no lookup by code).
// 2. A level renamed and its change propagated into every item's fixed slot, the group rows and the
//    level itself in one transaction: OpenLevelCard as the user runs it beside the same UPDATEs through
//    bare sqlite3 (prepared statements, one transaction, codes compared with COLLATE NOCASE, which is
//    cheaper than the program's UCASE since it folds ASCII only).
// Prints items per second and the ratio program / raw.  Usage: bench_price_levels [items]
#include "bench/raw/RawRows.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "core/db/Connection.h"
#include "core/db/Query.h"
#include "core/schema/Schema.h"
#include "pricelist/PriceLevels.h"
#include "pricing/LevelPrice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <strings.h>
#include <vector>

using namespace orv;
namespace pp = orv::pricing;

namespace {

// Builds a temporary company database of n items spread over ten price groups and times two tasks
// twice: through the program's own API on a Session, and through bare sqlite3 on a second
// connection to the same file. fill writes the data, programLevelPrices and rawLevelPrices sum the
// gross price of every level of every item, and programRename and rawRename rename the shared
// fixed level and carry it into the data. best keeps the fastest round of each pass, and g_sink
// collects the sums. Each rename pass runs an even number of rounds that flip the code back and
// forth, and the raw pass expects the code DEALER when it starts.
class NullPort : public MessagePort {
public:
    void information(const QString&) override {}
    void warning(const QString& t) override { std::fprintf(stderr, "warning: %s\n", qPrintable(t)); }
    void error(const QString& t) override { std::fprintf(stderr, "error: %s\n", qPrintable(t)); }
    // Any question is answered with yes, so prompts raised while saving the level card let the
    // save go on.
    bool question(const QString&) override { return yes; }
    void informationWindow(const QString&, const QStringList&) override {}
    void showBusy(const QString&, bool) override {}
    void hideBusy() override {}
    bool yes = true;
};

// The level card as the user fills it: a new code, OK.
struct RenamingCard : pricelist::LevelCardView {
    QString code;
    // Writes the prepared code into the card copy and returns true as if OK had been pressed; the
    // other arguments are ignored.
    bool exec(pricelist::LevelCardCopy& copy, bool, pricelist::LevelCardMode) override {
        copy.zkratka = code;
        return true;
    }
};

double seconds(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// Volatile, so each pass's sum is really stored and the measured work cannot be dropped as unused.
volatile double g_sink = 0;

// Not inlined, so that a profiler can count the instructions of each measured pass alone
// (valgrind --tool=callgrind --toggle-collect='*best<*programLevelPrices*').
template <typename F> [[gnu::noinline]] double best(int rounds, F&& work) {
    // Keeps the shortest of all rounds; work receives the round index, which the rename passes use
    // to alternate codes.
    double b = 1e300;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        work(r);
        b = std::min(b, seconds(t));
    }
    return b;
}

// With these values every item has 5 levels: the shared fixed DEALER plus 4 computed levels of its
// own group.
constexpr int kGroups = 10;
constexpr int kLevelsPerGroup = 5;

// Fills the empty database in one transaction: one warehouse and item group, the fixed level
// DEALER, ten price groups SK1-SK10 each with a DEALER row and four computed levels, then n items.
void fill(const QString& file, int n) {
    db::Connection c;
    c.open(file);
    db::Transaction tx(c);
    c.execute(QStringLiteral("INSERT INTO Sklady (Nazev, Poradi) VALUES ('List', 1)"));
    c.execute(QStringLiteral("INSERT INTO Skupiny (Sklad, Nazev, Zakladni) VALUES (1, '# Nezařazeno #', 1)"));
    // One fixed level shared by every group, four computed ones of each group's own.
    c.execute(
        QStringLiteral("INSERT INTO CenHlad (Zkratka, Popis, Hodnota, SDPH, Prepocitat, Zaok, TypHodnoty, "
                       "VychCena) VALUES ('DEALER', 'fixní', 0, False, False, 0, 0, 0)"));
    // Shared statement for group level rows; every row is marked Prevzato and net, and only the
    // computed levels have Prepocitat set.
    const QString row =
        QStringLiteral("INSERT INTO CenSkupPol (IDCenSkup, Zkratka, Hodnota, TypHodnoty, VychCena, "
                       "Prevzato, Zaok, Prepocitat, SDPH) VALUES (:G, :Z, :H, :T, :V, True, :R, "
                       ":P, False)");
    for (int g = 1; g <= kGroups; ++g) {
        c.execute(
            QStringLiteral("INSERT INTO CenSkup (Zkratka, Popis, Vlastni) VALUES (:Z, 'skupina', True)"),
            {{QStringLiteral("Z"), QStringLiteral("SK%1").arg(g)}});
        c.execute(row, {{QStringLiteral("G"), g},
                        {QStringLiteral("Z"), QStringLiteral("DEALER")},
                        {QStringLiteral("H"), 0.0},
                        {QStringLiteral("T"), 0},
                        {QStringLiteral("V"), 0},
                        {QStringLiteral("R"), 0},
                        {QStringLiteral("P"), false}});
        for (int l = 1; l < kLevelsPerGroup; ++l) {
            // Codes are H<group>_<level>; e.g. g = 2, l = 3 gives H2_3 with Hodnota 11, Zaok and
            // TypHodnoty 0 and VychCena 1, and the same values go into the level and its group
            // row.
            const QString code = QStringLiteral("H%1_%2").arg(g).arg(l);
            c.execute(
                QStringLiteral("INSERT INTO CenHlad (Zkratka, Popis, Hodnota, SDPH, Prepocitat, Zaok, "
                               "TypHodnoty, VychCena) VALUES (:Z, 'hladina', :H, False, True, :R, :T, :V)"),
                {{QStringLiteral("Z"), code},
                 {QStringLiteral("H"), 3.0 * l + g},
                 {QStringLiteral("R"), l % 3},
                 {QStringLiteral("T"), l % 3},
                 {QStringLiteral("V"), l % 2}});
            c.execute(row, {{QStringLiteral("G"), g},
                            {QStringLiteral("Z"), code},
                            {QStringLiteral("H"), 3.0 * l + g},
                            {QStringLiteral("T"), l % 3},
                            {QStringLiteral("V"), l % 2},
                            {QStringLiteral("R"), l % 3},
                            {QStringLiteral("P"), true}});
        }
    }
    const QString insert = QStringLiteral("INSERT INTO Zasoby (Sklad, Skupina, Popis, NakCena, PrCenaBDPH, "
                                          "PrCenaSDPH, SDPH, SazbaDPH, CenSkupina, "
                                          "CenHlad1, PrCenaBDPH1, PrCenaSDPH1, SDPH1, CenHlad2, CenHlad3) "
                                          "VALUES (1, 1, :Popis, :N, :B, :S, :D, 21, "
                                          ":G, 'DEALER', :F, :FS, False, '', '')");
    // Items name their group in lower case (sk1-sk10) while the groups are SK1-SK10, so only a
    // case-insensitive compare links them; every item has DEALER in slot 1 and empty slots 2 and
    // 3, and every third item is priced gross.
    for (int i = 0; i < n; ++i) {
        // i * 7919 % 10007 scatters i over 0-10006, e.g. i = 1 gives 10 + 7919 * 0.37 = 2940.03;
        // purchase is 80 %, gross 121 % and the fixed slot 90 % of net.
        const double net = 10.0 + (i * 7919 % 10007) * 0.37;
        c.execute(insert, {{QStringLiteral("Popis"), QStringLiteral("Položka %1").arg(i)},
                           {QStringLiteral("N"), net * 0.8},
                           {QStringLiteral("B"), net},
                           {QStringLiteral("S"), net * 1.21},
                           {QStringLiteral("D"), i % 3 == 0},
                           {QStringLiteral("G"), QStringLiteral("sk%1").arg(i % kGroups + 1)},
                           {QStringLiteral("F"), net * 0.9},
                           {QStringLiteral("FS"), net * 0.9 * 1.21}});
    }
    tx.commit();
}

// ----- 1. Level prices -----

double programLevelPrices(db::Connection& agenda) {
    // Opened before timing; each timed round walks the rows of this one query.
    db::Query items(agenda, QStringLiteral("SELECT * FROM Zasoby"));
    items.open();
    // Loaded once, restricted by group per item, as every bulk caller does.
    const pricelist::PriceGroupLevels levels(pricelist::LoadPriceGroupLevels(agenda, std::nullopt));
    // Parallel vectors: groupCodes[i] and groupLevels[i] belong to the same group, so the index
    // found by code selects its levels.
    const std::vector<pricelist::ItemPriceGroup> groups = pricelist::LoadPriceGroups(agenda);
    std::vector<std::string> groupCodes;
    std::vector<std::span<const pp::PriceGroupLevel>> groupLevels;
    for (const pricelist::ItemPriceGroup& g : groups) {
        groupCodes.push_back(g.zkratka.toStdString());
        groupLevels.push_back(levels.of(g.id));
    }
    // Column indexes are resolved once, outside the timed rounds.
    const int cGroup = items.columnIndex(QStringLiteral("CenSkupina"));
    const int cSdph = items.columnIndex(QStringLiteral("SDPH"));
    const int cGross = items.columnIndex(QStringLiteral("PrCenaSDPH"));
    const int cNet = items.columnIndex(QStringLiteral("PrCenaBDPH"));
    const int cRate = items.columnIndex(QStringLiteral("SazbaDPH"));
    const int cPurchase = items.columnIndex(QStringLiteral("NakCena"));
    // cSlot[s] holds the code, net, gross and gross-flag columns of fixed slot s + 1.
    int cSlot[3][4];
    for (int s = 0; s < 3; ++s) {
        const QString k = QString::number(s + 1);
        cSlot[s][0] = items.columnIndex(QStringLiteral("CenHlad") + k);
        cSlot[s][1] = items.columnIndex(QStringLiteral("PrCenaBDPH") + k);
        cSlot[s][2] = items.columnIndex(QStringLiteral("PrCenaSDPH") + k);
        cSlot[s][3] = items.columnIndex(QStringLiteral("SDPH") + k);
    }
    const double s = best(15, [&](int) {
        double sum = 0;
        for (int r = 0; r < items.rowCount(); ++r) {
            const std::string_view group = items.field(r, cGroup).bytes();
            std::size_t gi = 0;
            // Linear search over at most ten codes; an item whose group matches none is skipped
            // and adds nothing.
            while (gi < groupCodes.size() && !pp::SameCode(groupCodes[gi], group))
                ++gi;
            if (gi == groupCodes.size())
                continue;
            // The three fixed slots are rebuilt from the row for every item, each code taken as
            // raw bytes.
            pp::FixedSlots slots;
            for (int k = 0; k < 3; ++k) {
                slots[k].CenHlad = items.field(r, cSlot[k][0]).bytes();
                slots[k].PrCenaBDPH = items.field(r, cSlot[k][1]).toDouble();
                slots[k].PrCenaSDPH = items.field(r, cSlot[k][2]).toDouble();
                slots[k].SDPH = items.field(r, cSlot[k][3]).toBool();
            }
            const bool gross = items.field(r, cSdph).toBool();
            // The basic price is the item's gross or net sale price, as its SDPH flag says.
            const double basic = gross ? items.field(r, cGross).toDouble() : items.field(r, cNet).toDouble();
            const double rate = items.field(r, cRate).toDouble();
            const double purchase = items.field(r, cPurchase).toDouble();
            // Each level is priced by its code through LevelPrice, which may yield no price; only
            // the prices present add their gross value.
            for (const pp::PriceGroupLevel& level : groupLevels[gi])
                if (const auto p =
                        pp::LevelPrice(groupLevels[gi], level.Zkratka, gross, rate, basic, purchase, slots))
                    sum += p->PrCenaSDPH;
        }
        // Folding the sum into g_sink gives every round's work a visible effect.
        g_sink = g_sink + sum;
    });
    return s;
}

double rawLevelPrices(sqlite3* db) {
    // All three tables are read into memory before any timing.
    const rawbench::Rows items = rawbench::read(db, "SELECT * FROM Zasoby");
    const rawbench::Rows groups = rawbench::read(db, "SELECT ID, Zkratka FROM CenSkup");
    // Ordering by group and ID keeps each group's levels in the order fill inserted them.
    const rawbench::Rows rows = rawbench::read(db, "SELECT * FROM CenSkupPol ORDER BY IDCenSkup, ID");
    std::vector<std::string> groupCodes;
    std::vector<std::vector<pp::PriceGroupLevel>> groupLevels;
    // Builds each group's level list by scanning all group level rows; this runs once, outside the
    // timing.
    for (int g = 0; g < groups.rowCount; ++g) {
        const rawbench::Cell& code = groups.at(g, 1);
        groupCodes.emplace_back(groups.arena.data() + code.offset, code.length);
        std::vector<pp::PriceGroupLevel>& levels = groupLevels.emplace_back();
        for (int r = 0; r < rows.rowCount; ++r) {
            // indexOf is looked up per row here, which costs only setup time.
            if (rows.at(r, rows.indexOf("IDCenSkup")).integer != groups.at(g, 0).integer)
                continue;
            pp::PriceGroupLevel l;
            const rawbench::Cell& z = rows.at(r, rows.indexOf("Zkratka"));
            l.Zkratka.assign(rows.arena.data() + z.offset, z.length);
            l.Hodnota = rows.real(r, rows.indexOf("Hodnota"));
            l.TypHodnoty = static_cast<int>(rows.at(r, rows.indexOf("TypHodnoty")).integer);
            l.VychCena = static_cast<int>(rows.at(r, rows.indexOf("VychCena")).integer);
            l.Zaok = static_cast<int>(rows.at(r, rows.indexOf("Zaok")).integer);
            l.Prepocitat = rows.at(r, rows.indexOf("Prepocitat")).integer != 0;
            l.SDPH = rows.at(r, rows.indexOf("SDPH")).integer != 0;
            levels.push_back(l);
        }
    }
    const int cGroup = items.indexOf("CenSkupina");
    const int cSdph = items.indexOf("SDPH");
    const int cGross = items.indexOf("PrCenaSDPH");
    const int cNet = items.indexOf("PrCenaBDPH");
    const int cRate = items.indexOf("SazbaDPH");
    const int cPurchase = items.indexOf("NakCena");
    const int cSlot1 = items.indexOf("CenHlad1");
    const int cSlot1Gross = items.indexOf("PrCenaSDPH1");
    const int cSlot2 = items.indexOf("CenHlad2");
    const int cSlot2Gross = items.indexOf("PrCenaSDPH2");
    const int cSlot3 = items.indexOf("CenHlad3");
    const int cSlot3Gross = items.indexOf("PrCenaSDPH3");
    return best(15, [&](int) {
        double sum = 0;
        for (int r = 0; r < items.rowCount; ++r) {
            const rawbench::Cell& code = items.at(r, cGroup);
            std::size_t gi = 0;
            // Equal length plus strncasecmp, which folds ASCII letters only, so sk3 matches SK3.
            while (gi < groupCodes.size() &&
                   !(groupCodes[gi].size() == code.length &&
                     strncasecmp(groupCodes[gi].data(), items.arena.data() + code.offset, code.length) == 0))
                ++gi;
            if (gi == groupCodes.size())
                continue;
            const bool gross = items.at(r, cSdph).integer != 0;
            const double basic = items.real(r, gross ? cGross : cNet);
            const double rate = items.real(r, cRate);
            const double purchase = items.real(r, cPurchase);
            for (const pp::PriceGroupLevel& level : groupLevels[gi]) {
                // Computed levels go straight to the pricing arithmetic, with no lookup by code.
                if (level.Prepocitat) {
                    sum += pp::ComputedLevelPrice(level, gross, rate, basic, purchase).PrCenaSDPH;
                    continue;
                }
                // A fixed level: the gross price of the slot holding its code.
                const int slotCodes[3][2] = {
                    {cSlot1, cSlot1Gross}, {cSlot2, cSlot2Gross}, {cSlot3, cSlot3Gross}};
                // Slots are searched in order and an empty code ends the search, so a fixed level
                // with no matching slot adds nothing; with the data from fill, DEALER is always
                // found in slot 1.
                for (const auto& slot : slotCodes) {
                    const rawbench::Cell& c = items.at(r, slot[0]);
                    if (c.length == 0)
                        break;
                    if (c.length == level.Zkratka.size() &&
                        strncasecmp(items.arena.data() + c.offset, level.Zkratka.data(), c.length) == 0) {
                        // The slot's stored gross price is taken as it is.
                        sum += items.real(r, slot[1]);
                        break;
                    }
                }
            }
        }
        g_sink = g_sink + sum;
    });
}

// ----- 2. Propagation of a renamed level -----

double programRename(Session& session) {
    RenamingCard card;
    // An even number of rounds leaves the code as it was for the raw side.
    return best(6, [&](int round) {
        // The level list is reopened every round so the card starts from the code saved in the
        // round before.
        db::Query levels(session.agenda, pricelist::priceLevelsSql());
        levels.open();
        levels.locate(1);
        // Round 0 renames DEALER to DEALER2, round 1 back to DEALER, and so on; after six rounds
        // the code is DEALER again.
        card.code = round % 2 ? QStringLiteral("DEALER") : QStringLiteral("DEALER2");
        // Any outcome but Saved is reported on stderr; the round's time still counts.
        if (pricelist::OpenLevelCard(session, card, levels, false) != Outcome::Saved)
            std::fprintf(stderr, "rename failed\n");
    });
}

// Renames the level and carries the new code into group rows and the three item slots with six
// prepared statements, run in one transaction per round.
double rawRename(sqlite3* db) {
    // ID 1 is the first CenHlad row fill inserts, DEALER; the third statement resets the values of
    // taken-over group rows that now carry the new code.
    const char* const sql[] = {
        "UPDATE CenHlad SET Zkratka = ?1 WHERE ID = 1",
        "UPDATE CenSkupPol SET Zkratka = ?1 WHERE Zkratka = ?2 COLLATE NOCASE",
        "UPDATE CenSkupPol SET Hodnota = 0, TypHodnoty = 0, VychCena = 0, Zaok = 0, Prepocitat = 0, SDPH = 0 "
        "WHERE Zkratka = ?1 COLLATE NOCASE AND Prevzato = 1",
        "UPDATE Zasoby SET CenHlad1 = ?1 WHERE CenHlad1 = ?2 COLLATE NOCASE",
        "UPDATE Zasoby SET CenHlad2 = ?1 WHERE CenHlad2 = ?2 COLLATE NOCASE",
        "UPDATE Zasoby SET CenHlad3 = ?1 WHERE CenHlad3 = ?2 COLLATE NOCASE",
    };
    std::vector<sqlite3_stmt*> st;
    for (const char* s : sql) {
        sqlite3_stmt* p = nullptr;
        // Prepared once, outside timing, and reused every round after a reset.
        rawbench::check(sqlite3_prepare_v2(db, s, -1, &p, nullptr), db);
        st.push_back(p);
    }
    const double s = best(6, [&](int round) {
        // Even rounds rename DEALER to RAW2 and odd ones rename it back, so the six rounds end on
        // DEALER; this relies on programRename having left the code DEALER.
        const char* from = round % 2 ? "RAW2" : "DEALER";
        const char* to = round % 2 ? "DEALER" : "RAW2";
        // BEGIN IMMEDIATE takes the write lock at the start, waiting under the busy timeout set in
        // main.
        rawbench::check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
        for (sqlite3_stmt* p : st) {
            // SQLITE_STATIC lets sqlite3 use the literals without copying them.
            sqlite3_bind_text(p, 1, to, -1, SQLITE_STATIC);
            // Only statements with a second parameter get the old code; the first and third use ?1
            // alone.
            if (sqlite3_bind_parameter_count(p) > 1)
                sqlite3_bind_text(p, 2, from, -1, SQLITE_STATIC);
            rawbench::check(sqlite3_step(p), db);
            // Reset so the statement can run again next round; its bindings are replaced at the
            // start of that round.
            sqlite3_reset(p);
        }
        rawbench::check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    });
    for (sqlite3_stmt* p : st)
        sqlite3_finalize(p);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    // Item count from the first argument, 100 000 by default.
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString data = dir.path() + QLatin1Char('/');
    const QString file = data + QStringLiteral("BENCH.MDB");
    schema::CreateEmptyDatabase(file, schema::DatabaseKind::Company);
    fill(file, n);

    NullPort port;
    Session session(port);
    session.dataFolder = data;
    session.companyName = QStringLiteral("BENCH");
    // The session's lock folder is created in the fresh temporary directory before the level card
    // is used.
    QDir().mkpath(session.lockFolder());
    session.agenda.open(file);
    sqlite3* raw = nullptr;
    // A second, bare connection to the same file for the raw passes, opened without sqlite3's own
    // mutexes since only one thread uses it.
    rawbench::check(sqlite3_open_v2(file.toUtf8().constData(), &raw,
                                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr),
                    raw);
    // Waits up to 15 s for locks held by the program's connection instead of failing at once.
    sqlite3_busy_timeout(raw, 15000);

    std::printf("%d items, %d price groups of %d levels (one fixed)\n\n", n, kGroups, kLevelsPerGroup);
    const double prices = programLevelPrices(session.agenda);
    const double pricesRaw = rawLevelPrices(raw);
    std::printf("Level prices of every item (%d per item), rows in memory:\n", kLevelsPerGroup);
    // Throughput is n divided by the best round's seconds; a ratio above 1 means the program is
    // slower than the bare code.
    std::printf("  program %12.0f items/s  (%7.1f ms)\n", n / prices, prices * 1e3);
    std::printf("  raw     %12.0f items/s  (%7.1f ms)\n", n / pricesRaw, pricesRaw * 1e3);
    std::printf("  ratio   %12.2f\n\n", prices / pricesRaw);

    const double rename = programRename(session);
    const double renameRaw = rawRename(raw);
    std::printf("A level renamed into every item's fixed slot, one transaction:\n");
    std::printf("  program %12.0f items/s  (%7.1f ms)\n", n / rename, rename * 1e3);
    std::printf("  raw     %12.0f items/s  (%7.1f ms)\n", n / renameRaw, renameRaw * 1e3);
    std::printf("  ratio   %12.2f\n", rename / renameRaw);
    sqlite3_close(raw);
    return 0;
}

// Repricing a 100 000-item price list with price levels: every purchase price x 1.04 and every item
// recomputed as its card would, both phases in one transaction.
//
// program: PerformRepricing over the whole price list (the consistency check of the price groups, the
//          scope read into a db::Query, the lock folder listed, the first phase's UPDATE per item, the
//          second phase's read of the marked rows and the item card's silent save of each, the commit).
// raw:     bare sqlite3 running the same two UPDATEs per item with the values precomputed (taken from
//          the program's result, held in native arrays, text bound static), prepared once, in one
//          transaction; nothing is read or computed inside the measured time.
// Both work on copies of the same file. Prints items per second and the ratio program / raw.
// Usage: bench_repricing [items] [rounds]
#include "bench/raw/RawRows.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "core/TableStamps.h"
#include "core/db/Connection.h"
#include "core/schema/Schema.h"
#include "pricelist/Repricing.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace orv;

namespace {

class NullPort : public MessagePort {
public:
    void information(const QString&) override {}
    void warning(const QString& t) override { std::fprintf(stderr, "warning: %s\n", qPrintable(t)); }
    void error(const QString& t) override { std::fprintf(stderr, "error: %s\n", qPrintable(t)); }
    bool question(const QString&) override { return true; }
    void informationWindow(const QString& h, const QStringList& lines) override {
        std::fprintf(stderr, "%s (%d lines)\n", qPrintable(h), static_cast<int>(lines.size()));
    }
    void showBusy(const QString&, bool) override {}
    void hideBusy() override {}
};

double seconds(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

constexpr int kGroups = 10;
constexpr int kLevelsPerGroup = 5;

// 10 price groups (half of them imposing their settings) of one fixed and four computed levels; items
// spread over them, a third entered with VAT, half with the automatic recompute.
void fill(const QString& file, int n) {
    db::Connection c;
    c.open(file);
    db::Transaction tx(c);
    c.execute(QStringLiteral("INSERT INTO Sklady (Nazev, Poradi) VALUES ('List', 1)"));
    c.execute(QStringLiteral("INSERT INTO Skupiny (Sklad, Nazev, Zakladni) VALUES (1, '# Nezařazeno #', 1)"));
    c.execute(
        QStringLiteral("INSERT INTO CenHlad (Zkratka, Popis, Hodnota, SDPH, Prepocitat, Zaok, TypHodnoty, "
                       "VychCena) VALUES ('DEALER', 'fixní', 0, False, False, 0, 0, 0)"));
    const QString row =
        QStringLiteral("INSERT INTO CenSkupPol (IDCenSkup, Zkratka, Hodnota, TypHodnoty, VychCena, "
                       "Prevzato, Zaok, Prepocitat, SDPH) VALUES (:G, :Z, :H, :T, :V, True, :R, :P, "
                       "False)");
    for (int g = 1; g <= kGroups; ++g) {
        c.execute(QStringLiteral(
                      "INSERT INTO CenSkup (Zkratka, Popis, Vlastni, SDPH, Zaok, Prepocitat, TypHodnoty, "
                      "Marze, Rabat) VALUES (:Z, 'skupina', :V, False, 2, True, 0, 30, 0)"),
                  {{QStringLiteral("Z"), QStringLiteral("SK%1").arg(g)}, {QStringLiteral("V"), g % 2 == 0}});
        c.execute(row, {{QStringLiteral("G"), g},
                        {QStringLiteral("Z"), QStringLiteral("DEALER")},
                        {QStringLiteral("H"), 0.0},
                        {QStringLiteral("T"), 0},
                        {QStringLiteral("V"), 0},
                        {QStringLiteral("R"), 0},
                        {QStringLiteral("P"), false}});
        for (int l = 1; l < kLevelsPerGroup; ++l) {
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
    const QString insert = QStringLiteral("INSERT INTO Zasoby (Sklad, Skupina, Popis, Katalog, NakCena, "
                                          "PrCenaBDPH, PrCenaSDPH, SDPH, SazbaDPH, "
                                          "CenSkupina, Prepocitat, Marze, Zaok, CenHlad1, PrCenaBDPH1, "
                                          "PrCenaSDPH1, SDPH1, CenHlad2, CenHlad3, Chyba) "
                                          "VALUES (1, 1, :Popis, :K, :N, :B, :S, :D, 21, :G, :A, 25, :Z, "
                                          "'DEALER', :F, :FS, False, '', '', False)");
    for (int i = 0; i < n; ++i) {
        const double net = 10.0 + (i * 7919 % 10007) * 0.37;
        c.execute(insert, {{QStringLiteral("Popis"), QStringLiteral("Položka ceníku číslo %1").arg(i)},
                           {QStringLiteral("K"), QStringLiteral("KAT-%1").arg(i)},
                           {QStringLiteral("N"), net * 0.8},
                           {QStringLiteral("B"), net},
                           {QStringLiteral("S"), net * 1.21},
                           {QStringLiteral("D"), i % 3 == 0},
                           {QStringLiteral("G"), QStringLiteral("sk%1").arg(i % kGroups + 1)},
                           {QStringLiteral("A"), i % 2 == 0},
                           {QStringLiteral("Z"), i % 3},
                           {QStringLiteral("F"), net * 0.9},
                           {QStringLiteral("FS"), net * 0.9 * 1.21}});
    }
    tx.commit();
}

double program(const QString& data, const QString& company, int rounds) {
    NullPort port;
    Session session(port);
    session.dataFolder = data;
    session.companyName = company;
    QDir().mkpath(session.lockFolder());
    session.tableStamps = InstallTableStamps(session);
    session.agenda.open(data + company + QStringLiteral(".MDB"));
    pricelist::RepricingSettings settings;
    settings.setPurchase = true;
    settings.purchaseHow = pricing::RepriceHow::Multiply;
    settings.purchaseAmount = 1.04;
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        pricelist::SilentProgress progress;
        QElapsedTimer t;
        t.start();
        const pricelist::PassResult result =
            pricelist::PerformRepricing(session, pricelist::PassScope{}, settings, true, progress);
        best = std::min(best, seconds(t));
        if (result.outcome != pricelist::PassResult::Outcome::Finished) {
            std::fprintf(stderr, "the pass did not finish\n");
            std::exit(1);
        }
    }
    return best;
}

// One item's two UPDATEs as the program writes them, with every value already known.
struct ItemWrite {
    std::int64_t id;
    double mark;
    double nakCena, prCenaSDPH, prCenaBDPH, sazbaDPH, marze, rabat;
    std::int64_t sdph, zaok, prepocitat, typHodnoty;
    std::string cenSkupina;
    double slotGross[3], slotNet[3];
    std::int64_t slotSdph[3];
    std::string slotCode[3];
};

std::vector<ItemWrite> precomputed(sqlite3* db) {
    const rawbench::Rows rows = rawbench::read(db, "SELECT * FROM Zasoby ORDER BY ID");
    auto col = [&](const char* name) { return rows.indexOf(name); };
    auto text = [&](int r, int c) {
        const rawbench::Cell& cell = rows.at(r, c);
        return cell.type == SQLITE_TEXT ? std::string(rows.arena.data() + cell.offset, cell.length)
                                        : std::string();
    };
    std::vector<ItemWrite> out(static_cast<std::size_t>(rows.rowCount));
    for (int r = 0; r < rows.rowCount; ++r) {
        ItemWrite& w = out[static_cast<std::size_t>(r)];
        w.id = rows.at(r, col("ID")).integer;
        w.mark = rows.real(r, col("Znacka"));
        w.nakCena = rows.real(r, col("NakCena"));
        w.prCenaSDPH = rows.real(r, col("PrCenaSDPH"));
        w.prCenaBDPH = rows.real(r, col("PrCenaBDPH"));
        w.sazbaDPH = rows.real(r, col("SazbaDPH"));
        w.marze = rows.real(r, col("Marze"));
        w.rabat = rows.real(r, col("Rabat"));
        w.sdph = rows.at(r, col("SDPH")).integer;
        w.zaok = rows.at(r, col("Zaok")).integer;
        w.prepocitat = rows.at(r, col("Prepocitat")).integer;
        w.typHodnoty = rows.at(r, col("TypHodnoty")).integer;
        w.cenSkupina = text(r, col("CenSkupina"));
        for (int s = 0; s < 3; ++s) {
            const std::string k = std::to_string(s + 1);
            w.slotGross[s] = rows.real(r, col(("PrCenaSDPH" + k).c_str()));
            w.slotNet[s] = rows.real(r, col(("PrCenaBDPH" + k).c_str()));
            w.slotSdph[s] = rows.at(r, col(("SDPH" + k).c_str())).integer;
            w.slotCode[s] = text(r, col(("CenHlad" + k).c_str()));
        }
    }
    return out;
}

double raw(sqlite3* db, const std::vector<ItemWrite>& writes, int rounds) {
    sqlite3_stmt* first = nullptr;
    sqlite3_stmt* second = nullptr;
    rawbench::check(sqlite3_prepare_v2(db,
                                       "UPDATE Zasoby SET Znacka = ?1, Chyba = 1, NakCena = ?2 WHERE ID = ?3",
                                       -1, &first, nullptr),
                    db);
    rawbench::check(
        sqlite3_prepare_v2(
            db,
            "UPDATE Zasoby SET NakCena = ?1, PrCenaSDPH = ?2, PrCenaBDPH = ?3, SDPH = ?4, SazbaDPH = ?5, "
            "Nakladova = 0, Zaok = ?6, Marze = ?7, Rabat = ?8, CenSkupina = ?9, Prepocitat = ?10, "
            "Chyba = 0, PrCenaSDPH1 = ?11, PrCenaBDPH1 = ?12, SDPH1 = ?13, CenHlad1 = ?14, "
            "PrCenaSDPH2 = ?15, PrCenaBDPH2 = ?16, SDPH2 = ?17, CenHlad2 = ?18, PrCenaSDPH3 = ?19, "
            "PrCenaBDPH3 = ?20, SDPH3 = ?21, CenHlad3 = ?22, TypHodnoty = ?23 WHERE ID = ?24",
            -1, &second, nullptr),
        db);
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        rawbench::check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
        for (const ItemWrite& w : writes) {
            sqlite3_bind_double(first, 1, w.mark);
            sqlite3_bind_double(first, 2, w.nakCena);
            sqlite3_bind_int64(first, 3, w.id);
            rawbench::check(sqlite3_step(first), db);
            sqlite3_reset(first);
        }
        for (const ItemWrite& w : writes) {
            sqlite3_bind_double(second, 1, w.nakCena);
            sqlite3_bind_double(second, 2, w.prCenaSDPH);
            sqlite3_bind_double(second, 3, w.prCenaBDPH);
            sqlite3_bind_int64(second, 4, w.sdph);
            sqlite3_bind_double(second, 5, w.sazbaDPH);
            sqlite3_bind_int64(second, 6, w.zaok);
            sqlite3_bind_double(second, 7, w.marze);
            sqlite3_bind_double(second, 8, w.rabat);
            sqlite3_bind_text(second, 9, w.cenSkupina.data(), static_cast<int>(w.cenSkupina.size()),
                              SQLITE_STATIC);
            sqlite3_bind_int64(second, 10, w.prepocitat);
            for (int s = 0; s < 3; ++s) {
                sqlite3_bind_double(second, 11 + 4 * s, w.slotGross[s]);
                sqlite3_bind_double(second, 12 + 4 * s, w.slotNet[s]);
                sqlite3_bind_int64(second, 13 + 4 * s, w.slotSdph[s]);
                sqlite3_bind_text(second, 14 + 4 * s, w.slotCode[s].data(),
                                  static_cast<int>(w.slotCode[s].size()), SQLITE_STATIC);
            }
            sqlite3_bind_int64(second, 23, w.typHodnoty);
            sqlite3_bind_int64(second, 24, w.id);
            rawbench::check(sqlite3_step(second), db);
            sqlite3_reset(second);
        }
        rawbench::check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
        best = std::min(best, seconds(t));
    }
    sqlite3_finalize(first);
    sqlite3_finalize(second);
    return best;
}

} // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    QTemporaryDir dir;
    const QString data = dir.path() + QLatin1Char('/');
    const QString file = data + QStringLiteral("BENCH.MDB");
    const QString rawFile = data + QStringLiteral("RAW.MDB");
    schema::CreateEmptyDatabase(file, schema::DatabaseKind::Company);
    fill(file, n);
    QFile::copy(file, rawFile);

    std::printf("%d items, %d price groups of %d levels (one fixed), purchase prices x 1.04, best of %d\n\n",
                n, kGroups, kLevelsPerGroup, rounds);
    const double p = program(data, QStringLiteral("BENCH"), rounds);

    sqlite3* db = nullptr;
    rawbench::check(
        sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr),
        db);
    const std::vector<ItemWrite> writes = precomputed(db);
    sqlite3_close(db);
    rawbench::check(sqlite3_open_v2(rawFile.toUtf8().constData(), &db,
                                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr),
                    db);
    sqlite3_busy_timeout(db, 15000);
    const double r = raw(db, writes, rounds);
    sqlite3_close(db);

    std::printf("Repricing, both phases in one transaction:\n");
    std::printf("  program %12.0f items/s  (%8.1f ms)\n", n / p, p * 1e3);
    std::printf("  raw     %12.0f items/s  (%8.1f ms)\n", n / r, r * 1e3);
    std::printf("  ratio   %12.2f\n", p / r);
    return 0;
}

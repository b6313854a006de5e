// The engine layer against raw SQLite on the work a business really does:
// a 100 000-item price list written in one transaction through
// ExecuteStatement, and read back whole through a list query.  Each step is
// also done with bare sqlite3 calls in the same run, the way a careful
// engineer writes them (one prepared statement, values bound without copies;
// rows read into native numbers and one reserved arena, bench/raw/RawRows.h),
// and the ratio engine / raw is printed.  Usage: bench_engine [rows]
#include "bench/raw/RawRows.h"
#include "bench/raw/NullPort.h"
#include "core/Messages.h"
#include "core/db/Connection.h"
#include "core/db/Query.h"
#include "core/db/Statements.h"
#include "core/schema/Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

using bench::NullPort;

// One price list item as the item card saves it.
struct Item {
    int sklad, skupina, zaok, typ;
    double nakCena, bdph, sdph, sazba, marze, rabat;
    bool sdphFlag, prepocitat;
    std::string popis, katalog, mj, dostupnost, identif;
    QString qPopis, qKatalog, qMj, qDostupnost, qIdentif;
};

std::vector<Item> makeItems(int n) {
    std::vector<Item> items;
    items.reserve(static_cast<std::size_t>(n));
    static const char* const words[] = {"Kabel CYKY", "Jistič", "Zásuvka", "Vypínač",
                                        "Svorka",     "Trubka", "Krabice"};
    for (int i = 0; i < n; ++i) {
        Item it;
        it.sklad = 1 + i % 3;
        it.skupina = 1 + i % 40;
        it.zaok = i % 3;
        it.typ = i % 2;
        it.nakCena = 10.0 + (i % 997) * 1.37;
        it.marze = 25.0;
        it.rabat = 20.0;
        it.bdph = it.nakCena * 1.25;
        it.sazba = i % 5 == 0 ? 12.0 : 21.0;
        it.sdph = it.bdph * (1.0 + it.sazba / 100.0);
        it.sdphFlag = i % 2 == 0;
        it.prepocitat = i % 4 == 0;
        it.popis = std::string(words[i % 7]) + " č. " + std::to_string(i);
        it.katalog = "K-" + std::to_string(100000 + i);
        it.mj = i % 3 ? "ks" : "m";
        it.dostupnost = "S";
        it.identif = i % 10 ? "" : "_AKCE_";
        it.qPopis = QString::fromStdString(it.popis);
        it.qKatalog = QString::fromStdString(it.katalog);
        it.qMj = QString::fromStdString(it.mj);
        it.qDostupnost = QString::fromStdString(it.dostupnost);
        it.qIdentif = QString::fromStdString(it.identif);
        items.push_back(std::move(it));
    }
    return items;
}

const char* const kInsert =
    "INSERT INTO Zasoby (Sklad, Skupina, Popis, Katalog, TextMJ, NakCena, PrCenaBDPH, PrCenaSDPH, SDPH, "
    "SazbaDPH, Zaok, Prepocitat, TypHodnoty, Marze, Rabat, Dostupnost, Identif, Poznamka, Chyba) VALUES "
    "(:Sklad, :Skupina, :Popis, :Katalog, :TextMJ, :NakCena, :PrCenaBDPH, :PrCenaSDPH, :SDPH, :SazbaDPH, "
    ":Zaok, :Prepocitat, :TypHodnoty, :Marze, :Rabat, :Dostupnost, :Identif, :Poznamka, :Chyba)";

[[gnu::noinline]] double engineInsert(const QString& file, const std::vector<Item>& items) {
    db::Connection c;
    c.open(file);
    NullPort port;
    const QString sql = QString::fromLatin1(kInsert);
    QElapsedTimer t;
    t.start();
    db::Transaction tx(c);
    for (const Item& it : items) {
        const db::Params p{{u"Sklad"_s, it.sklad},      {u"Skupina"_s, it.skupina},
                           {u"Popis"_s, it.qPopis},     {u"Katalog"_s, it.qKatalog},
                           {u"TextMJ"_s, it.qMj},       {u"NakCena"_s, it.nakCena},
                           {u"PrCenaBDPH"_s, it.bdph},  {u"PrCenaSDPH"_s, it.sdph},
                           {u"SDPH"_s, it.sdphFlag},    {u"SazbaDPH"_s, it.sazba},
                           {u"Zaok"_s, it.zaok},        {u"Prepocitat"_s, it.prepocitat},
                           {u"TypHodnoty"_s, it.typ},   {u"Marze"_s, it.marze},
                           {u"Rabat"_s, it.rabat},      {u"Dostupnost"_s, it.qDostupnost},
                           {u"Identif"_s, it.qIdentif}, {u"Poznamka"_s, QString()},
                           {u"Chyba"_s, false}};
        if (db::ExecuteStatement(c, sql, p, port) != 1)
            return -1;
    }
    tx.commit();
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

using rawbench::check;

[[gnu::noinline]] double rawInsert(const QString& file, const std::vector<Item>& items) {
    sqlite3* db = nullptr;
    check(
        sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr),
        db);
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
    check(sqlite3_prepare_v2(db, kInsert, -1, &st, nullptr), db);
    for (const Item& it : items) {
        sqlite3_bind_int(st, 1, it.sklad);
        sqlite3_bind_int(st, 2, it.skupina);
        sqlite3_bind_text(st, 3, it.popis.c_str(), static_cast<int>(it.popis.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 4, it.katalog.c_str(), static_cast<int>(it.katalog.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 5, it.mj.c_str(), static_cast<int>(it.mj.size()), SQLITE_STATIC);
        sqlite3_bind_double(st, 6, it.nakCena);
        sqlite3_bind_double(st, 7, it.bdph);
        sqlite3_bind_double(st, 8, it.sdph);
        sqlite3_bind_int(st, 9, it.sdphFlag);
        sqlite3_bind_double(st, 10, it.sazba);
        sqlite3_bind_int(st, 11, it.zaok);
        sqlite3_bind_int(st, 12, it.prepocitat);
        sqlite3_bind_int(st, 13, it.typ);
        sqlite3_bind_double(st, 14, it.marze);
        sqlite3_bind_double(st, 15, it.rabat);
        sqlite3_bind_text(st, 16, it.dostupnost.c_str(), static_cast<int>(it.dostupnost.size()),
                          SQLITE_STATIC);
        sqlite3_bind_text(st, 17, it.identif.c_str(), static_cast<int>(it.identif.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 18, "", 0, SQLITE_STATIC);
        sqlite3_bind_int(st, 19, 0);
        check(sqlite3_step(st), db);
        if (sqlite3_changes(db) != 1)
            return -1;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    const double s = static_cast<double>(t.nsecsElapsed()) / 1e9;
    sqlite3_close(db);
    return s;
}

[[gnu::noinline]] double engineRead(const QString& file, double* sum, int* rows) {
    db::Connection c;
    c.open(file);
    QElapsedTimer t;
    t.start();
    db::Query q(c, QStringLiteral("SELECT * FROM Zasoby"));
    q.open();
    const int col = q.columnIndex(QStringLiteral("NakCena"));
    double s = 0;
    for (int r = 0; r < q.rowCount(); ++r)
        s += q.field(r, col).toDouble();
    *sum = s;
    *rows = q.rowCount();
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// The careful bare-API reader (bench/raw/RawRows.h): native numbers, one arena.
[[gnu::noinline]] double rawRead(const QString& file, double* sum, int* rows) {
    sqlite3* db = nullptr;
    check(
        sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr),
        db);
    QElapsedTimer t;
    t.start();
    const rawbench::Rows raw = rawbench::read(db, "SELECT * FROM Zasoby");
    const int nakCena = raw.indexOf("NakCena");
    double s = 0;
    for (int r = 0; r < raw.rowCount; ++r)
        s += raw.real(r, nakCena);
    *sum = s;
    *rows = raw.rowCount;
    const double secs = static_cast<double>(t.nsecsElapsed()) / 1e9;
    sqlite3_close(db);
    return secs;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("Engine.MDB"));
    const QString raw = dir.filePath(QStringLiteral("Raw.MDB"));
    schema::CreateEmptyDatabase(ours, schema::DatabaseKind::Company);
    schema::CreateEmptyDatabase(raw, schema::DatabaseKind::Company);
    const std::vector<Item> items = makeItems(n);

    // Raw first, then ours, so that neither profits from a warmer cache.
    const double rawIns = rawInsert(raw, items);
    const double engIns = engineInsert(ours, items);
    // The reads alternate and the best of several rounds counts: a shared
    // machine's noise only ever makes a round slower.
    constexpr int kRounds = 5;
    double rawSum = 0, engSum = 0;
    int rawRows = 0, engRows = 0;
    double rawRd = 1e300, engRd = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        rawRd = std::min(rawRd, rawRead(raw, &rawSum, &rawRows));
        engRd = std::min(engRd, engineRead(ours, &engSum, &engRows));
    }
    if (rawIns < 0 || engIns < 0 || rawRows != n || engRows != n || rawSum != engSum) {
        std::fprintf(stderr, "the two runs disagree: rows %d/%d, sums %.2f/%.2f\n", engRows, rawRows, engSum,
                     rawSum);
        return 1;
    }
    std::printf("Zasoby rows:                 %d\n", n);
    std::printf("insert, one transaction:     engine %.3f s (%.0f rows/s), raw sqlite3 %.3f s, ratio %.2f\n",
                engIns, n / engIns, rawIns, engIns / rawIns);
    std::printf("read back through a query:   engine %.3f s (%.0f rows/s), raw sqlite3 %.3f s, ratio %.2f\n",
                engRd, n / engRd, rawRd, engRd / rawRd);
    return 0;
}

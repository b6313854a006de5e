// The price list's item filter on 100 000 items: a part of the description and two identifiers, set on
// the items query of the sheet (the filter text built from the dialog's entries, compiled once) and the
// list read again with it in force (requery: every row of the sheet read, the filter applied to them),
// beside bare sqlite3 evaluating the equivalent WHERE clause as a careful engineer would write it
// (built-in LIKE for the description, instr() for the separator-enclosed codes, only the rows found
// stored into one reserved arena, bench/raw/RawRows.h); and the filter set on the rows already read
// beside a careful scan of the same rows held in memory (the description folded in every alphabet, the
// codes searched in the ASCII identifier string).  All must find the same rows; the best of several
// runs of each is printed with the ratio filter / raw.
// Usage: bench_identifier_filter [items] [runs]
#include "bench/raw/RawRows.h"
#include "core/Messages.h"
#include "core/db/Connection.h"
#include "core/db/Query.h"
#include "core/schema/Schema.h"
#include "pricelist/ItemFilter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace orv;

namespace {

double seconds(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// The identifier strings the items carry: product lines and suppliers, one to three codes.
const char* const kIdentif[] = {
    "_CU_MORAVEL_", "_LED_SVITEX_", "_VENKOV_ELPRO_",      "",         "_NOVINKA_JISTAR_",
    "_MORAVEL_",    "_CU_",         "_LED_VENKOV_SVITEX_", "_NARTEX_", ""};
const char* const kWords[] = {"Kabel CYKY", "Jistič",  "Zásuvka", "Vypínač",       "Svorka",
                              "Trubka",     "Krabice", "Čidlo",   "kabelový žlab", "Žárovka"};

// Each measured step is a function of its own, so that a profiler can count its instructions alone
// (valgrind --tool=callgrind --toggle-collect=filterOnce --toggle-collect=rawOnce).
[[gnu::noinline]] void filterOnce(db::Query& items) {
    items.requery();
}

[[gnu::noinline]] QString setOnce(db::Query& items, const QString& text) {
    items.clearFilter();
    return items.setFilter(text);
}

// UTF-8 to case-folded code points into a buffer the caller reuses (the texts are well formed).
void fold(const unsigned char* s, std::size_t n, std::u32string& out) {
    out.clear();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        const int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : 3;
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < n; ++k)
            cp = (cp << 6) | (s[i + static_cast<std::size_t>(k)] & 0x3F);
        i += static_cast<std::size_t>(extra) + 1;
        out.push_back(cp < 0x80 ? (cp >= U'A' && cp <= U'Z' ? cp + 32 : cp) : QChar::toCaseFolded(cp));
    }
}

// The kept rows of the loaded ones: "kabel" anywhere in the description, case folded, and one of
// the codes in the identifier string.
[[gnu::noinline]] int rawScan(const rawbench::Rows& rows) {
    const int popis = rows.indexOf("Popis"), identif = rows.indexOf("Identif");
    const std::u32string kabel = U"kabel";
    std::u32string name;
    int kept = 0;
    for (int r = 0; r < rows.rowCount; ++r) {
        const rawbench::Cell& p = rows.at(r, popis);
        const rawbench::Cell& i = rows.at(r, identif);
        if (p.type != SQLITE_TEXT || i.type != SQLITE_TEXT)
            continue;
        fold(reinterpret_cast<const unsigned char*>(rows.text(r, popis)), p.length, name);
        if (name.find(kabel) == std::u32string::npos)
            continue;
        const std::string_view codes(rows.text(r, identif), i.length);
        if (codes.find("_CU_") != std::string_view::npos || codes.find("_MORAVEL_") != std::string_view::npos)
            ++kept;
    }
    return kept;
}

[[gnu::noinline]] int rawOnce(sqlite3* raw, const char* sql) {
    return rawbench::read(raw, sql).rowCount;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;

    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/BENCH.MDB");
    schema::CreateEmptyDatabase(file, schema::DatabaseKind::Company);
    db::Connection c;
    c.open(file);
    {
        db::Transaction tx(c);
        const QString insert = QStringLiteral("INSERT INTO Zasoby (Sklad, Skupina, Popis, Katalog, Identif, "
                                              "Dostupnost, PrCenaBDPH) VALUES (1, 1, :Popis, :Katalog, "
                                              ":Identif, 'S', :Cena)");
        for (int i = 0; i < n; ++i)
            c.execute(insert, {{QStringLiteral("Popis"),
                                QString::fromUtf8(kWords[i % 10]) + QStringLiteral(" č. %1").arg(i)},
                               {QStringLiteral("Katalog"), QStringLiteral("K-%1").arg(100000 + i)},
                               {QStringLiteral("Identif"), QString::fromUtf8(kIdentif[(i / 10) % 10])},
                               {QStringLiteral("Cena"), 10.0 + i % 997}});
        tx.commit();
    }

    pricelist::ItemFilterEntries entries;
    entries.byPopis = entries.popisPart = true;
    entries.popis = QStringLiteral("kabel");
    entries.byIdentif = true;
    entries.identif = QStringLiteral("_CU_MORAVEL_");
    const QString text = pricelist::ItemFilterText(entries);

    db::Query items(c, QStringLiteral("SELECT * FROM Zasoby WHERE Sklad = 1"));
    items.open();
    const QString refused = items.setFilter(text);
    if (!refused.isEmpty()) {
        std::fprintf(stderr, "filter refused: %s\n", qPrintable(refused));
        return 1;
    }

    double best = 1e9;
    int filtered = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        filterOnce(items);
        best = std::min(best, seconds(t));
        filtered = items.rowCount();
    }

    sqlite3* raw = nullptr;
    rawbench::check(sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), raw);
    const char* rawSql = "SELECT * FROM Zasoby WHERE Sklad = 1 AND Popis LIKE '%kabel%' AND "
                         "(instr(Identif, '_CU_') > 0 OR instr(Identif, '_MORAVEL_') > 0)";
    double bestRaw = 1e9;
    int rawRows = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        rawRows = rawOnce(raw, rawSql);
        bestRaw = std::min(bestRaw, seconds(t));
    }

    double bestSet = 1e9, bestScan = 1e9;
    int setRows = 0, scanRows = 0;
    const rawbench::Rows loaded = rawbench::read(raw, "SELECT * FROM Zasoby WHERE Sklad = 1");
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        setOnce(items, text);
        bestSet = std::min(bestSet, seconds(t));
        setRows = items.rowCount();
        t.start();
        scanRows = rawScan(loaded);
        bestScan = std::min(bestScan, seconds(t));
    }
    sqlite3_close(raw);

    const bool agree = filtered == rawRows && setRows == rawRows && scanRows == rawRows;
    std::printf("items: %d, filter: %s\n", n, qPrintable(text));
    std::printf("rows found: requery %d, raw WHERE %d, filter set %d, raw scan %d%s\n", filtered, rawRows,
                setRows, scanRows, agree ? "" : "  MISMATCH");
    std::printf("requery with the filter (rows read):  %8.2f ms, raw sqlite3 WHERE %8.2f ms, ratio %.2f\n",
                best * 1e3, bestRaw * 1e3, best / bestRaw);
    std::printf("filter set on the rows read:          %8.2f ms, raw scan in memory %8.2f ms, ratio %.2f\n",
                bestSet * 1e3, bestScan * 1e3, bestSet / bestScan);
    return agree ? 0 : 1;
}

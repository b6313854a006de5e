// The offer list on 100 000 offers: opening it (the statement sorted by the
// remembered column in Czech order, read into memory), a title click on
// "Název firmy" (Czech order), the filter "s názvem firmy obsahující text"
// and the sums of every offer shown, each beside the same work done with
// bare sqlite3 in the same run, written as a careful engineer would (native
// numbers, one reserved arena, bench/raw/RawRows.h; the name filter as a
// scan of the rows in memory, case folded, which is what the list's filter
// means).  The best of several rounds counts; the ratio list / raw is printed.
// Usage: bench_offer_list [offers]
#include "bench/raw/RawRows.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "core/db/Connection.h"
#include "core/db/CzechCollation.h"
#include "core/schema/Schema.h"
#include "offers/OfferList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>

using namespace orv;
using namespace orv::offers;

namespace {

class NullPort : public MessagePort {
public:
    void information(const QString&) override {}
    void warning(const QString& t) override { std::fprintf(stderr, "warning: %s\n", qPrintable(t)); }
    void error(const QString& t) override { std::fprintf(stderr, "error: %s\n", qPrintable(t)); }
    bool question(const QString&) override { return false; }
    void informationWindow(const QString&, const QStringList&) override {}
    void showBusy(const QString&, bool) override {}
    void hideBusy() override {}
};

// The list window: runs the measured steps while the list is "shown".
struct BenchWindow : OfferListWindow {
    std::function<void(OfferListBrowser&)> onShow;
    void exec(OfferListBrowser& b) override {
        if (onShow)
            onShow(b);
    }
};

double seconds(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

sqlite3* openRaw(const QString& file) {
    sqlite3* db = nullptr;
    rawbench::check(
        sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr),
        db);
    sqlite3_create_collation(
        db, "CZ", SQLITE_UTF8, nullptr, [](void*, int la, const void* a, int lb, const void* b) {
            return db::compareCzech(static_cast<const char*>(a), la, static_cast<const char*>(b), lb);
        });
    return db;
}

[[gnu::noinline]] double rawRead(sqlite3* db, const char* sql, rawbench::Rows* rows) {
    QElapsedTimer t;
    t.start();
    *rows = rawbench::read(db, sql);
    return seconds(t);
}

char32_t nextCodePoint(const unsigned char* s, std::size_t n, std::size_t& i) {
    const unsigned char c = s[i];
    const int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= n) {
        ++i;
        return extra == 0 ? c : 0xFFFD;
    }
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k)
        cp = (cp << 6) | (s[i + static_cast<std::size_t>(k)] & 0x3F);
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

// The rows whose name contains the typed text, case ignored in every
// alphabet: each name folded once into a reused buffer, then searched.
[[gnu::noinline]] double rawFilter(const rawbench::Rows& rows, const QString& typed, std::vector<int>* kept) {
    QElapsedTimer t;
    t.start();
    std::u32string folded;
    for (const char32_t cp : typed.toUcs4())
        folded.push_back(QChar::toCaseFolded(cp));
    const int nazev = rows.indexOf("AdrNazev");
    kept->clear();
    kept->reserve(static_cast<std::size_t>(rows.rowCount));
    std::u32string name;
    for (int r = 0; r < rows.rowCount; ++r) {
        const rawbench::Cell& cell = rows.at(r, nazev);
        if (cell.type != SQLITE_TEXT)
            continue;
        const auto* s = reinterpret_cast<const unsigned char*>(rows.arena.data() + cell.offset);
        name.clear();
        for (std::size_t i = 0; i < cell.length;) {
            const char32_t cp = nextCodePoint(s, cell.length, i);
            name.push_back(cp < 0x80 ? (cp >= U'A' && cp <= U'Z' ? cp + 32 : cp) : QChar::toCaseFolded(cp));
        }
        if (name.find(folded) != std::u32string::npos)
            kept->push_back(r);
    }
    return seconds(t);
}

struct RawSums {
    std::array<std::int64_t, 8> count{}, bez{}, s{}, zisk{}; // index 7: total
};

[[gnu::noinline]] double rawSums(const rawbench::Rows& rows, const std::vector<int>* only, RawSums* out) {
    QElapsedTimer t;
    t.start();
    *out = RawSums();
    const int stav = rows.indexOf("IDStav"), bez = rows.indexOf("CelkemBDPH"), s = rows.indexOf("Celkem"),
              zisk = rows.indexOf("Zisk");
    auto add = [&](int r) {
        const std::int64_t b = std::llround(rows.real(r, bez) * 10000.0);
        const std::int64_t w = std::llround(rows.real(r, s) * 10000.0);
        const std::int64_t z = std::llround(rows.real(r, zisk) * 10000.0);
        const std::int64_t st = rows.at(r, stav).integer;
        for (std::size_t k : {std::size_t{7}, static_cast<std::size_t>(st)}) {
            ++out->count[k];
            out->bez[k] += b;
            out->s[k] += w;
            out->zisk[k] += z;
        }
    };
    if (only)
        for (int r : *only)
            add(r);
    else
        for (int r = 0; r < rows.rowCount; ++r)
            add(r);
    return seconds(t);
}

[[gnu::noinline]] double listSort(OfferListBrowser& b) {
    QElapsedTimer t;
    t.start();
    b.sort(QStringLiteral("AdrNazev"));
    return seconds(t);
}

[[gnu::noinline]] double listFilter(OfferListBrowser& b, const QString& text, bool active) {
    OfferFilter f;
    f.active = active;
    f.byName = true;
    f.name = text;
    QElapsedTimer t;
    t.start();
    b.applyFilter(f);
    return seconds(t);
}

[[gnu::noinline]] double listSums(OfferListBrowser& b, OfferSums* out) {
    QElapsedTimer t;
    t.start();
    *out = SumOffers(b.offers(), {});
    return seconds(t);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;

    QTemporaryDir dir;
    const QString data = dir.path() + QLatin1Char('/');
    const QString file = data + QStringLiteral("BENCH.MDB");
    schema::CreateEmptyDatabase(file, schema::DatabaseKind::Company);
    {
        db::Connection c;
        c.open(file);
        db::Transaction tx(c);
        static const char* const names[] = {"Elektro Novák", "Čech a syn", "Chalupa", "Řezníček", "Šťastný",
                                            "Hrubý",         "Žák",        "Cihlář",  "Dvořák",   "Ústav"};
        const QString insert = QStringLiteral(
            "INSERT INTO Nabidky (Doklad, Popis, AdrNazev, AdrCislo, IDStav, DatVystaveni, DatPlatnosti, "
            "CelkemBDPH, Celkem, Zisk, VytvorID, Vytvoril, Zamek) VALUES (:Doklad, :Popis, :AdrNazev, "
            ":AdrCislo, "
            ":IDStav, :DatVystaveni, :DatPlatnosti, :CelkemBDPH, :Celkem, :Zisk, 1, 'Jan Novák', 0)");
        const QDate start(2020, 1, 1);
        for (int i = 0; i < n; ++i) {
            // Shuffled numbers, so the table's order is not a sorted one.
            const int k = static_cast<int>((static_cast<long long>(i) * 7919) % n);
            const double bez = (k % 100000) * 1.37 + 0.05;
            c.execute(insert,
                      {{QStringLiteral("Doklad"), QStringLiteral("NB%1").arg(k, 6, 10, QLatin1Char('0'))},
                       {QStringLiteral("Popis"), QStringLiteral("Zakázka %1 – rozvody a osvětlení").arg(k)},
                       {QStringLiteral("AdrNazev"),
                        QString::fromUtf8(names[k % 10]) + QStringLiteral(" %1 s.r.o.").arg(k)},
                       {QStringLiteral("AdrCislo"), k % 5000},
                       {QStringLiteral("IDStav"), k % 7},
                       {QStringLiteral("DatVystaveni"), start.addDays(k % 2000)},
                       {QStringLiteral("DatPlatnosti"), start.addDays(k % 2000 + 30)},
                       {QStringLiteral("CelkemBDPH"), bez},
                       {QStringLiteral("Celkem"), std::round(bez * 121.0) / 100.0},
                       {QStringLiteral("Zisk"), std::round(bez * 15.0) / 100.0}});
        }
        tx.commit();
    }

    NullPort port;
    Session session(port);
    session.dataFolder = data;
    session.companyName = QStringLiteral("BENCH");
    session.agenda.open(file);
    OfferListBrowser& browser = OfferBrowser(session);
    BenchWindow window;
    OfferListViews views;
    views.list = &window;
    browser.setViews(views);

    sqlite3* rawDb = openRaw(file);
    rawbench::Rows rawRows;
    constexpr int kRounds = 5;
    const QString typed = QStringLiteral("nov");
    double open = 1e300, rawOpen = 1e300, sort = 1e300, rawSort = 1e300, filter = 1e300,
           rawFilterTime = 1e300, sums = 1e300, rawSumsTime = 1e300;
    bool agree = true;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer t;
        double opened = -1;
        window.onShow = [&](OfferListBrowser&) { opened = seconds(t); };
        // Each round opens on the default sort again.
        browser.setViews(views);
        t.start();
        browser.OpenOfferList();
        open = std::min(open, opened);
        rawOpen = std::min(rawOpen,
                           rawRead(rawDb, "SELECT * FROM Nabidky ORDER BY DOKLAD COLLATE CZ, ID", &rawRows));

        window.onShow = [&](OfferListBrowser& b) {
            sort = std::min(sort, listSort(b));
            rawSort = std::min(
                rawSort, rawRead(rawDb, "SELECT * FROM Nabidky ORDER BY ADRNAZEV COLLATE CZ, ID", &rawRows));
            const int id = rawRows.indexOf("ID");
            agree = agree && b.offers().rowCount() == n && rawRows.rowCount == n;
            for (int r : {0, n / 2, n - 1})
                agree =
                    agree && b.offers().field(r, QStringLiteral("ID")).toInt() == rawRows.at(r, id).integer;

            OfferSums all;
            sums = std::min(sums, listSums(b, &all));
            RawSums raw;
            rawSumsTime = std::min(rawSumsTime, rawSums(rawRows, nullptr, &raw));
            agree = agree && all.total.count == raw.count[7] &&
                    std::llround(all.total.withVat * 10000.0) == raw.s[7] &&
                    std::llround(all.perState[3].profit * 10000.0) == raw.zisk[3];

            filter = std::min(filter, listFilter(b, typed, true));
            std::vector<int> kept;
            rawFilterTime = std::min(rawFilterTime, rawFilter(rawRows, typed, &kept));
            agree = agree && b.offers().rowCount() == static_cast<int>(kept.size()) && !kept.empty();
            listFilter(b, typed, false);
            // The next round starts from the default sort.
            b.sort(QStringLiteral("Doklad"));
        };
        browser.OpenOfferList();
    }
    sqlite3_close(rawDb);
    if (!agree) {
        std::fprintf(stderr, "the list and the raw reads disagree\n");
        return 1;
    }
    std::printf("offers:                                %d\n", n);
    std::printf(
        "open list sorted by Doklad (Czech):    %.3f s, raw ORDER BY … COLLATE CZ %.3f s, ratio %.2f\n", open,
        rawOpen, open / rawOpen);
    std::printf(
        "title click on Název firmy (Czech):    %.3f s, raw ORDER BY … COLLATE CZ %.3f s, ratio %.2f\n", sort,
        rawSort, sort / rawSort);
    std::printf("filter name contains \"nov\":            %.3f s, raw scan of the rows in memory %.3f s, "
                "ratio %.2f\n",
                filter, rawFilterTime, filter / rawFilterTime);
    std::printf("sums of all offers per state:          %.4f s, raw loop over the rows in memory %.4f s, "
                "ratio %.2f\n",
                sums, rawSumsTime, sums / rawSumsTime);
    return 0;
}

// The price list window on a sheet of 100 000 items, groups hidden: time to
// show it (query, model, first paint of the grid), to sort by a price and by
// the description (Czech order), and to type-to-find an item near the end,
// each beside the same work done with bare sqlite3 in the same run, written
// as a careful engineer would (native numbers, one reserved arena,
// bench/raw/RawRows.h); the ratio window / raw is printed.
// Usage: bench_pricelist_window [items]
#include "bench/raw/RawRows.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "core/db/Connection.h"
#include "core/db/CzechCollation.h"
#include "core/schema/Schema.h"
#include "ui/TfrmZasoby.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace orv;
using namespace orv::pricelist;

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

double seconds(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// The raw side keeps its own connection with the collation the window's
// statements name, so ORDER BY … COLLATE CZ runs the very comparison the
// engine uses.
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

// Type-to-find on rows already in memory, as the window does: the first row
// whose text starts with the typed text, letter case ignored in every
// alphabet.  The typed text is folded once; the rows are folded character
// by character straight from their UTF-8 bytes, no string is built.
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

[[gnu::noinline]] double rawFind(const rawbench::Rows& rows, const QString& typed, int* foundRow) {
    QElapsedTimer t;
    t.start();
    std::u32string folded;
    for (const char32_t cp : typed.toUcs4())
        folded.push_back(QChar::toCaseFolded(cp));
    const int popis = rows.indexOf("Popis");
    *foundRow = -1;
    for (int r = 0; r < rows.rowCount && *foundRow < 0; ++r) {
        const rawbench::Cell& cell = rows.at(r, popis);
        if (cell.type != SQLITE_TEXT)
            continue;
        const auto* s = reinterpret_cast<const unsigned char*>(rows.arena.data() + cell.offset);
        std::size_t i = 0, k = 0;
        while (k < folded.size() && i < cell.length) {
            const char32_t cp = nextCodePoint(s, cell.length, i);
            if ((cp < 0x80 ? (cp >= U'A' && cp <= U'Z' ? cp + 32 : cp) : QChar::toCaseFolded(cp)) !=
                folded[k])
                break;
            ++k;
        }
        if (k == folded.size())
            *foundRow = r;
    }
    return seconds(t);
}

// Each measured step of the window is a function of its own, so that a
// profiler can count its instructions alone (valgrind --toggle-collect).
[[gnu::noinline]] double windowSort(ui::TfrmZasoby& window, const QString& field) {
    QElapsedTimer t;
    t.start();
    window.browser().sortItems(field);
    QApplication::processEvents();
    return seconds(t);
}
[[gnu::noinline]] double windowSortByPrice(ui::TfrmZasoby& w) {
    return windowSort(w, QStringLiteral("PrCenaBDPH"));
}
[[gnu::noinline]] double windowSortByText(ui::TfrmZasoby& w) {
    return windowSort(w, QStringLiteral("Popis"));
}
// The window reads the sheet's rows in the order the table gives them.
[[gnu::noinline]] double rawShow(sqlite3* db, rawbench::Rows* rows) {
    return rawRead(db, "SELECT * FROM Zasoby WHERE Sklad=1", rows);
}
[[gnu::noinline]] double rawSortByPrice(sqlite3* db, rawbench::Rows* rows) {
    return rawRead(db, "SELECT * FROM Zasoby WHERE Sklad=1 ORDER BY PrCenaBDPH COLLATE CZ", rows);
}
[[gnu::noinline]] double rawSortByText(sqlite3* db, rawbench::Rows* rows) {
    return rawRead(db, "SELECT * FROM Zasoby WHERE Sklad=1 ORDER BY Popis COLLATE CZ", rows);
}
[[gnu::noinline]] double windowFind(ui::TfrmZasoby& window, const QString& text, bool* found) {
    QElapsedTimer t;
    t.start();
    *found = window.browser().findItem(text);
    QApplication::processEvents();
    return seconds(t);
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;

    QTemporaryDir dir;
    const QString data = dir.path() + QLatin1Char('/');
    const QString file = data + QStringLiteral("BENCH.MDB");
    schema::CreateEmptyDatabase(file, schema::DatabaseKind::Company);
    {
        db::Connection c;
        c.open(file);
        db::Transaction tx(c);
        c.execute(QStringLiteral("INSERT INTO Sklady (Nazev, Poradi) VALUES ('Velký list', 1)"));
        c.execute(
            QStringLiteral("INSERT INTO Skupiny (Sklad, Nazev, Zakladni) VALUES (1, '# Nezařazeno #', 1)"));
        static const char* const words[] = {"Kabel CYKY", "Jistič",  "Zásuvka", "Vypínač", "Svorka",
                                            "Trubka",     "Krabice", "Čidlo",   "Šroub",   "Žárovka"};
        const QString insert = QStringLiteral("INSERT INTO Zasoby (Sklad, Skupina, Popis, Katalog, TextMJ, "
                                              "NakCena, PrCenaBDPH, PrCenaSDPH, SazbaDPH) "
                                              "VALUES (1, 1, :Popis, :Katalog, :MJ, :N, :B, :S, 21)");
        for (int i = 0; i < n; ++i) {
            const double net = 10.0 + (i * 7919 % 10007) * 0.37;
            c.execute(insert, {{QStringLiteral("Popis"),
                                QString::fromUtf8(words[i % 10]) + QStringLiteral(" č. %1").arg(i)},
                               {QStringLiteral("Katalog"), QStringLiteral("K-%1").arg(100000 + i)},
                               {QStringLiteral("MJ"), QStringLiteral("ks")},
                               {QStringLiteral("N"), net * 0.8},
                               {QStringLiteral("B"), net},
                               {QStringLiteral("S"), net * 1.21}});
        }
        tx.commit();
    }

    NullPort port;
    Session session(port);
    session.dataFolder = data;
    session.companyName = QStringLiteral("BENCH");
    session.agenda.open(file);
    ui::TfrmZasoby window(session, nullptr);
    window.browser().state().groupsShown = false;
    window.browser().state().activeSheetId = 1;
    window.browser().state().itemSortField.clear();
    window.resize(1200, 700);

    // Shown, loaded and painted: the first paint of the item grid ends it.
    auto* grid = window.findChild<QTableView*>(QStringLiteral("grZasoby"));
    double shown = -1;
    QElapsedTimer t;
    struct FirstPaint : QObject {
        std::function<void()> onPaint;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint && onPaint) {
                auto f = std::move(onPaint);
                onPaint = nullptr;
                f();
            }
            return false;
        }
    } firstPaint;
    firstPaint.onPaint = [&] {
        shown = seconds(t);
        QTimer::singleShot(0, &window, [&window] { window.done(2); });
    };
    grid->viewport()->installEventFilter(&firstPaint);
    t.start();
    window.ShowPriceList(PriceListMode::Browse, false, PriceListPhase::Normal);
    const int rows = window.browser().items().rowCount();
    sqlite3* rawDb = openRaw(file);
    rawbench::Rows rawRows;
    const double rawShown = rawShow(rawDb, &rawRows);
    bool agree = rows == n && rawRows.rowCount == n && shown >= 0;

    // A title click reads the sheet again with ORDER BY … COLLATE CZ (so the
    // list shows what other workstations saved meanwhile); the raw side runs
    // the same statement.  Type-to-find scans the rows in memory on both
    // sides.  Sorts and finds repeat, and the best round of each counts.
    const QString wanted = QStringLiteral("žárovka č. %1").arg(n - 1);
    constexpr int kRounds = 5;
    double sortPrice = 1e300, rawSortPrice = 1e300, sortText = 1e300, rawSortText = 1e300, find = 1e300,
           rawFindTime = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        sortPrice = std::min(sortPrice, windowSortByPrice(window));
        rawSortPrice = std::min(rawSortPrice, rawSortByPrice(rawDb, &rawRows));
        agree = agree && rawRows.rowCount == n;

        sortText = std::min(sortText, windowSortByText(window));
        rawSortText = std::min(rawSortText, rawSortByText(rawDb, &rawRows));
        const db::Query& items = window.browser().items();
        const int id = rawRows.indexOf("ID");
        for (int r : {0, n / 2, n - 1})
            agree = agree && items.field(r, QStringLiteral("ID")).toInt() == rawRows.at(r, id).integer;

        bool found = false;
        find = std::min(find, windowFind(window, wanted, &found));
        int rawFound = -1;
        rawFindTime = std::min(rawFindTime, rawFind(rawRows, wanted, &rawFound));
        agree = agree && found && rawFound >= 0 && items.position() == rawFound;
    }
    sqlite3_close(rawDb);

    if (!agree) {
        std::fprintf(stderr, "the window and the raw reads disagree (rows %d/%d)\n", rows, rawRows.rowCount);
        return 1;
    }
    std::printf("items on the sheet:                %d\n", n);
    std::printf("show window (query, model, paint): %.3f s, raw read %.3f s, ratio %.2f\n", shown, rawShown,
                shown / rawShown);
    std::printf("sort by Cena bez DPH:              %.3f s, raw ORDER BY %.3f s, ratio %.2f\n", sortPrice,
                rawSortPrice, sortPrice / rawSortPrice);
    std::printf("sort by Popis (Czech order):       %.3f s, raw ORDER BY … COLLATE CZ %.3f s, ratio %.2f\n",
                sortText, rawSortText, sortText / rawSortText);
    std::printf(
        "type-to-find near the end:         %.4f s, raw scan of the rows in memory %.4f s, ratio %.2f\n",
        find, rawFindTime, find / rawFindTime);
    return 0;
}

// The address list on 100 000 addresses: time to open it (query sorted by
// name in Czech order, model, first paint of the grid), to sort it again by
// a click on "Název", and to type-to-find an address near the end, each
// beside the same work done with bare sqlite3 in the same run, written as a
// careful engineer would (native numbers, one reserved arena,
// bench/raw/RawRows.h); the ratio list / raw is printed.
// Usage: bench_address_list [addresses]
#include "bench/raw/RawRows.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "core/db/Connection.h"
#include "core/db/CzechCollation.h"
#include "core/schema/Schema.h"
#include "ui/TfrmAdresar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace orv;
using namespace orv::addressbook;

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

// The raw side has its own connection with the collation the list's
// statement names, so ORDER BY … COLLATE CZ runs the very same comparison.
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

[[gnu::noinline]] double rawSortedByName(sqlite3* db, rawbench::Rows* rows) {
    QElapsedTimer t;
    t.start();
    *rows = rawbench::read(db, "SELECT * FROM Adresar ORDER BY NAZEV COLLATE CZ");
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

// Type-to-find on the rows in memory: the first name that starts with the
// typed text, case ignored in every alphabet; the typed text is folded once,
// the names character by character from their UTF-8 bytes.
[[gnu::noinline]] double rawFind(const rawbench::Rows& rows, const QString& typed, int* foundRow) {
    QElapsedTimer t;
    t.start();
    std::u32string folded;
    for (const char32_t cp : typed.toUcs4())
        folded.push_back(QChar::toCaseFolded(cp));
    const int nazev = rows.indexOf("Nazev");
    *foundRow = -1;
    for (int r = 0; r < rows.rowCount && *foundRow < 0; ++r) {
        const rawbench::Cell& cell = rows.at(r, nazev);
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

[[gnu::noinline]] double listSortByName(AddressBook& book) {
    QElapsedTimer t;
    t.start();
    book.sort(QStringLiteral("Nazev"));
    QApplication::processEvents();
    return seconds(t);
}

[[gnu::noinline]] double listFind(AddressBook& book, const QString& text, bool* found) {
    QElapsedTimer t;
    t.start();
    *found = book.find(text);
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
        static const char* const names[] = {"Elektro", "Čech", "Chalupa", "Řezníček", "Šťastný",
                                            "Hrubý",   "Žák",  "Cihlář",  "Dvořák",   "Ústav"};
        static const char* const towns[] = {
            "Praha",          "Brno",           "Ostrava", "Plzeň",   "České Budějovice",
            "Ústí nad Labem", "Hradec Králové", "Zlín",    "Jihlava", "Cheb"};
        const QString insert = QStringLiteral(
            "INSERT INTO Adresar (Nazev, Ulice, Psc, Misto, Stat, ICO, DIC, Telefon, Email, WWW) "
            "VALUES (:Nazev, :Ulice, :Psc, :Misto, 'Česká republika', :ICO, :DIC, :Telefon, :Email, :WWW)");
        for (int i = 0; i < n; ++i) {
            // Shuffled numbers, so the table's order is not the sorted one.
            const int k = static_cast<int>((static_cast<long long>(i) * 7919) % n);
            c.execute(insert, {{QStringLiteral("Nazev"),
                                QString::fromUtf8(names[k % 10]) + QStringLiteral(" a syn %1 s.r.o.").arg(k)},
                               {QStringLiteral("Ulice"), QStringLiteral("Hlavní %1").arg(k % 300 + 1)},
                               {QStringLiteral("Psc"), QStringLiteral("%1").arg(10000 + k % 80000)},
                               {QStringLiteral("Misto"), QString::fromUtf8(towns[k % 10])},
                               {QStringLiteral("ICO"), QStringLiteral("%1").arg(10000000 + k)},
                               {QStringLiteral("DIC"), QStringLiteral("CZ%1").arg(10000000 + k)},
                               {QStringLiteral("Telefon"),
                                QStringLiteral("+420 5%1").arg(k, 8, 10, QLatin1Char('0'))},
                               {QStringLiteral("Email"), QStringLiteral("obchod%1@firma.cz").arg(k)},
                               {QStringLiteral("WWW"), QStringLiteral("www.firma%1.cz").arg(k)}});
        }
        tx.commit();
    }

    NullPort port;
    Session session(port);
    session.dataFolder = data;
    session.companyName = QStringLiteral("BENCH");
    session.agenda.open(file);
    ui::TfrmAdresar window(session, nullptr);
    AddressBook& book = window.book();
    window.resize(1200, 700);

    // Opened, loaded and painted: the first paint of the grid ends it.  The
    // list is opened as often as the raw side reads, and the best round of
    // each counts, so neither side profits from a cache the other filled.
    auto* grid = window.findChild<QTableView*>(QStringLiteral("grAdresar"));
    QElapsedTimer t;
    double painted = -1;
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
    grid->viewport()->installEventFilter(&firstPaint);
    sqlite3* rawDb = openRaw(file);
    rawbench::Rows rawRows;
    constexpr int kRounds = 5;
    double shown = 1e300, rawShown = 1e300;
    bool agree = true;
    for (int round = 0; round < kRounds; ++round) {
        painted = -1;
        firstPaint.onPaint = [&] {
            painted = seconds(t);
            QTimer::singleShot(0, &window, [&window] { window.done(2); });
        };
        t.start();
        window.ShowAddressList(addressbook::AddressListMode::Browse, true);
        agree = agree && painted >= 0;
        shown = std::min(shown, painted);
        rawShown = std::min(rawShown, rawSortedByName(rawDb, &rawRows));
    }
    // Left open for the title clicks and the finds.
    firstPaint.onPaint = [&window] { QTimer::singleShot(0, &window, [&window] { window.done(2); }); };
    window.ShowAddressList(addressbook::AddressListMode::Browse, false);
    agree = agree && book.addresses().rowCount() == n && rawRows.rowCount == n;

    // The last name in Czech order, typed as a user would: lower case.
    const int nazev = rawRows.indexOf("Nazev");
    const QString wanted =
        QString::fromUtf8(rawRows.text(n - 1, nazev), rawRows.at(n - 1, nazev).length).toLower();
    double sort = 1e300, rawSort = 1e300, find = 1e300, rawFindTime = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        sort = std::min(sort, listSortByName(book));
        rawSort = std::min(rawSort, rawSortedByName(rawDb, &rawRows));
        const int id = rawRows.indexOf("ID");
        for (int r : {0, n / 2, n - 1})
            agree =
                agree && book.addresses().field(r, QStringLiteral("ID")).toInt() == rawRows.at(r, id).integer;
        bool found = false;
        find = std::min(find, listFind(book, wanted, &found));
        int rawFound = -1;
        rawFindTime = std::min(rawFindTime, rawFind(rawRows, wanted, &rawFound));
        agree = agree && found && rawFound >= 0 && book.addresses().position() == rawFound;
    }
    sqlite3_close(rawDb);
    if (!agree) {
        std::fprintf(stderr, "the list and the raw reads disagree\n");
        return 1;
    }
    std::printf("addresses:                          %d\n", n);
    std::printf("open list sorted by name (paint):   %.3f s, raw ORDER BY … COLLATE CZ %.3f s, ratio %.2f\n",
                shown, rawShown, shown / rawShown);
    std::printf("title click on Název (Czech order): %.3f s, raw ORDER BY … COLLATE CZ %.3f s, ratio %.2f\n",
                sort, rawSort, sort / rawSort);
    std::printf(
        "type-to-find near the end:          %.4f s, raw scan of the rows in memory %.4f s, ratio %.2f\n",
        find, rawFindTime, find / rawFindTime);
    return 0;
}

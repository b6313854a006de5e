// The price list window on a sheet of 100 000 items, groups hidden: time to
// show it (query, model, first paint of the grid), to sort by a price and by
// the description (Czech order), and to type-to-find an item near the end,
// each beside bare sqlite3 reading the same rows in the same run.
// Usage: bench_pricelist_window [items]
#include "core/Messages.h"
#include "core/Session.h"
#include "core/db/Connection.h"
#include "core/schema/Schema.h"
#include "ui/TfrmZasoby.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace orv;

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

double seconds(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

// Every row read and kept, as any caller of the bare API would.
double rawRead(const QString& file, const char* sql, int* rows) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    const int n = sqlite3_column_count(st);
    std::vector<std::string> cells;
    int count = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            const void* p = sqlite3_column_blob(st, c);
            cells.emplace_back(p ? static_cast<const char*>(p) : "", static_cast<std::size_t>(sqlite3_column_bytes(st, c)));
        }
        ++count;
    }
    sqlite3_finalize(st);
    const double s = seconds(t);
    sqlite3_close(db);
    *rows = count;
    return s;
}

// Steps through the sorted descriptions to the first that starts with the text.
double rawFind(const QString& file, const std::string& prefix, bool* found) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID, Popis FROM Zasoby WHERE Sklad = 1 ORDER BY Popis", -1, &st, nullptr);
    *found = false;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        if (text && sqlite3_strnicmp(text, prefix.c_str(), static_cast<int>(prefix.size())) == 0) {
            *found = true;
            break;
        }
    }
    sqlite3_finalize(st);
    const double s = seconds(t);
    sqlite3_close(db);
    return s;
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
        c.execute(QStringLiteral("INSERT INTO Skupiny (Sklad, Nazev, Zakladni) VALUES (1, '# Nezařazeno #', 1)"));
        static const char* const words[] = {"Kabel CYKY", "Jistič", "Zásuvka", "Vypínač", "Svorka", "Trubka",
                                            "Krabice", "Čidlo", "Šroub", "Žárovka"};
        const QString insert = QStringLiteral(
            "INSERT INTO Zasoby (Sklad, Skupina, Popis, Katalog, TextMJ, NakCena, PrCenaBDPH, PrCenaSDPH, SazbaDPH) "
            "VALUES (1, 1, :Popis, :Katalog, :MJ, :N, :B, :S, 21)");
        for (int i = 0; i < n; ++i) {
            const double net = 10.0 + (i * 7919 % 10007) * 0.37;
            c.execute(insert, {{QStringLiteral("Popis"), QString::fromUtf8(words[i % 10]) + QStringLiteral(" č. %1").arg(i)},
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
    window.ShowPriceList(0, false, 0);
    const int rows = window.browser().items().rowCount();
    int rawRows = 0;
    const double rawShown = rawRead(file, "SELECT * FROM Zasoby WHERE Sklad = 1", &rawRows);

    t.restart();
    window.browser().sortItems(QStringLiteral("PrCenaBDPH"));
    QApplication::processEvents();
    const double sortPrice = seconds(t);
    const double rawSortPrice = rawRead(file, "SELECT * FROM Zasoby WHERE Sklad = 1 ORDER BY PrCenaBDPH", &rawRows);

    t.restart();
    window.browser().sortItems(QStringLiteral("Popis"));
    QApplication::processEvents();
    const double sortText = seconds(t);
    const double rawSortText = rawRead(file, "SELECT * FROM Zasoby WHERE Sklad = 1 ORDER BY Popis", &rawRows);

    const QString wanted = QStringLiteral("žárovka č. %1").arg(n - 1);
    t.restart();
    const bool found = window.browser().findItem(wanted);
    QApplication::processEvents();
    const double find = seconds(t);
    bool rawFound = false;
    const double rawFindTime = rawFind(file, QStringLiteral("Žárovka č. %1").arg(n - 1).toStdString(), &rawFound);

    if (rows != n || rawRows != n || shown < 0 || !found || !rawFound) {
        std::fprintf(stderr, "the runs disagree: rows %d/%d, shown %.3f, found %d/%d\n", rows, rawRows, shown, found,
                     rawFound);
        return 1;
    }
    std::printf("items on the sheet:                %d\n", n);
    std::printf("show window (query, model, paint): %.3f s, raw read %.3f s, ratio %.2f\n", shown, rawShown,
                shown / rawShown);
    std::printf("sort by Cena bez DPH:              %.3f s, raw ORDER BY %.3f s, ratio %.2f\n", sortPrice,
                rawSortPrice, sortPrice / rawSortPrice);
    std::printf("sort by Popis (Czech order):       %.3f s, raw ORDER BY (byte order) %.3f s, ratio %.2f\n", sortText,
                rawSortText, sortText / rawSortText);
    std::printf("type-to-find near the end:         %.4f s, raw scan of sorted rows %.4f s, ratio %.2f\n", find,
                rawFindTime, find / rawFindTime);
    return 0;
}

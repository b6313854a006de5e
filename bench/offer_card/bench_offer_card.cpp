// The offer card on an offer of 1 000 items: opening it to the first paint
// of its item grid, adding one item (placed, renumbered, totals recomputed,
// grid redrawn) and a title-click sort, each beside the bare sqlite3 read of
// the same rows into native cells and one arena (bench/raw/RawRows.h).
// Adding and sorting work on the rows in memory; the card has no database
// access of its own for them.  Medians of several runs in one process.
// Usage: bench_offer_card [items] [runs]   (runs offscreen unless told otherwise)
#include "bench/raw/RawRows.h"
#include "core/ProgramSettings.h"
#include "core/Session.h"
#include "core/schema/Schema.h"
#include "offers/EditOffer.h"
#include "offers/OfferCard.h"
#include "ui/TfrmNabidkaKart.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace orv;
using namespace orv::offers;

namespace {

class NullPort : public MessagePort {
public:
    void information(const QString&) override {}
    void warning(const QString&) override {}
    void error(const QString& t) override { std::fprintf(stderr, "error: %s\n", qPrintable(t)); }
    bool question(const QString&) override { return true; }
    void informationWindow(const QString&, const QStringList&) override {}
    void showBusy(const QString&, bool) override {}
    void hideBusy() override {}
};

// The item dialog answered at once with a fixed new item.
struct InstantPanels : OfferCardPanels {
    bool editItem(ItemDialogData& d) override {
        d.row.Popis = QStringLiteral("Doplněná položka");
        d.row.price.ProdCena = 99.9;
        pricing::RecalculateItem(d.row.price, pricing::ItemCalcMode::FromSalePrice);
        return true;
    }
    bool editHeading(OfferItemRow&, bool) override { return true; }
    std::optional<CardAddress> pickAddress() override { return std::nullopt; }
    std::optional<TemplateTexts> pickTemplate() override { return std::nullopt; }
    std::optional<QString> pickLevel(const QString&) override { return std::nullopt; }
    void reprice(OfferWorkingCopy&, bool, bool) override {}
};

std::vector<OfferItemRow> makeItems(int n) {
    std::vector<OfferItemRow> items;
    static const char* const words[] = {"Kabel CYKY", "Jistič", "Zásuvka", "Vypínač", "Svorka", "Trubka"};
    for (int i = 0; i < n; ++i) {
        OfferItemRow r;
        r.Poradi = i + 1;
        r.Popis =
            QString::fromUtf8(words[(i * 7) % 6]) + QStringLiteral(" č. ") + QString::number((i * 7919) % n);
        r.Katalog = QStringLiteral("K-") + QString::number(100000 + (i * 31) % n);
        r.MJ = i % 3 ? QStringLiteral("ks") : QStringLiteral("m");
        r.CisloKarty = 1 + i;
        r.price.NakCena = 10.0 + (i % 997) * 1.37;
        r.price.ProdCena = r.price.NakCena * 1.25;
        r.price.PocetMJ = 1 + i % 7;
        r.price.SazbaDPH = i % 5 == 0 ? 12.0 : 21.0;
        r.price.Sleva = i % 4 == 0 ? 5 : 0;
        pricing::RecalculateItem(r.price, pricing::ItemCalcMode::FromSalePrice);
        items.push_back(std::move(r));
    }
    return items;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double seconds(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// Shows the card over the copy and returns the seconds on `t` when its item
// grid has painted for the first time; the card closes right after.
double openToFirstPaint(Session& session, OfferWorkingCopy& copy, QElapsedTimer& t) {
    ui::QtOfferCard card(session, {}, nullptr);
    double painted = 0;
    card.opened = [&](ui::TfrmNabidkaKart& w) {
        auto* grid = w.findChild<QTableView*>(QStringLiteral("grPolozky"));
        struct FirstPaint : QObject {
            std::function<void()> done;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint && done) {
                    auto f = std::move(done);
                    done = nullptr;
                    QTimer::singleShot(0, f);
                }
                return false;
            }
        };
        auto* fp = new FirstPaint;
        fp->setParent(&w);
        fp->done = [&painted, &t, &w] {
            painted = seconds(t);
            w.done(0);
        };
        grid->viewport()->installEventFilter(fp);
    };
    card.exec(copy);
    return painted;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 15;
    QTemporaryDir dir;
    const QString data = dir.path() + QLatin1Char('/');
    const QString file = data + QStringLiteral("DEMO.MDB");
    schema::CreateEmptyDatabase(file, schema::DatabaseKind::Company);

    NullPort port;
    Session session(port);
    session.dataFolder = data;
    session.companyName = QStringLiteral("DEMO");
    QDir().mkpath(session.lockFolder());
    session.agenda.open(file);
    auto host = std::make_shared<ProgramSettingsHost>(session, nullptr);
    session.programSettings = host;
    session.currentUser.uzivId = 1;

    OfferWorkingCopy stored = EmptyOffer(session);
    stored.automaticNumber = false;
    stored.header.Doklad = QStringLiteral("B1");
    stored.items = makeItems(n);
    const SaveResult saved = SaveOffer(session, stored, true);
    if (!saved.saved)
        return 1;
    OfferWorkingCopy bare = EmptyOffer(session);
    bare.automaticNumber = false;
    bare.header.Doklad = QStringLiteral("B0");
    const SaveResult savedEmpty = SaveOffer(session, bare, true);
    if (!savedEmpty.saved)
        return 1;
    const qint64 emptyId = savedEmpty.id;

    sqlite3* raw = nullptr;
    rawbench::check(sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), raw);
    const std::string rawHeader = "SELECT * FROM Nabidky WHERE ID = " + std::to_string(saved.id);
    const std::string rawItems =
        "SELECT * FROM NabPolozky WHERE CisloNab = " + std::to_string(saved.id) + " ORDER BY Poradi";

    std::vector<double> rawRead, load, open, openEmpty, add, sort;
    int rows = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        const rawbench::Rows h = rawbench::read(raw, rawHeader.c_str());
        const rawbench::Rows r = rawbench::read(raw, rawItems.c_str());
        rawRead.push_back(seconds(t));
        rows = r.rowCount + h.rowCount - 1;

        // Open: the load of the offer, the card built, shown and its grid painted once.
        t.restart();
        OfferWorkingCopy copy;
        LoadOffer(session, saved.id, false, copy);
        copy.recalculateTotals();
        load.push_back(seconds(t));
        open.push_back(openToFirstPaint(session, copy, t));

        // The same window on an offer without items: what the window costs whatever the offer.
        t.restart();
        OfferWorkingCopy empty;
        LoadOffer(session, emptyId, false, empty);
        empty.recalculateTotals();
        openEmpty.push_back(openToFirstPaint(session, empty, t));

        // Add one item in the middle, then a title-click sort, on the rows in memory.
        InstantPanels panels;
        OfferCard logic(copy, panels, port, 1);
        ui::OfferItemModel model(logic);
        logic.setCurrent(n / 2);
        t.restart();
        logic.addFreeItem();
        model.reset();
        add.push_back(seconds(t));
        t.restart();
        logic.sortBy(ItemSortColumn::Popis);
        model.reset();
        sort.push_back(seconds(t));
    }
    sqlite3_close(raw);

    const double base = median(rawRead);
    std::printf("offer card on an offer of %d items, median of %d runs\n", rows, runs);
    std::printf("  raw sqlite3 read of header + items   %8.3f ms\n", base * 1e3);
    std::printf("  open to first paint of the grid      %8.3f ms   ratio %.2f\n", median(open) * 1e3,
                median(open) / base);
    std::printf("    of which the offer's load           %8.3f ms   ratio %.2f\n", median(load) * 1e3,
                median(load) / base);
    // The window's own cost (widgets built, shown, painted) does not depend on
    // the offer; what the offer's rows add on top of it is set beside the read.
    std::printf("  open of the same card on an empty offer %5.3f ms\n", median(openEmpty) * 1e3);
    std::printf("    what the %d rows add to the open     %8.3f ms   ratio %.2f\n", rows,
                (median(open) - median(openEmpty)) * 1e3, (median(open) - median(openEmpty)) / base);
    std::printf("  add one item (place, renumber, totals, grid reset) %8.3f ms   ratio %.3f\n",
                median(add) * 1e3, median(add) / base);
    std::printf("  title-click sort by Popis (+ renumber, grid reset) %8.3f ms   ratio %.3f\n",
                median(sort) * 1e3, median(sort) / base);
    return 0;
}

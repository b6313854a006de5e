// An offer of 1 000 items (the size a large quotation reaches) saved and
// opened through the offer logic, beside bare sqlite3 doing the same writes
// the way a careful engineer writes them: one transaction, one prepared
// statement per table, numbers bound natively, text pre-encoded as UTF-8 and
// bound without copies, rows read into native cells and one arena
// (bench/raw/RawRows.h).  Each figure is the median of several runs in the
// same process on the same kind of file.  Usage: bench_offer_save [items] [runs]
#include "bench/raw/RawRows.h"
#include "bench/raw/NullPort.h"
#include "core/ProgramSettings.h"
#include "core/Session.h"
#include "core/schema/Schema.h"
#include "offers/EditOffer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace orv;
using namespace orv::offers;

namespace {

using bench::NullPort;

std::vector<OfferItemRow> makeItems(int n) {
    std::vector<OfferItemRow> items;
    items.reserve(static_cast<std::size_t>(n));
    static const char* const words[] = {"Kabel CYKY", "Jistič", "Zásuvka", "Vypínač", "Svorka", "Trubka"};
    for (int i = 0; i < n; ++i) {
        OfferItemRow r;
        r.Poradi = i + 1;
        r.Popis = QString::fromUtf8(words[i % 6]) + QStringLiteral(" č. ") + QString::number(i);
        r.Katalog = QStringLiteral("K-") + QString::number(100000 + i);
        r.MJ = i % 3 ? QStringLiteral("ks") : QStringLiteral("m");
        r.CisloKarty = 1 + i;
        r.price.NakCena = 10.0 + (i % 997) * 1.37;
        r.price.ProdCena = r.price.NakCena * 1.25;
        r.price.PocetMJ = 1 + i % 7;
        r.price.SazbaDPH = i % 5 == 0 ? 12.0 : 21.0;
        r.price.Sleva = i % 4 == 0 ? 5 : 0;
        r.price.SDPH = i % 2 == 0;
        pricing::RecalculateItem(r.price, pricing::ItemCalcMode::FromSalePrice);
        items.push_back(std::move(r));
    }
    return items;
}

// The items with their text already in UTF-8, as the raw code would keep them.
struct RawItem {
    std::string popis, katalog, mj, empty;
    const OfferItemRow* row;
};

const char* const kRawInsert =
    "INSERT INTO NabPolozky (Popis, Katalog, BarCode, Poznamka, Zaok, CisloKarty, CisloSkladu, CisloSkup, "
    "ProdCena, SDPH, SazbaDPH, Sleva, NakCena, PocetMJ, MJ, PCSDPHMJ, PCBDPHMJ, PCSDPHPOL, PCBDPHPOL, "
    "ZiskMJ, "
    "ZiskPol, ProdCenaPo, VyseDPHMJ, VyseDPHPol, Poradi, Nakladova, PLU, Zkratka, Marze, CenHladina, Rabat, "
    "IgnorHr, Identif, Nadpisova, Textova, CisloNab) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
    "?12, "
    "?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31, ?32, "
    "?33, "
    "?34, ?35, ?36)";
const char* const kRawUpdate = "UPDATE NabPolozky SET Popis = ?1, Katalog = ?2, BarCode = ?3, Poznamka = ?4, "
                               "Zaok = ?5, CisloKarty = ?6, "
                               "CisloSkladu = ?7, CisloSkup = ?8, ProdCena = ?9, SDPH = ?10, SazbaDPH = ?11, "
                               "Sleva = ?12, NakCena = ?13, "
                               "PocetMJ = ?14, MJ = ?15, PCSDPHMJ = ?16, PCBDPHMJ = ?17, PCSDPHPOL = ?18, "
                               "PCBDPHPOL = ?19, ZiskMJ = ?20, "
                               "ZiskPol = ?21, ProdCenaPo = ?22, VyseDPHMJ = ?23, VyseDPHPol = ?24, Poradi = "
                               "?25, Nakladova = ?26, PLU = ?27, "
                               "Zkratka = ?28, Marze = ?29, CenHladina = ?30, Rabat = ?31, IgnorHr = ?32, "
                               "Identif = ?33, Nadpisova = ?34, "
                               "Textova = ?35 WHERE ID = ?36";

void bindText(sqlite3_stmt* st, int i, const std::string& s) {
    sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
}

void bindItem(sqlite3_stmt* st, const RawItem& it) {
    const OfferItemRow& r = *it.row;
    const pricing::OfferItem& p = r.price;
    bindText(st, 1, it.popis);
    bindText(st, 2, it.katalog);
    bindText(st, 3, it.empty);
    bindText(st, 4, it.empty);
    sqlite3_bind_int(st, 5, p.Zaok);
    sqlite3_bind_int64(st, 6, r.CisloKarty);
    sqlite3_bind_int64(st, 7, r.CisloSkladu);
    sqlite3_bind_int64(st, 8, r.CisloSkup);
    sqlite3_bind_double(st, 9, p.ProdCena);
    sqlite3_bind_int(st, 10, p.SDPH);
    sqlite3_bind_double(st, 11, p.SazbaDPH);
    sqlite3_bind_double(st, 12, p.Sleva);
    sqlite3_bind_double(st, 13, p.NakCena);
    sqlite3_bind_double(st, 14, p.PocetMJ);
    bindText(st, 15, it.mj);
    sqlite3_bind_double(st, 16, p.PCSDPHMJ);
    sqlite3_bind_double(st, 17, p.PCBDPHMJ);
    sqlite3_bind_double(st, 18, p.PCSDPHPOL);
    sqlite3_bind_double(st, 19, p.PCBDPHPOL);
    sqlite3_bind_double(st, 20, p.ZiskMJ);
    sqlite3_bind_double(st, 21, p.ZiskPol);
    sqlite3_bind_double(st, 22, p.ProdCenaPo);
    sqlite3_bind_double(st, 23, p.VyseDPHMJ);
    sqlite3_bind_double(st, 24, p.VyseDPHPol);
    sqlite3_bind_int(st, 25, r.Poradi);
    sqlite3_bind_int(st, 26, r.Nakladova);
    bindText(st, 27, it.empty);
    bindText(st, 28, it.empty);
    sqlite3_bind_double(st, 29, p.Marze);
    bindText(st, 30, it.empty);
    sqlite3_bind_double(st, 31, p.Rabat);
    sqlite3_bind_int(st, 32, r.IgnorHr);
    bindText(st, 33, it.empty);
    sqlite3_bind_int(st, 34, p.Nadpisova);
    sqlite3_bind_int(st, 35, p.Textova);
}

using rawbench::check;

sqlite3* rawOpen(const QString& file) {
    sqlite3* db = nullptr;
    check(
        sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr),
        db);
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    return db;
}

// A header and the items inserted in one transaction; returns the new offer's ID.
[[gnu::noinline]] sqlite3_int64 rawInsertOffer(sqlite3* db, const std::vector<RawItem>& items) {
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
    check(sqlite3_exec(
              db,
              "INSERT INTO Nabidky (Doklad, Popis, IDStav, SazDPHZakl, SazDPHSniz, NabZaok, Celkem, "
              "CelkemBDPH, Zisk, CelkemNC, CenHladAdr, VytvorID, UpravID, Zamek) VALUES ('R1', 'raw', 0, "
              "21, 12, 1, 0, 0, 0, 0, 1, 1, 1, 0)",
              nullptr, nullptr, nullptr),
          db);
    const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, kRawInsert, -1, &st, nullptr), db);
    for (const RawItem& it : items) {
        bindItem(st, it);
        sqlite3_bind_int64(st, 36, id);
        check(sqlite3_step(st), db);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    return id;
}

// Reads the offer's rows, then writes header and items back in one transaction.
[[gnu::noinline]] void rawOpenAndSave(sqlite3* db, sqlite3_int64 id, const std::vector<RawItem>& items,
                                      std::vector<double>* readTime) {
    QElapsedTimer t;
    t.start();
    const std::string where = std::to_string(id);
    const rawbench::Rows header = rawbench::read(db, ("SELECT * FROM Nabidky WHERE ID = " + where).c_str());
    const rawbench::Rows rows = rawbench::read(
        db, ("SELECT * FROM NabPolozky WHERE CisloNab = " + where + " ORDER BY Poradi").c_str());
    const int idColumn = rows.indexOf("ID");
    readTime->push_back(static_cast<double>(t.nsecsElapsed()) / 1e9);
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* h = nullptr;
    check(sqlite3_prepare_v2(db, "UPDATE Nabidky SET Popis = 'raw', UpravID = 1 WHERE ID = ?1", -1, &h,
                             nullptr),
          db);
    sqlite3_bind_int64(h, 1, id);
    check(sqlite3_step(h), db);
    sqlite3_finalize(h);
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, kRawUpdate, -1, &st, nullptr), db);
    for (int r = 0; r < rows.rowCount && r < static_cast<int>(items.size()); ++r) {
        bindItem(st, items[static_cast<std::size_t>(r)]);
        sqlite3_bind_int64(st, 36, rows.at(r, idColumn).integer);
        check(sqlite3_step(st), db);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    if (header.rowCount != 1)
        std::exit(1);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double seconds(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// Instructions this process runs in user space: a figure that the other
// builds sharing the machine do not move, unlike the time.
class Instructions {
public:
    Instructions() {
        perf_event_attr attr{};
        attr.size = sizeof attr;
        attr.type = PERF_TYPE_HARDWARE;
        attr.config = PERF_COUNT_HW_INSTRUCTIONS;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        m_fd = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
    }
    ~Instructions() {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool available() const { return m_fd >= 0; }
    long long now() const {
        long long value = 0;
        if (m_fd < 0 || read(m_fd, &value, sizeof value) != sizeof value)
            return 0;
        return value;
    }

private:
    int m_fd = -1;
};

// Each measured step of ours is a function of its own, so that a profiler
// can count its instructions alone (valgrind --tool=callgrind): the time on a
// machine shared with other builds moves by more than the difference.
[[gnu::noinline]] SaveResult oursSaveNew(Session& session, OfferWorkingCopy& copy) {
    return SaveOffer(session, copy, true);
}
[[gnu::noinline]] bool oursOpen(Session& session, qint64 id, OfferWorkingCopy& copy) {
    return LoadOffer(session, id, false, copy);
}
[[gnu::noinline]] bool oursSaveExisting(Session& session, OfferWorkingCopy& copy) {
    return SaveOffer(session, copy, false).saved;
}
[[gnu::noinline]] bool oursOpenSaveWithHistory(Session& session, qint64 id) {
    OfferWorkingCopy again;
    return LoadOffer(session, id, false, again) && SaveOffer(session, again, false).saved;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 15;
    QTemporaryDir dir;
    const QString data = dir.path() + QLatin1Char('/');
    const QString file = data + QStringLiteral("DEMO.MDB");
    schema::CreateEmptyDatabase(file, schema::DatabaseKind::Company);
    const QString rawFile = data + QStringLiteral("RAW.MDB");
    schema::CreateEmptyDatabase(rawFile, schema::DatabaseKind::Company);

    NullPort port;
    Session session(port);
    session.dataFolder = data;
    session.companyName = QStringLiteral("DEMO");
    QDir().mkpath(session.lockFolder());
    session.agenda.open(file);
    auto host = std::make_shared<ProgramSettingsHost>(session, nullptr);
    session.programSettings = host;
    session.currentUser.uzivId = 1;
    session.currentUser.jmeno = QStringLiteral("Bench");

    const std::vector<OfferItemRow> items = makeItems(n);
    std::vector<RawItem> rawItems;
    rawItems.reserve(items.size());
    for (const OfferItemRow& r : items)
        rawItems.push_back({r.Popis.toStdString(), r.Katalog.toStdString(), r.MJ.toStdString(), {}, &r});
    sqlite3* raw = rawOpen(rawFile);

    struct Figures {
        std::vector<double> ours, raw;
        std::vector<double> oursInstr, rawInstr;
    };
    const Instructions counter;
    Figures newOffer, openSave, openOnly, openSaveHistory;
    qint64 lastId = 0;
    sqlite3_int64 rawId = 0;
    for (int run = 0; run < runs; ++run) {
        // A new offer with its number typed: the header and every item inserted.
        host->values().historyLevel = HistoryLevel::Off;
        OfferWorkingCopy copy = EmptyOffer(session);
        copy.header.Doklad = QStringLiteral("B") + QString::number(run);
        copy.items = items;
        QElapsedTimer t;
        long long i0 = counter.now();
        t.start();
        const SaveResult saved = oursSaveNew(session, copy);
        newOffer.ours.push_back(seconds(t));
        newOffer.oursInstr.push_back(static_cast<double>(counter.now() - i0));
        if (!saved.saved)
            return 1;
        lastId = saved.id;
        i0 = counter.now();
        t.start();
        rawId = rawInsertOffer(raw, rawItems);
        newOffer.raw.push_back(seconds(t));
        newOffer.rawInstr.push_back(static_cast<double>(counter.now() - i0));

        // Opening that offer and saving it again: every item updated by its key.
        i0 = counter.now();
        t.start();
        OfferWorkingCopy open;
        if (!oursOpen(session, lastId, open))
            return 1;
        openOnly.ours.push_back(seconds(t));
        open.header.Popis = QStringLiteral("změna");
        if (!oursSaveExisting(session, open))
            return 1;
        openSave.ours.push_back(seconds(t));
        openSave.oursInstr.push_back(static_cast<double>(counter.now() - i0));
        i0 = counter.now();
        t.start();
        rawOpenAndSave(raw, rawId, rawItems, &openOnly.raw);
        openSave.raw.push_back(seconds(t));
        openSave.rawInstr.push_back(static_cast<double>(counter.now() - i0));

        // The same with the detailed history, which also stores a copy of the header and the items.
        host->values().historyLevel = HistoryLevel::Detailed;
        t.start();
        if (!oursOpenSaveWithHistory(session, lastId))
            return 1;
        openSaveHistory.ours.push_back(seconds(t));
    }
    sqlite3_close(raw);

    const double rawNew = median(newOffer.raw), rawOpen = median(openSave.raw);
    std::printf("offer of %d items, median of %d runs (same process, same kind of file)\n", n, runs);
    std::printf(
        "  save a new offer            %8.2f ms   raw insert in one transaction %8.2f ms   ratio %.2f\n",
        median(newOffer.ours) * 1e3, rawNew * 1e3, median(newOffer.ours) / rawNew);
    std::printf(
        "  open + save (history off)   %8.2f ms   raw read + update             %8.2f ms   ratio %.2f\n",
        median(openSave.ours) * 1e3, rawOpen * 1e3, median(openSave.ours) / rawOpen);
    std::printf(
        "    of which open             %8.2f ms   raw read                      %8.2f ms   ratio %.2f\n",
        median(openOnly.ours) * 1e3, median(openOnly.raw) * 1e3,
        median(openOnly.ours) / median(openOnly.raw));
    std::printf("  open + save vs raw insert   ratio %.2f\n", median(openSave.ours) / rawNew);
    if (counter.available()) {
        std::printf("  instructions in user space (not moved by other load on the machine):\n");
        std::printf("    save a new offer   %.2f M against %.2f M raw   ratio %.2f\n",
                    median(newOffer.oursInstr) / 1e6, median(newOffer.rawInstr) / 1e6,
                    median(newOffer.oursInstr) / median(newOffer.rawInstr));
        std::printf("    open + save        %.2f M against %.2f M raw   ratio %.2f\n",
                    median(openSave.oursInstr) / 1e6, median(openSave.rawInstr) / 1e6,
                    median(openSave.oursInstr) / median(openSave.rawInstr));
    } else {
        std::printf("  instructions: no hardware counter on this machine (perf_event_open refused)\n");
    }
    std::printf("  open + save (history with both snapshots) %8.2f ms   ratio to raw read + update %.2f\n",
                median(openSaveHistory.ours) * 1e3, median(openSaveHistory.ours) / rawOpen);
    return 0;
}

// Crash safety of the offer save.  A child process saves offers of 1-200
// items in a loop on a real company database file (new offers, and existing
// ones opened, changed and saved again) while this process kills it with
// SIGKILL at random moments.  After every kill the file must pass the
// engine's integrity check, every offer must hold the items of exactly one
// saved version (each save stamps its version on the header and on every
// item), and the totals stored in each header must equal those the pricing
// library computes from its stored items.
// Usage: crash_offer_save [kills] [seed]
#include "core/ProgramSettings.h"
#include "core/Session.h"
#include "core/schema/Schema.h"
#include "offers/EditOffer.h"
#include "pricing/Rounding.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace orv;
using namespace orv::offers;

namespace {

// Runs a parent loop that starts this same executable as a child with a fresh seed, lets it save
// offers into DEMO.MDB for a random moment, kills it with SIGKILL and then checks the file with
// verify. runChild loops forever, building new or edited offers whose header and every item carry
// one version string, and never returns. verify opens its own connection after each kill and
// collects every broken rule as a text line. Parent and child share only the temporary folder with
// the database, and the numbering series row is inserted before the first child runs. NullPort
// lets the child run without a user, printing only errors and answering no to every question.
class NullPort : public MessagePort {
public:
    void information(const QString&) override {}
    void warning(const QString&) override {}
    void error(const QString& t) override { std::fprintf(stderr, "child error: %s\n", qPrintable(t)); }
    bool question(const QString&) override { return false; }
    void informationWindow(const QString&, const QStringList&) override {}
    void showBusy(const QString&, bool) override {}
    void hideBusy() override {}
};

// Builds one item stamped with the given version and priced at random, then lets the pricing
// library derive the rest from the sale price. Purchase prices run 0.00 to 5000.00, the sale price
// adds a markup of 0 to 59 %, and quantities step by quarters, e.g. rng() % 20 = 4 and rng() % 4 =
// 2 give 5.5 units.
OfferItemRow randomItem(std::mt19937& rng, const QString& version) {
    std::uniform_int_distribution<int> cents(0, 500000);
    OfferItemRow r;
    r.Popis = QStringLiteral("položka");
    r.Poznamka = version;
    r.price.NakCena = cents(rng) / 100.0;
    r.price.ProdCena = r.price.NakCena * (1.0 + (rng() % 60) / 100.0);
    r.price.PocetMJ = 1 + rng() % 20 + (rng() % 4) * 0.25;
    // Four VAT rates drawn with equal odds; below, about one item in three gets a discount of 0.00
    // to 19.99.
    static const double rates[] = {0, 12, 21, 10};
    r.price.SazbaDPH = rates[rng() % 4];
    r.price.Sleva = (rng() % 3 == 0) ? (rng() % 2000) / 100.0 : 0;
    r.price.SDPH = rng() % 2 == 0;
    r.price.Zaok = static_cast<int>(rng() % 3);
    pricing::RecalculateItem(r.price, pricing::ItemCalcMode::FromSalePrice);
    return r;
}

// The child: saves until it is killed.
[[noreturn]] void runChild(const QString& data, unsigned seed) {
    // The session works on the folder and file the parent created; VAT rates and the current user
    // are set directly on the session.
    NullPort port;
    Session session(port);
    session.dataFolder = data;
    session.companyName = QStringLiteral("DEMO");
    session.agenda.open(data + QStringLiteral("DEMO.MDB"));
    auto host = std::make_shared<ProgramSettingsHost>(session, nullptr);
    host->values().basicVatRate = 21;
    host->values().reducedVatRate = 12;
    session.programSettings = host;
    session.currentUser.uzivId = 1;
    std::mt19937 rng(seed);
    for (qint64 save = 0;; ++save) {
        // Unique per save across all children, since each child has its own seed and counts its
        // own saves; e.g. seed 5, save 7 gives v5-7. verify relies on this to tell saves apart.
        const QString version = QStringLiteral("v%1-%2").arg(seed).arg(save);
        // IDs are re-read every round so that offers saved earlier, by this child or by killed
        // ones, can be picked for editing.
        const db::ResultSet ids = session.agenda.select(QStringLiteral("SELECT ID FROM Nabidky"));
        OfferWorkingCopy copy = EmptyOffer(session);
        // With no offers on file a new one is forced; otherwise about one round in three creates a
        // new offer.
        const bool isNew = ids.rowCount == 0 || rng() % 3 == 0;
        if (!isNew) {
            const qint64 id =
                ids.at(static_cast<int>(rng() % static_cast<unsigned>(ids.rowCount)), 0).toInt();
            // If the chosen offer cannot be loaded, the round saves nothing, but the save counter
            // still advances.
            if (!LoadOffer(session, id, false, copy))
                continue;
            // Some items go, some change, some come.
            std::vector<OfferItemRow> kept;
            for (OfferItemRow& row : copy.items) {
                if (rng() % 4 == 0)
                    continue;
                if (rng() % 2 == 0)
                    row.price.PocetMJ += 1;
                // Every kept item is restamped with the new version, changed or not, so a complete
                // save leaves one version on the whole offer.
                row.Poznamka = version;
                pricing::RecalculateItem(row.price, pricing::ItemCalcMode::FromSalePrice);
                kept.push_back(row);
            }
            copy.items = std::move(kept);
            // Refills to at least one item and, while under 200, adds one more with odds 1/3 per
            // step; loaded offers hold at most 200 items, so the count stays within 1-200.
            while (copy.items.size() < 1 || (copy.items.size() < 200 && rng() % 3 == 0))
                copy.items.push_back(randomItem(rng, version));
        } else {
            copy.automaticNumber = true;
            // A new offer gets 1 to 200 random items.
            const int n = 1 + static_cast<int>(rng() % 200);
            for (int i = 0; i < n; ++i)
                copy.items.push_back(randomItem(rng, version));
        }
        copy.header.Poznamka = version;
        // Items are renumbered after removals and additions, before the save; SaveOffer's result
        // is not checked, and its errors reach stderr through NullPort.
        copy.renumber();
        SaveOffer(session, copy, isNew);
    }
}

// What the parent finds after a kill; empty when everything holds.
QStringList verify(const QString& file, int* offers) {
    QStringList problems;
    db::Connection c;
    c.open(file);
    // An empty string from the integrity check means the file passed.
    const QString integrity = c.integrityProblem();
    if (!integrity.isEmpty())
        problems << QStringLiteral("integrity: ") + integrity;
    const db::ResultSet headers = c.select(QStringLiteral("SELECT * FROM Nabidky"));
    *offers = headers.rowCount;
    for (int h = 0; h < headers.rowCount; ++h) {
        // Reads a named column of header row h; the column index is looked up on each call.
        auto f = [&](const char* name) { return headers.at(h, headers.indexOf(QString::fromLatin1(name))); };
        const qint64 id = f("ID").toInt();
        const QString version = f("Poznamka").toString();
        // Totals are recomputed with the VAT rates and rounding stored on the header itself, not
        // with any program settings.
        const pricing::OfferRates rates{.SazDPHZakl = f("SazDPHZakl").toDouble(),
                                        .SazDPHSniz = f("SazDPHSniz").toDouble(),
                                        .NabZaok = static_cast<int>(f("NabZaok").toInt())};
        const db::ResultSet items = c.select(QStringLiteral("SELECT * FROM NabPolozky WHERE CisloNab = :ID"),
                                             {{QStringLiteral("ID"), id}});
        if (items.rowCount == 0)
            problems << QStringLiteral("offer %1 has no items").arg(id);
        pricing::TotalsAccumulator acc(rates);
        for (int r = 0; r < items.rowCount; ++r) {
            const OfferItemRow row = ItemFromRow(items, r);
            // Each item must carry the header's version; at the first mismatch one problem is
            // reported and the loop stops, so the totals below then cover only the items read so
            // far.
            if (row.Poznamka != version) {
                problems
                    << QStringLiteral("offer %1 mixes versions %2 and %3").arg(id).arg(version, row.Poznamka);
                break;
            }
            acc.Add(row.price);
        }
        const pricing::DocumentTotals t = acc.Result();
        // A stored total must equal the computed one rounded to two decimals exactly, with no
        // tolerance.
        const auto same = [](double stored, double computed) {
            return stored == pricing::Quantise(computed, 2);
        };
        if (!same(f("Celkem").toDouble(), t.curCelkemZaDokladSDPH) ||
            !same(f("CelkemBDPH").toDouble(), t.curCelkemZaDokladBDPH) ||
            !same(f("Zisk").toDouble(), t.curZiskCelkem) ||
            !same(f("CelkemNC").toDouble(), t.curNCBDPHCelkem))
            problems << QStringLiteral("offer %1: stored totals differ from its items").arg(id);
    }
    // Counts items whose CisloNab matches no header row.
    const qint64 orphans = c.select(QStringLiteral("SELECT count(*) FROM NabPolozky p LEFT JOIN Nabidky n ON "
                                                   "n.ID = p.CisloNab WHERE n.ID IS NULL"))
                               .at(0, 0)
                               .toInt();
    if (orphans)
        problems << QStringLiteral("%1 items without an offer").arg(orphans);
    return problems;
}

} // namespace

int main(int argc, char** argv) {
    // Child mode: folder and seed arrive as arguments, and runChild never returns, so the code
    // below runs only without --child.
    if (argc >= 4 && std::string(argv[1]) == "--child") {
        QCoreApplication app(argc, argv);
        runChild(QString::fromLocal8Bit(argv[2]), static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)));
    }
    QCoreApplication app(argc, argv);
    const int kills = argc > 1 ? std::atoi(argv[1]) : 60;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 20261213u;
    QTemporaryDir dir;
    const QString data = dir.path() + QLatin1Char('/');
    const QString file = data + QStringLiteral("DEMO.MDB");
    // A fresh company database in a temporary folder that is removed when dir goes out of scope.
    schema::CreateEmptyDatabase(file, schema::DatabaseKind::Company);
    {
        db::Connection c;
        c.open(file);
        // The NB numbering series row, written in its own scope so this connection is destroyed
        // before the first child starts.
        c.execute(QStringLiteral(
            "INSERT INTO CisRady (PrefixOzn, Cislo, PocetMist, ModulOzn) VALUES (\"NB\", 1, 5, "
            "\"NB\")"));
    }
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    const std::string folder = data.toStdString();
    std::mt19937 rng(seed);
    int survived = 0, offers = 0;
    for (int k = 0; k < kills; ++k) {
        // Child k gets seed + k, so children draw different sequences and stamp distinct versions.
        const std::string childSeed = std::to_string(seed + static_cast<unsigned>(k));
        const pid_t child = fork();
        if (child == 0) {
            // The child re-executes this binary instead of running on in the fork, so it starts
            // from a fresh process image; exit code 127 marks a failed exec.
            execl(self.c_str(), self.c_str(), "--child", folder.c_str(), childSeed.c_str(), nullptr);
            _exit(127);
        }
        // Long enough for the first saves, short enough to land inside one.
        std::this_thread::sleep_for(std::chrono::microseconds(20000 + rng() % 400000));
        // SIGKILL gives the child no chance to finish a save in progress.
        kill(child, SIGKILL);
        int status = 0;
        // Reaping the child first makes sure it is gone before verify opens the file.
        waitpid(child, &status, 0);
        const QStringList problems = verify(file, &offers);
        if (problems.isEmpty())
            ++survived;
        else
            std::fprintf(stderr, "kill %d: %s\n", k + 1, qPrintable(problems.join(QStringLiteral("; "))));
    }
    std::printf("offers on file: %d\n", offers);
    std::printf("kills survived / kills: %d / %d\n", survived, kills);
    // Exit status is 0 only when every kill left a consistent file.
    return survived == kills ? 0 : 1;
}

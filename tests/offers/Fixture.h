#pragma once

#include "core/Locks.h"
#include "core/ProgramSettings.h"
#include "core/Session.h"
#include "core/TableStamps.h"
#include "core/UserSettings.h"
#include "core/db/Connection.h"
#include "core/schema/CompanyDatabase.h"
#include "offers/EditOffer.h"
#include "offers/OfferList.h"
#include "offers/Views.h"
#include "pricing/Rounding.h"
#include "tests/support/OtherStation.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/OpenedCompany.h"
#include "tests/support/TempData.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <deque>

namespace orv::test {

using namespace orv::offers;

// The card as a user drives it: it looks at what it was given, makes the
// scripted edits and presses OK (or Storno).  A refused OK leaves the card
// open; the scripted user then gives up with Storno.
struct ScriptedCard : OfferCardView {
    std::function<void(OfferWorkingCopy&)> edit;
    bool pressOk = true;
    int shown = 0;
    bool okRefused = false;
    OfferWorkingCopy seen; // as the card received it

    bool exec(OfferWorkingCopy& copy) override {
        ++shown;
        seen = copy;
        seen.check = nullptr;
        if (edit)
            edit(copy);
        if (!pressOk || copy.readOnly)
            return false;
        if (copy.check && !copy.check(copy)) {
            okRefused = true;
            return false;
        }
        return true;
    }
};

// The pricing dialogs answering from queues; an empty queue is Storno.
struct ScriptedDialogs : OfferDialogs {
    std::deque<std::optional<BulkRequest>> bulk;
    std::deque<std::optional<DiscountRequest>> discount;
    std::deque<bool> vat;
    std::vector<BulkField> bulkAsked;
    std::vector<DiscountRequest> discountStart;
    std::vector<VatRatesComparison> vatShown;

    std::optional<BulkRequest> bulkValue(BulkField field) override {
        bulkAsked.push_back(field);
        if (bulk.empty())
            return std::nullopt;
        auto r = bulk.front();
        bulk.pop_front();
        return r;
    }
    std::optional<DiscountRequest> discountFromTotal(const DiscountRequest& start) override {
        discountStart.push_back(start);
        if (discount.empty())
            return std::nullopt;
        auto r = discount.front();
        discount.pop_front();
        return r;
    }
    bool vatRates(const VatRatesComparison& rates) override {
        vatShown.push_back(rates);
        if (vat.empty())
            return false;
        const bool r = vat.front();
        vat.pop_front();
        return r;
    }
    std::optional<double> percentCalculator(PercentCalculator&) override { return std::nullopt; }
};

// A priced free item.
inline OfferItemRow PricedItem(const QString& popis, double nakCena, double prodCena, double pocet,
                               double rate, bool sdph = false) {
    OfferItemRow r;
    r.Popis = popis;
    r.price.NakCena = nakCena;
    r.price.ProdCena = prodCena;
    r.price.PocetMJ = pocet;
    r.price.SazbaDPH = rate;
    r.price.SDPH = sdph;
    pricing::RecalculateItem(r.price, pricing::ItemCalcMode::FromSalePrice);
    return r;
}

// Another workstation (this test program started again) that sets the next
// offer number to `next` inside a write transaction and commits a second
// after it said "ready"; running while this process takes a number.
class SlowRenumbering {
public:
    SlowRenumbering(const QString& file, int next) {
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--renumber-slowly"), file, QString::number(next)});
        m_ready = m_process.waitForReadyRead(30000) && m_process.readLine().startsWith("ready");
    }
    ~SlowRenumbering() {
        if (!m_process.waitForFinished(30000))
            m_process.kill();
    }
    bool ready() const { return m_ready; }

private:
    QProcess m_process;
    bool m_ready = false;
};

// A company DEMO opened as the program opens it, with its program and user
// settings, and the offer list of the session.
class OfferFixture : public ::testing::Test, protected OpenedCompany {
protected:
    OfferFixture() : OpenedCompany(CompanyOptions().withSettings()) {
        session.currentUser.uzivId = 7;
        session.currentUser.jmeno = QStringLiteral("Novák");
        setSeries(QStringLiteral("NB"), 1, 5);
        views.card = &card;
        views.dialogs = &dialogs;
    }

    ProgramSettings& settings() { return programSettings->values(); }
    OfferListState& list() { return OfferList(session); }

    qint64 scalar(const QString& sql) {
        const db::ResultSet rs = session.agenda.select(sql);
        return rs.rowCount && !rs.at(0, 0).isNull() ? rs.at(0, 0).toInt() : -1;
    }
    double number(const QString& sql) {
        const db::ResultSet rs = session.agenda.select(sql);
        return rs.rowCount ? rs.at(0, 0).toDouble() : -1;
    }
    QString text(const QString& sql) {
        const db::ResultSet rs = session.agenda.select(sql);
        return rs.rowCount ? rs.at(0, 0).toString() : QStringLiteral("<none>");
    }
    bool isNull(const QString& sql) {
        const db::ResultSet rs = session.agenda.select(sql);
        return rs.rowCount && rs.at(0, 0).isNull();
    }
    qint64 count(const QString& table, const QString& where = {}) {
        return scalar(QStringLiteral("SELECT count(*) FROM ") + table +
                      (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
    }
    // Every column of every row, for "nothing changed" comparisons.
    QStringList dump(const QString& sql) {
        const db::ResultSet rs = session.agenda.select(sql);
        QStringList out;
        for (int r = 0; r < rs.rowCount; ++r) {
            QStringList cells;
            for (int c = 0; c < rs.columnCount(); ++c)
                cells << rs.columns[c] + QLatin1Char('=') + rs.at(r, c).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList offerRows(qint64 id) {
        const QString n = QString::number(id);
        return dump(QStringLiteral("SELECT * FROM Nabidky WHERE ID = ") + n) +
               dump(QStringLiteral("SELECT * FROM NabPolozky WHERE CisloNab = ") + n +
                    QStringLiteral(" ORDER BY ID")) +
               dump(QStringLiteral("SELECT * FROM DokumentyNab WHERE CisloNab = ") + n +
                    QStringLiteral(" ORDER BY ID"));
    }
    std::vector<qint64> ids(const QString& sql) {
        const db::ResultSet rs = session.agenda.select(sql);
        std::vector<qint64> out;
        for (int r = 0; r < rs.rowCount; ++r)
            out.push_back(rs.at(r, 0).toInt());
        return out;
    }
    // Raw SQL on the company file (triggers that make writes fail).
    void rawSql(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(session.agenda.handle(), sql, nullptr, nullptr, &err) != SQLITE_OK) {
            ADD_FAILURE() << err;
            sqlite3_free(err);
        }
    }

    // A stored offer made through the save itself; the list then shows it.
    qint64 storeOffer(const QString& popis, std::vector<OfferItemRow> items, int stav = 0) {
        OfferWorkingCopy copy = EmptyOffer(session);
        copy.header.Popis = popis;
        copy.header.IDStav = stav;
        copy.header.DatVystaveni = QDate(2026, 1, 15);
        if (IsSettledState(stav))
            copy.header.DatVyrizeni = QDate(2026, 2, 1);
        copy.automaticNumber = true;
        copy.items = std::move(items);
        copy.renumber();
        const SaveResult r = SaveOffer(session, copy, true);
        EXPECT_TRUE(r.saved);
        list().list().requery();
        list().list().locate(r.id);
        port.clear();
        return r.id;
    }
    void makeCurrent(qint64 id) {
        list().list().requery();
        ASSERT_TRUE(list().list().locate(id));
    }
    void setSeries(const QString& prefix, qint64 next, int places) {
        session.agenda.execute(QStringLiteral("DELETE FROM CisRady"));
        session.agenda.execute(
            QStringLiteral(
                "INSERT INTO CisRady (PrefixOzn, Cislo, PocetMist, ModulOzn) VALUES (:P, :C, :M, \"NB\")"),
            {{QStringLiteral("P"), prefix}, {QStringLiteral("C"), next}, {QStringLiteral("M"), places}});
    }
    QString lockPath(qint64 id) { return RecordLockPath(session, QStringLiteral("Nabidky"), id, false); }

    ScriptedCard card;
    ScriptedDialogs dialogs;
    OfferViews views;
};

} // namespace orv::test

// The tables of one offer, the offer list and the address list, filled from
// the sample company as the program installs it.

#include "printing/PrintTables.h"
#include "printing/QueryTable.h"

#include "core/ProgramSettings.h"
#include "core/Session.h"
#include "core/db/Query.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"
#include "tools/mktemplates/DemoCompany.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace orv;
using namespace orv::printing;

namespace {

class PrintTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_data = std::make_unique<test::TempData>();
        s_company = s_data->createCompany();
        s_shared = s_data->createShared();
        db::Connection c;
        c.open(s_company);
        db::Transaction tx(c);
        demo::FillDemoCompany(c);
        tx.commit();
    }
    static void TearDownTestSuite() { s_data.reset(); }

    PrintTables() : session(port) {
        session.agenda.open(s_company);
        session.global.open(s_shared);
        session.currentUser.jmeno = QStringLiteral("Jana Šťastná");
        settings.companyName = QStringLiteral("Elektro Koval & syn s.r.o.");
        settings.currencySymbol = QStringLiteral("Kč");
    }

    double sql(const QString& statement) {
        const db::ResultSet rs = session.agenda.select(statement);
        return rs.rowCount ? rs.at(0, 0).toDouble() : NAN;
    }
    static double cents(double v) { return std::round(v * 10000) / 10000; }

    static std::unique_ptr<test::TempData> s_data;
    static QString s_company, s_shared;
    test::ScriptedPort port;
    Session session;
    ProgramSettings settings;
};
std::unique_ptr<test::TempData> PrintTables::s_data;
QString PrintTables::s_company, PrintTables::s_shared;

QStringList fieldNames(const MemTable& t) {
    QStringList names;
    for (const FieldDef& f : t.fields())
        names << f.name;
    return names;
}

TEST_F(PrintTables, CostItemIsLeftOutOfTheItemsButCountsInTheVatSums) {
    // Offer 13 carries "Balné a manipulace" as a cost item at the basic rate.
    const OfferTables t = BuildOfferTables(session, settings, 13);
    ASSERT_EQ(t.header.rowCount(), 1);
    const int all =
        static_cast<int>(sql(QStringLiteral("SELECT count(*) FROM NabPolozky WHERE CisloNab = 13")));
    EXPECT_EQ(t.items.rowCount(), all - 1);
    for (int r = 0; r < t.items.rowCount(); ++r)
        EXPECT_NE(t.items.value(r, QStringLiteral("Popis")).toString(), QStringLiteral("Balné a manipulace"));

    const auto h = [&](const char* f) { return t.header.value(0, QString::fromLatin1(f)).toDouble(); };
    const QString basic = QStringLiteral(" FROM NabPolozky WHERE CisloNab = 13 AND SazbaDPH = 21");
    EXPECT_DOUBLE_EQ(h("ZakladDPHZakl"), cents(sql(QStringLiteral("SELECT sum(PCBDPHPOL)") + basic)));
    EXPECT_DOUBLE_EQ(h("DPHZakl"), cents(sql(QStringLiteral("SELECT sum(VyseDPHPol)") + basic)));
    EXPECT_DOUBLE_EQ(h("CelkemSDPHZakl"), cents(sql(QStringLiteral("SELECT sum(PCSDPHPOL)") + basic)));
    EXPECT_DOUBLE_EQ(h("ZakladDPHSniz"), 0);
    // The stored total, and the rounding it holds on top of the rate sums.
    const double celkem = sql(QStringLiteral("SELECT Celkem FROM Nabidky WHERE ID = 13"));
    EXPECT_DOUBLE_EQ(h("Celkem"), celkem);
    EXPECT_NEAR(h("Zaokrouhleno"), celkem - h("CelkemSDPHZakl") - h("CelkemSDPHSniz") - h("ZakladDPHNula"),
                1e-9);
    EXPECT_LT(std::abs(h("Zaokrouhleno")), 1.0);
    EXPECT_EQ(t.header.value(0, QStringLiteral("Doklad")).toString(), QStringLiteral("NB00013"));
    EXPECT_EQ(t.header.value(0, QStringLiteral("AdrNazev")).toString(),
              QStringLiteral("Elektro Bláha Pardubice s.r.o."));
    EXPECT_EQ(t.header.value(0, QStringLiteral("Uzivatel")).toString(), QStringLiteral("Jana Šťastná"));
    // Every item of this offer is from one supplier.
    ASSERT_EQ(t.identifiers.rowCount(), 1);
    EXPECT_EQ(t.identifiers.value(0, QStringLiteral("ZkrIdent")).toString(), QStringLiteral("JISTAR"));
}

// Every item counts in one VAT bucket, also when the offer's two rates are
// equal or one of them is 0: the bases add up to the items' bases once.
TEST_F(PrintTables, VatSumsCountEveryItemOnceWhateverTheRates) {
    struct Case {
        const char* what;
        double basic, reduced;
        bool firstItemAtZero;
        const char* emptyBucket; // the base that must stay 0
    };
    const Case cases[] = {
        {"equal rates", 21, 21, false, "ZakladDPHSniz"},
        {"reduced rate 0", 21, 0, true, "ZakladDPHSniz"},
        {"basic rate 0", 0, 21, true, "ZakladDPHZakl"},
    };
    const QString items = QStringLiteral(" FROM NabPolozky WHERE CisloNab = 13");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db::Transaction tx(session.agenda); // rolled back after each case
        session.agenda.execute(QStringLiteral("UPDATE Nabidky SET SazDPHZakl = %1, SazDPHSniz = %2 WHERE ID = 13")
                                   .arg(c.basic)
                                   .arg(c.reduced));
        const double first = sql(QStringLiteral("SELECT min(ID)") + items);
        if (c.firstItemAtZero)
            session.agenda.execute(QStringLiteral("UPDATE NabPolozky SET SazbaDPH = 0 WHERE ID = %1").arg(first));
        const OfferTables t = BuildOfferTables(session, settings, 13);
        const auto h = [&](const char* f) { return t.header.value(0, QString::fromLatin1(f)).toDouble(); };
        EXPECT_NEAR(h("ZakladDPHZakl") + h("ZakladDPHSniz") + h("ZakladDPHNula"),
                    sql(QStringLiteral("SELECT sum(PCBDPHPOL)") + items), 1e-9);
        EXPECT_EQ(h(c.emptyBucket), 0);
        if (c.firstItemAtZero) {
            EXPECT_NEAR(h("ZakladDPHNula"),
                        sql(QStringLiteral("SELECT PCBDPHPOL FROM NabPolozky WHERE ID = %1").arg(first)), 1e-9);
        } else {
            EXPECT_EQ(h("ZakladDPHNula"), 0);
            EXPECT_NEAR(h("DPHZakl"), sql(QStringLiteral("SELECT sum(VyseDPHPol)") + items), 1e-9);
            // The rounding is what the total holds on top of the sums, well under one unit.
            EXPECT_LT(std::abs(h("Zaokrouhleno")), 1.0);
        }
    }
}

TEST_F(PrintTables, DiscountsPerItemAndInTotal) {
    const OfferTables t = BuildOfferTables(session, settings, 2);
    double sumB = 0, sumS = 0;
    int discounted = 0;
    for (int r = 0; r < t.items.rowCount(); ++r) {
        const double sleva = t.items.value(r, QStringLiteral("Sleva")).toDouble();
        const double slB = t.items.value(r, QStringLiteral("VyseSlBDPHCelk")).toDouble();
        const double slS = t.items.value(r, QStringLiteral("VyseSlSDPHCelk")).toDouble();
        if (sleva == 0) {
            EXPECT_NEAR(slB, 0, 0.01) << r;
        } else {
            ++discounted;
            // The discount is the share Sleva of the undiscounted amount.
            const double pcb = t.items.value(r, QStringLiteral("PCBDPHPOL")).toDouble();
            EXPECT_NEAR(slB / (slB + pcb) * 100, sleva, 0.05) << r;
            EXPECT_GT(slS, slB);
        }
        sumB += slB;
        sumS += slS;
    }
    EXPECT_EQ(discounted, 2);
    EXPECT_NEAR(t.header.value(0, QStringLiteral("CelkemVyseSlevyBDPH")).toDouble(), sumB, 1e-9);
    EXPECT_NEAR(t.header.value(0, QStringLiteral("CelkemVyseSlevySDPH")).toDouble(), sumS, 1e-9);
}

TEST_F(PrintTables, LogoFieldOnlyWithALogo) {
    const QStringList without = fieldNames(BuildOfferTables(session, settings, 1).header);
    EXPECT_FALSE(without.contains(QStringLiteral("Logo")));
    EXPECT_EQ(without.indexOf(QStringLiteral("CelkemNC")), without.indexOf(QStringLiteral("DodStat")) + 1);

    settings.logo = QByteArray("\x89PNG\r\n\x1a\n-bytes", 14);
    const OfferTables with = BuildOfferTables(session, settings, 1);
    const QStringList names = fieldNames(with.header);
    EXPECT_EQ(names.indexOf(QStringLiteral("Logo")), names.indexOf(QStringLiteral("DodStat")) + 1);
    EXPECT_EQ(names.size(), without.size() + 1);
    EXPECT_TRUE(OfferDataSet(with).content().contains("<Logo>" + settings.logo.toBase64() + "</Logo>"));
}

TEST_F(PrintTables, PurchasePricesOnlyWithTheRight) {
    // Every field that holds the purchase price or gives it away beside the
    // sale price: margin and rabat as much as the price itself.
    struct Figure {
        MemTable OfferTables::*table;
        const char* field;
    };
    const Figure figures[] = {
        {&OfferTables::header, "CelkemNC"},     {&OfferTables::header, "Zisk"},
        {&OfferTables::items, "NakCena"},       {&OfferTables::items, "NakCenaPol"},
        {&OfferTables::items, "ZiskMJ"},        {&OfferTables::items, "ZiskPol"},
        {&OfferTables::items, "Marze"},         {&OfferTables::items, "Rabat"},
        {&OfferTables::identifiers, "NakCena"}, {&OfferTables::identifiers, "Zisk"},
    };
    const auto sizes = [&](const Figure& f) {
        const OfferTables t = BuildOfferTables(session, settings, 1);
        const MemTable& table = t.*f.table;
        double sum = 0;
        for (int r = 0; r < table.rowCount(); ++r)
            sum += std::abs(table.value(r, QString::fromLatin1(f.field)).toDouble());
        return sum;
    };
    for (const bool right : {true, false}) {
        session.currentUser.rights[static_cast<int>(Right::PurchasePrices)] = right;
        for (const Figure& f : figures) {
            if (right)
                EXPECT_GT(sizes(f), 0) << f.field << ": the sample offer has it";
            else
                EXPECT_EQ(sizes(f), 0) << f.field;
        }
    }
}

TEST_F(PrintTables, OfferFileReadsBackAsWritten) {
    const OfferTables t = BuildOfferTables(session, settings, 1);
    const auto back = ReadDataSet(OfferDataSet(t).content());
    ASSERT_TRUE(back.dataSet) << back.error.toStdString();
    EXPECT_EQ(back.dataSet->name, QStringLiteral("ReportDataset"));
    ASSERT_EQ(back.dataSet->tables.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const MemTable& a = i == 0 ? t.header : i == 1 ? t.items : t.identifiers;
        const MemTable& b = back.dataSet->tables[i];
        EXPECT_EQ(b.name(), a.name());
        ASSERT_EQ(fieldNames(b), fieldNames(a));
        ASSERT_EQ(b.rowCount(), a.rowCount());
        for (int r = 0; r < a.rowCount(); ++r)
            for (int f = 0; f < a.fieldCount(); ++f) {
                const QVariant& x = a.value(r, f);
                const QVariant& y = b.value(r, f);
                if (a.fields()[f].type == FieldType::Float)
                    EXPECT_DOUBLE_EQ(y.toDouble(), x.toDouble()) << a.fields()[f].name.toStdString();
                else
                    EXPECT_EQ(y.toString(), x.toString()) << a.fields()[f].name.toStdString();
            }
    }
}

TEST_F(PrintTables, OfferListAndAddressListTakeTheMarkedRowsOrAll) {
    db::Query offers(session.agenda, QStringLiteral("SELECT * FROM Nabidky ORDER BY ID"));
    offers.open();
    const OfferListTables all = BuildOfferListTables(session, settings, offers, {});
    EXPECT_EQ(all.list.rowCount(), offers.rowCount());
    const OfferListTables two = BuildOfferListTables(session, settings, offers, {2, 5});
    ASSERT_EQ(two.list.rowCount(), 2);
    EXPECT_EQ(two.list.value(1, QStringLiteral("Doklad")).toString(), QStringLiteral("NB00005"));
    EXPECT_DOUBLE_EQ(two.header.value(0, QStringLiteral("CelkemSDPH")).toDouble(), 53228.0 + 58892.0);
    EXPECT_EQ(two.header.value(0, QStringLiteral("FaNazev")).toString(), settings.companyName);
    EXPECT_TRUE(OfferListDataSet(two).content().contains("<DatVyst>20"));

    db::Query addresses(session.agenda, QStringLiteral("SELECT * FROM Adresar ORDER BY Nazev"));
    addresses.open();
    const MemTable list = BuildAddressListTable(addresses, {});
    EXPECT_EQ(list.rowCount(), addresses.rowCount());
    EXPECT_EQ(list.value(0, QStringLiteral("Nazev")).toString(),
              addresses.field(0, QStringLiteral("Nazev")).toString());
    const qint64 id = addresses.field(3, QStringLiteral("ID")).toInt();
    const MemTable one = BuildAddressListTable(addresses, {id});
    ASSERT_EQ(one.rowCount(), 1);
    EXPECT_EQ(one.value(0, QStringLiteral("ID")).toLongLong(), id);
}

TEST_F(PrintTables, QueryResultBecomesATableOfTheColumnTypes) {
    const db::ResultSet rs = session.agenda.select(QStringLiteral("SELECT * FROM Nabidky WHERE ID = 6"));
    const MemTable t = TAdoQuery2MemTableBuilder::build(rs, QStringLiteral("Nabidky"));
    ASSERT_EQ(t.rowCount(), 1);
    const auto type = [&](const char* f) { return t.fields()[t.fieldIndex(QString::fromLatin1(f))].type; };
    EXPECT_EQ(type("Doklad"), FieldType::Text);
    EXPECT_EQ(t.fields()[t.fieldIndex(QStringLiteral("AdrNazev"))].size, 50);
    EXPECT_EQ(type("TextPred"), FieldType::Memo);
    EXPECT_EQ(type("Celkem"), FieldType::Float);
    EXPECT_EQ(type("DatVystaveni"), FieldType::DateTime);
    EXPECT_EQ(type("Zamek"), FieldType::Boolean);
    EXPECT_EQ(type("IDStav"), FieldType::Integer);
    EXPECT_DOUBLE_EQ(t.value(0, QStringLiteral("Celkem")).toDouble(), 21055.9);
    EXPECT_TRUE(t.value(0, QStringLiteral("DatVystaveni")).toDateTime().isValid());
}

} // namespace

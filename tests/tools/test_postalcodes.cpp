// The postal codes the shared template starts with: the shipped file loads
// whole, and a damaged file stops the build at the line that is wrong.
#include "tools/mktemplates/PostalCodes.h"

#include "core/db/Connection.h"
#include "tests/support/TempData.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace orv;

namespace {

QString writeCsv(const test::TempData& data, const QByteArray& text) {
    const QString path = data.file(QStringLiteral("psc.csv"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

TEST(PostalCodeFile, ShippedListHoldsTheDistrictTownsWithCodesWithoutSpaces) {
    test::TempData data;
    db::Connection c;
    c.open(data.createShared());
    db::Transaction tx(c); // as the build writes it
    const int written = demo::FillPostalCodes(c, QStringLiteral(ORVELAN_POSTAL_CODES));
    tx.commit();
    EXPECT_GT(written, 7000);
    EXPECT_EQ(c.select(QStringLiteral("SELECT count(*) FROM Mista WHERE PSC LIKE '* *' OR PSC = ''"))
                  .at(0, 0)
                  .toInt(),
              0);
    // A few district towns of every region, the way the lookup finds them.
    const std::pair<const char*, const char*> towns[] = {
        {"11000", "Praha"},          {"60200", "Brno"},      {"35002", "Cheb"},
        {"58601", "Jihlava"},        {"70200", "Ostrava"},   {"37001", "České Budějovice"},
        {"77900", "Olomouc"},        {"46001", "Liberec"},   {"76001", "Zlín"},
        {"50002", "Hradec Králové"}, {"53002", "Pardubice"}, {"30100", "Plzeň"},
        {"40001", "Ústí nad Labem"}, {"27201", "Kladno"}};
    for (const auto& [psc, town] : towns) {
        const db::ResultSet rs = c.select(
            QStringLiteral("SELECT count(*) FROM Mista WHERE PSC = :P AND Misto = :M"),
            {{QStringLiteral("P"), QString::fromUtf8(psc)}, {QStringLiteral("M"), QString::fromUtf8(town)}});
        EXPECT_EQ(rs.at(0, 0).toInt(), 1) << psc << " " << town;
    }
}

TEST(PostalCodeFile, DamagedLinesStopTheLoadWithTheirLineNumber) {
    struct Case {
        QByteArray text;
        int line; // 0: loads
    };
    const Case cases[] = {
        {"PSC,Misto\n602 00,Brno\n\n11000,Praha\n", 0}, {"Misto,PSC\n60200,Brno\n", 1},
        {"PSC,Misto\n60200,Brno\n60300 Brno\n", 3},     {"PSC,Misto\n60200,\n", 2},
        {"PSC,Misto\n12345678901,Příliš dlouhé\n", 2},
    };
    for (const Case& k : cases) {
        test::TempData data;
        db::Connection c;
        c.open(data.createShared());
        const QString file = writeCsv(data, k.text);
        if (k.line == 0) {
            EXPECT_EQ(demo::FillPostalCodes(c, file), 2);
            EXPECT_EQ(
                c.select(QStringLiteral("SELECT PSC FROM Mista WHERE Misto = 'Brno'")).at(0, 0).toString(),
                QStringLiteral("60200"));
            continue;
        }
        try {
            demo::FillPostalCodes(c, file);
            ADD_FAILURE() << "loaded: " << k.text.constData();
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("řádek %1:").arg(k.line))) << e.text().toStdString();
        }
    }
}

} // namespace

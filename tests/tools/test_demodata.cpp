// The sample company must look as if the program itself had saved it: its
// structure keeps the price list's invariants, and every stored price is what
// the pricing library computes again from the stored inputs.

#include "tools/mktemplates/DemoCompany.h"

#include "core/db/Connection.h"
#include "core/db/Query.h"
#include "core/schema/Schema.h"
#include "pricing/DocumentTotals.h"
#include "pricing/ItemCalc.h"
#include "pricing/PriceListItem.h"
#include "tests/support/TempData.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace orv;

namespace {

class DemoData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_data = std::make_unique<test::TempData>();
        s_c = std::make_unique<db::Connection>();
        s_c->open(s_data->createCompany());
        db::Transaction tx(*s_c);
        demo::FillDemoCompany(*s_c);
        tx.commit();
    }
    static void TearDownTestSuite() {
        s_c.reset();
        s_data.reset();
    }

    static db::Query query(const QString& sql) {
        db::Query q(*s_c, sql);
        q.open();
        return q;
    }

    static std::unique_ptr<test::TempData> s_data;
    static std::unique_ptr<db::Connection> s_c;
};

std::unique_ptr<test::TempData> DemoData::s_data;
std::unique_ptr<db::Connection> DemoData::s_c;

QString str(const db::Query& q, int row, const char* col) {
    return q.field(row, QLatin1String(col)).toString();
}
double num(const db::Query& q, int row, const char* col) {
    return q.field(row, QLatin1String(col)).toDouble();
}
qint64 integer(const db::Query& q, int row, const char* col) {
    return q.field(row, QLatin1String(col)).toInt();
}
bool flag(const db::Query& q, int row, const char* col) {
    return q.field(row, QLatin1String(col)).toBool();
}

// The level rows of every price group, by group code, in stored order.
std::map<QString, std::vector<pricing::PriceGroupLevel>> loadGroupLevels(db::Connection& c) {
    std::map<QString, std::vector<pricing::PriceGroupLevel>> out;
    db::Query q(
        c, QStringLiteral("SELECT CenSkup.Zkratka AS Skupina, CenSkupPol.* FROM CenSkupPol "
                          "INNER JOIN CenSkup ON CenSkup.ID = CenSkupPol.IDCenSkup ORDER BY CenSkupPol.ID"));
    q.open();
    for (int r = 0; r < q.rowCount(); ++r) {
        pricing::PriceGroupLevel level;
        level.Zkratka = str(q, r, "Zkratka").toStdString();
        level.Hodnota = num(q, r, "Hodnota");
        level.TypHodnoty = static_cast<int>(integer(q, r, "TypHodnoty"));
        level.VychCena = static_cast<int>(integer(q, r, "VychCena"));
        level.Zaok = static_cast<int>(integer(q, r, "Zaok"));
        level.SDPH = flag(q, r, "SDPH");
        level.Prepocitat = flag(q, r, "Prepocitat");
        out[str(q, r, "Skupina")].push_back(level);
    }
    return out;
}

pricing::PriceListItem priceListItem(const db::Query& q, int r) {
    pricing::PriceListItem p;
    p.NakCena = num(q, r, "NakCena");
    p.PrCenaBDPH = num(q, r, "PrCenaBDPH");
    p.PrCenaSDPH = num(q, r, "PrCenaSDPH");
    p.SDPH = flag(q, r, "SDPH");
    p.SazbaDPH = num(q, r, "SazbaDPH");
    p.Zaok = static_cast<int>(integer(q, r, "Zaok"));
    p.Prepocitat = flag(q, r, "Prepocitat");
    p.TypHodnoty = static_cast<int>(integer(q, r, "TypHodnoty"));
    p.Marze = num(q, r, "Marze");
    p.Rabat = num(q, r, "Rabat");
    for (int n = 0; n < 3; ++n) {
        const QByteArray s = QByteArray::number(n + 1);
        pricing::FixedLevelSlot& slot = p.Slots[static_cast<std::size_t>(n)];
        slot.CenHlad = str(q, r, ("CenHlad" + s).constData()).toStdString();
        slot.PrCenaBDPH = num(q, r, ("PrCenaBDPH" + s).constData());
        slot.PrCenaSDPH = num(q, r, ("PrCenaSDPH" + s).constData());
        slot.SDPH = flag(q, r, ("SDPH" + s).constData());
    }
    return p;
}

pricing::OfferItem offerItem(const db::Query& q, int r) {
    pricing::OfferItem i;
    i.NakCena = num(q, r, "NakCena");
    i.ProdCena = num(q, r, "ProdCena");
    i.ProdCenaPo = num(q, r, "ProdCenaPo");
    i.PocetMJ = num(q, r, "PocetMJ");
    i.SazbaDPH = num(q, r, "SazbaDPH");
    i.Sleva = num(q, r, "Sleva");
    i.Marze = num(q, r, "Marze");
    i.Rabat = num(q, r, "Rabat");
    i.Zaok = static_cast<int>(integer(q, r, "Zaok"));
    i.SDPH = flag(q, r, "SDPH");
    i.PCBDPHMJ = num(q, r, "PCBDPHMJ");
    i.PCSDPHMJ = num(q, r, "PCSDPHMJ");
    i.VyseDPHMJ = num(q, r, "VyseDPHMJ");
    i.ZiskMJ = num(q, r, "ZiskMJ");
    i.ZiskPol = num(q, r, "ZiskPol");
    i.PCBDPHPOL = num(q, r, "PCBDPHPOL");
    i.PCSDPHPOL = num(q, r, "PCSDPHPOL");
    i.VyseDPHPol = num(q, r, "VyseDPHPol");
    i.NakCenaPol = i.PocetMJ * i.NakCena;
    i.Nadpisova = flag(q, r, "Nadpisova");
    i.Textova = flag(q, r, "Textova");
    return i;
}

TEST_F(DemoData, PriceListKeepsItsStructure) {
    const db::Query sheets = query(QStringLiteral("SELECT * FROM Sklady"));
    const db::Query groups = query(QStringLiteral("SELECT * FROM Skupiny"));
    const db::Query items = query(QStringLiteral("SELECT * FROM Zasoby"));
    ASSERT_GE(sheets.rowCount(), 3);
    EXPECT_GE(items.rowCount(), 200);

    std::map<qint64, qint64> sheetOfGroup;
    std::map<qint64, int> basicGroups;
    std::map<qint64, int> otherGroups;
    QSet<qint64> sheetIds;
    for (int r = 0; r < sheets.rowCount(); ++r)
        sheetIds.insert(integer(sheets, r, "ID"));
    for (int r = 0; r < groups.rowCount(); ++r) {
        const qint64 sheet = integer(groups, r, "Sklad");
        EXPECT_TRUE(sheetIds.contains(sheet)) << str(groups, r, "Nazev").toStdString();
        sheetOfGroup[integer(groups, r, "ID")] = sheet;
        if (flag(groups, r, "Zakladni")) {
            ++basicGroups[sheet];
            EXPECT_EQ(str(groups, r, "Nazev"), QStringLiteral("# Nezařazeno #"));
            EXPECT_TRUE(str(groups, r, "Kod").isEmpty());
        } else {
            ++otherGroups[sheet];
        }
    }
    for (const qint64 sheet : sheetIds) {
        EXPECT_EQ(basicGroups[sheet], 1) << "sheet " << sheet;
        EXPECT_GE(otherGroups[sheet], 2) << "sheet " << sheet;
    }

    static const QSet<QString> availability = {QString(),           QStringLiteral("S"), QStringLiteral("O"),
                                               QStringLiteral("N"), QStringLiteral("P"), QStringLiteral("X")};
    for (int r = 0; r < items.rowCount(); ++r) {
        SCOPED_TRACE(str(items, r, "Popis").toStdString());
        const auto group = sheetOfGroup.find(integer(items, r, "Skupina"));
        ASSERT_NE(group, sheetOfGroup.end());
        EXPECT_EQ(integer(items, r, "Sklad"), group->second);
        EXPECT_FALSE(str(items, r, "Popis").trimmed().isEmpty());
        EXPECT_TRUE(availability.contains(str(items, r, "Dostupnost")));
        EXPECT_GE(integer(items, r, "Zaok"), 0);
        EXPECT_LE(integer(items, r, "Zaok"), 2);
        const double rate = num(items, r, "SazbaDPH");
        EXPECT_TRUE(rate == 21.0 || rate == 12.0) << rate;
        EXPECT_FALSE(flag(items, r, "Chyba"));
    }
}

TEST_F(DemoData, ItemPricesFollowTheItemCardRules) {
    const auto groupLevels = loadGroupLevels(*s_c);
    const db::Query groups = query(QStringLiteral("SELECT * FROM CenSkup"));
    const db::Query items = query(QStringLiteral("SELECT * FROM Zasoby"));
    for (int r = 0; r < items.rowCount(); ++r) {
        SCOPED_TRACE(str(items, r, "Popis").toStdString());
        const pricing::PriceListItem stored = priceListItem(items, r);
        const QString code = str(items, r, "CenSkupina");

        // The card's level list of the item, fixed levels priced from its slots.
        std::vector<pricing::ItemLevelRow> levels;
        if (!code.isEmpty()) {
            const auto found = groupLevels.find(code);
            ASSERT_NE(found, groupLevels.end()) << code.toStdString();
            for (const pricing::PriceGroupLevel& g : found->second) {
                pricing::ItemLevelRow row;
                static_cast<pricing::PriceGroupLevel&>(row) = g;
                const auto p = pricing::LevelPrice(found->second, g.Zkratka, stored);
                ASSERT_TRUE(p.has_value());
                row.PrCenaBDPH = p->PrCenaBDPH;
                row.PrCenaSDPH = p->PrCenaSDPH;
                levels.push_back(row);
            }
            // A group without its own settings prescribes the item's.
            for (int g = 0; g < groups.rowCount(); ++g) {
                if (str(groups, g, "Zkratka") != code || flag(groups, g, "Vlastni"))
                    continue;
                EXPECT_EQ(stored.Prepocitat, flag(groups, g, "Prepocitat"));
                EXPECT_EQ(stored.TypHodnoty, integer(groups, g, "TypHodnoty"));
                EXPECT_EQ(stored.Marze, num(groups, g, "Marze"));
                EXPECT_EQ(stored.Rabat, num(groups, g, "Rabat"));
                EXPECT_EQ(stored.SDPH, flag(groups, g, "SDPH"));
                EXPECT_EQ(stored.Zaok, integer(groups, g, "Zaok"));
            }
        }

        pricing::PriceListItem again = stored;
        pricing::RecalcAll(again, levels);
        EXPECT_EQ(again.PrCenaBDPH, stored.PrCenaBDPH);
        EXPECT_EQ(again.PrCenaSDPH, stored.PrCenaSDPH);
        EXPECT_GT(stored.PrCenaBDPH, 0.0);
        const pricing::FixedSlots slots = pricing::FixedSlotsFromLevels(levels);
        for (std::size_t n = 0; n < slots.size(); ++n) {
            EXPECT_EQ(slots[n].CenHlad, stored.Slots[n].CenHlad) << "slot " << n + 1;
            EXPECT_EQ(slots[n].PrCenaBDPH, stored.Slots[n].PrCenaBDPH) << "slot " << n + 1;
            EXPECT_EQ(slots[n].PrCenaSDPH, stored.Slots[n].PrCenaSDPH) << "slot " << n + 1;
            EXPECT_EQ(slots[n].SDPH, stored.Slots[n].SDPH) << "slot " << n + 1;
        }
    }
}

TEST_F(DemoData, EveryLevelAndGroupCodeExists) {
    const db::Query levels = query(QStringLiteral("SELECT * FROM CenHlad"));
    QSet<QString> levelCodes;
    for (int r = 0; r < levels.rowCount(); ++r) {
        const QString code = str(levels, r, "Zkratka").toUpper();
        EXPECT_FALSE(levelCodes.contains(code)) << code.toStdString();
        levelCodes.insert(code);
    }
    ASSERT_GE(levelCodes.size(), 2);
    const db::Query groups = query(QStringLiteral("SELECT * FROM CenSkup"));
    QSet<QString> groupCodes;
    for (int r = 0; r < groups.rowCount(); ++r) {
        const QString code = str(groups, r, "Zkratka").toUpper();
        EXPECT_FALSE(groupCodes.contains(code)) << code.toStdString();
        groupCodes.insert(code);
    }

    const struct {
        const char* sql;
        const QSet<QString>& codes;
    } uses[] = {
        {"SELECT CenHlad1 AS Kod FROM Zasoby UNION SELECT CenHlad2 FROM Zasoby UNION SELECT CenHlad3 FROM "
         "Zasoby",
         levelCodes},
        {"SELECT Zkratka AS Kod FROM CenSkupPol", levelCodes},
        {"SELECT CenHladina AS Kod FROM Adresar", levelCodes},
        {"SELECT CenHladina AS Kod FROM Nabidky", levelCodes},
        {"SELECT CenHladina AS Kod FROM NabPolozky", levelCodes},
        {"SELECT CenSkupina AS Kod FROM Zasoby", groupCodes},
    };
    for (const auto& use : uses) {
        const db::Query q = query(QString::fromUtf8(use.sql));
        for (int r = 0; r < q.rowCount(); ++r) {
            const QString code = str(q, r, "Kod");
            if (!code.isEmpty()) {
                EXPECT_TRUE(use.codes.contains(code.toUpper())) << use.sql << ": " << code.toStdString();
            }
        }
    }

    // Rows that take over their level equal it, and a group has at most three fixed levels.
    const db::Query rows =
        query(QStringLiteral("SELECT CenSkupPol.*, CenHlad.Hodnota AS LHodnota, "
                             "CenHlad.TypHodnoty AS LTyp, CenHlad.VychCena AS LVych, "
                             "CenHlad.Zaok AS LZaok, CenHlad.SDPH AS LSDPH, "
                             "CenHlad.Prepocitat AS LPrepocitat FROM CenSkupPol "
                             "INNER JOIN CenHlad ON CenHlad.Zkratka = CenSkupPol.Zkratka"));
    std::map<qint64, int> fixedPerGroup;
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (!flag(rows, r, "Prepocitat"))
            ++fixedPerGroup[integer(rows, r, "IDCenSkup")];
        if (!flag(rows, r, "Prevzato"))
            continue;
        SCOPED_TRACE(str(rows, r, "Zkratka").toStdString());
        EXPECT_EQ(num(rows, r, "Hodnota"), num(rows, r, "LHodnota"));
        EXPECT_EQ(integer(rows, r, "TypHodnoty"), integer(rows, r, "LTyp"));
        EXPECT_EQ(integer(rows, r, "VychCena"), integer(rows, r, "LVych"));
        EXPECT_EQ(integer(rows, r, "Zaok"), integer(rows, r, "LZaok"));
        EXPECT_EQ(flag(rows, r, "SDPH"), flag(rows, r, "LSDPH"));
        EXPECT_EQ(flag(rows, r, "Prepocitat"), flag(rows, r, "LPrepocitat"));
    }
    for (const auto& [group, fixed] : fixedPerGroup)
        EXPECT_LE(fixed, 3) << "group " << group;
}

TEST_F(DemoData, OfferItemsEqualTheirRecalculation) {
    const auto groupLevels = loadGroupLevels(*s_c);
    const db::Query items = query(QStringLiteral("SELECT * FROM NabPolozky ORDER BY CisloNab, Poradi"));
    const db::Query cards = query(QStringLiteral("SELECT * FROM Zasoby"));
    std::map<qint64, int> cardRow;
    for (int r = 0; r < cards.rowCount(); ++r)
        cardRow[integer(cards, r, "ID")] = r;

    for (int r = 0; r < items.rowCount(); ++r) {
        SCOPED_TRACE(QStringLiteral("%1/%2 %3")
                         .arg(integer(items, r, "CisloNab"))
                         .arg(integer(items, r, "Poradi"))
                         .arg(str(items, r, "Popis"))
                         .toStdString());
        const pricing::OfferItem stored = offerItem(items, r);
        if (stored.Nadpisova || stored.Textova) {
            EXPECT_FALSE(stored.Nadpisova && stored.Textova);
            for (const double v : {stored.NakCena, stored.ProdCena, stored.ProdCenaPo, stored.PocetMJ,
                                   stored.PCBDPHPOL, stored.PCSDPHPOL, stored.ZiskPol})
                EXPECT_EQ(v, 0.0);
            EXPECT_EQ(integer(items, r, "CisloKarty"), 0);
            continue;
        }

        pricing::OfferItem again = stored;
        pricing::RecalculateItem(again, pricing::ItemCalcMode::FromSalePrice);
        EXPECT_EQ(again.ProdCenaPo, stored.ProdCenaPo);
        EXPECT_EQ(again.PCBDPHMJ, stored.PCBDPHMJ);
        EXPECT_EQ(again.PCSDPHMJ, stored.PCSDPHMJ);
        EXPECT_EQ(again.PCBDPHPOL, stored.PCBDPHPOL);
        EXPECT_EQ(again.PCSDPHPOL, stored.PCSDPHPOL);
        EXPECT_EQ(again.VyseDPHMJ, stored.VyseDPHMJ);
        EXPECT_EQ(again.VyseDPHPol, stored.VyseDPHPol);
        EXPECT_EQ(again.ZiskMJ, stored.ZiskMJ);
        EXPECT_EQ(again.ZiskPol, stored.ZiskPol);
        EXPECT_EQ(again.Marze, stored.Marze);
        EXPECT_EQ(again.Rabat, stored.Rabat);
        EXPECT_GT(stored.PCBDPHPOL, 0.0);

        const qint64 card = integer(items, r, "CisloKarty");
        if (card == 0)
            continue;
        // An item taken from the price list carries that item's data and its
        // price at the level it names.
        const auto found = cardRow.find(card);
        ASSERT_NE(found, cardRow.end());
        const int c = found->second;
        EXPECT_EQ(integer(items, r, "CisloSkladu"), integer(cards, c, "Sklad"));
        EXPECT_EQ(integer(items, r, "CisloSkup"), integer(cards, c, "Skupina"));
        EXPECT_EQ(str(items, r, "Popis"), str(cards, c, "Popis"));
        EXPECT_EQ(str(items, r, "Katalog"), str(cards, c, "Katalog"));
        EXPECT_EQ(str(items, r, "MJ"), str(cards, c, "TextMJ"));
        EXPECT_EQ(str(items, r, "Identif"), str(cards, c, "Identif"));
        EXPECT_EQ(stored.NakCena, num(cards, c, "NakCena"));
        const pricing::PriceListItem source = priceListItem(cards, c);
        const QString level = str(items, r, "CenHladina");
        if (level.isEmpty()) {
            EXPECT_EQ(stored.SDPH, source.SDPH);
            EXPECT_EQ(stored.Zaok, source.Zaok);
            EXPECT_EQ(stored.ProdCena, pricing::EnteredPrice(source));
        } else {
            const auto rows = groupLevels.find(str(cards, c, "CenSkupina"));
            ASSERT_NE(rows, groupLevels.end());
            const auto price = pricing::LevelPrice(rows->second, level.toStdString(), source);
            ASSERT_TRUE(price.has_value());
            for (const pricing::PriceGroupLevel& row : rows->second) {
                if (!pricing::SameCode(row.Zkratka, level.toStdString()))
                    continue;
                EXPECT_EQ(stored.SDPH, row.SDPH);
                EXPECT_EQ(stored.Zaok, row.Zaok);
                EXPECT_EQ(stored.ProdCena, row.SDPH ? price->PrCenaSDPH : price->PrCenaBDPH);
            }
        }
    }
}

TEST_F(DemoData, OfferTotalsEqualTheirRecalculation) {
    const db::Query settings = query(QStringLiteral("SELECT * FROM Nastaveni WHERE IDHodnoty IN (13, 14)"));
    std::map<qint64, double> rate;
    for (int r = 0; r < settings.rowCount(); ++r)
        rate[integer(settings, r, "IDHodnoty")] = str(settings, r, "Hodnota").toDouble();

    const db::Query offers = query(QStringLiteral("SELECT * FROM Nabidky"));
    for (int o = 0; o < offers.rowCount(); ++o) {
        SCOPED_TRACE(str(offers, o, "Doklad").toStdString());
        pricing::OfferRates rates;
        rates.SazDPHZakl = num(offers, o, "SazDPHZakl");
        rates.SazDPHSniz = num(offers, o, "SazDPHSniz");
        rates.NabZaok = static_cast<int>(integer(offers, o, "NabZaok"));
        EXPECT_EQ(rates.SazDPHZakl, rate[13]);
        EXPECT_EQ(rates.SazDPHSniz, rate[14]);

        db::Query items(*s_c, QStringLiteral("SELECT * FROM NabPolozky WHERE CisloNab = :ID ORDER BY Poradi"),
                        {{QStringLiteral("ID"), integer(offers, o, "ID")}});
        items.open();
        std::vector<pricing::OfferItem> list;
        for (int r = 0; r < items.rowCount(); ++r) {
            list.push_back(offerItem(items, r));
            EXPECT_EQ(integer(items, r, "Poradi"), r + 1);
            // Every priced item counts in one of the offer's VAT buckets.
            const double itemRate = list.back().SazbaDPH;
            if (!list.back().Nadpisova && !list.back().Textova) {
                EXPECT_TRUE(itemRate == 0.0 || itemRate == rates.SazDPHZakl || itemRate == rates.SazDPHSniz);
            }
        }
        EXPECT_GE(list.size(), 3u);
        EXPECT_LE(list.size(), 20u);
        const pricing::DocumentTotals t = pricing::RecalculateTotals(list, rates);
        EXPECT_EQ(num(offers, o, "Celkem"), t.curCelkemZaDokladSDPH);
        EXPECT_EQ(num(offers, o, "CelkemBDPH"), t.curCelkemZaDokladBDPH);
        EXPECT_EQ(num(offers, o, "Zisk"), t.curZiskCelkem);
        EXPECT_EQ(num(offers, o, "CelkemNC"), t.curNCBDPHCelkem);
        EXPECT_GT(t.curZakladCelkem, 0.0);
    }
}

TEST_F(DemoData, OfferHeadersAreConsistent) {
    const db::Query series = query(QStringLiteral("SELECT * FROM CisRady WHERE ModulOzn = 'NB'"));
    ASSERT_EQ(series.rowCount(), 1);
    const QString prefix = str(series, 0, "PrefixOzn");
    const qint64 next = integer(series, 0, "Cislo");
    const qint64 width = integer(series, 0, "PocetMist");
    EXPECT_FALSE(prefix.isEmpty());

    const db::Query offers = query(QStringLiteral("SELECT * FROM Nabidky"));
    QSet<QString> numbers;
    QSet<qint64> states;
    for (int o = 0; o < offers.rowCount(); ++o) {
        const QString doklad = str(offers, o, "Doklad");
        SCOPED_TRACE(doklad.toStdString());
        EXPECT_FALSE(numbers.contains(doklad));
        numbers.insert(doklad);
        ASSERT_TRUE(doklad.startsWith(prefix));
        const QString digits = doklad.mid(prefix.size());
        EXPECT_GE(digits.size(), width);
        bool ok = false;
        const qint64 n = digits.toLongLong(&ok);
        EXPECT_TRUE(ok);
        EXPECT_GE(n, 1);
        EXPECT_LT(n, next);

        const qint64 state = integer(offers, o, "IDStav");
        states.insert(state);
        const bool settled = state >= 3;
        EXPECT_EQ(!offers.field(o, QStringLiteral("DatVyrizeni")).isNull(), settled);
        const QDate issued = offers.field(o, QStringLiteral("DatVystaveni")).toDateTime().date();
        EXPECT_EQ(issued.year(), 2026);
        EXPECT_GT(offers.field(o, QStringLiteral("DatPlatnosti")).toDateTime().date(), issued);
        if (settled) {
            EXPECT_GE(offers.field(o, QStringLiteral("DatVyrizeni")).toDateTime().date(), issued);
        }

        // The address snapshot and the contact are those of the linked address.
        db::Query a(*s_c, QStringLiteral("SELECT * FROM Adresar WHERE ID = :ID"),
                    {{QStringLiteral("ID"), integer(offers, o, "AdrCislo")}});
        a.open();
        ASSERT_EQ(a.rowCount(), 1);
        EXPECT_EQ(str(offers, o, "AdrNazev"), str(a, 0, "Nazev"));
        EXPECT_EQ(str(offers, o, "AdrUlice"), str(a, 0, "Ulice"));
        EXPECT_EQ(str(offers, o, "AdrPsc"), str(a, 0, "Psc"));
        EXPECT_EQ(str(offers, o, "AdrMisto"), str(a, 0, "Misto"));
        EXPECT_EQ(str(offers, o, "AdrICO"), str(a, 0, "ICO"));
        EXPECT_EQ(str(offers, o, "AdrDIC"), str(a, 0, "DIC"));
        db::Query k(
            *s_c, QStringLiteral("SELECT * FROM Kontakty WHERE CisloAdr = :ID AND Zobrazit <> 0 ORDER BY ID"),
            {{QStringLiteral("ID"), integer(offers, o, "AdrCislo")}});
        k.open();
        ASSERT_GE(k.rowCount(), 1);
        const QString contact =
            (str(k, 0, "TitulPred") + QLatin1Char(' ') + str(k, 0, "Prijmeni") + QLatin1Char(' ') +
             str(k, 0, "Jmeno") + QLatin1Char(' ') + str(k, 0, "TitulZa"))
                .trimmed();
        EXPECT_EQ(str(offers, o, "AdrKontakt"), contact);
    }
    for (qint64 s = 0; s <= 6; ++s)
        EXPECT_TRUE(states.contains(s)) << "state " << s;
}

TEST_F(DemoData, IdentifierStringsNameListedIdentifiers) {
    const db::Query list = query(QStringLiteral("SELECT * FROM SezIdentif"));
    QSet<QString> codes;
    for (int r = 0; r < list.rowCount(); ++r)
        codes.insert(str(list, r, "Zkratka"));
    const QRegularExpression format(QStringLiteral("^(_[^_ ]{1,10})+_$"));
    int used = 0;
    for (const char* sql : {"SELECT Identif FROM Zasoby", "SELECT Identif FROM NabPolozky"}) {
        const db::Query q = query(QString::fromUtf8(sql));
        for (int r = 0; r < q.rowCount(); ++r) {
            const QString s = str(q, r, "Identif");
            if (s.isEmpty())
                continue;
            ++used;
            EXPECT_TRUE(format.match(s).hasMatch()) << s.toStdString();
            for (const QString& code : s.split(QLatin1Char('_'), Qt::SkipEmptyParts))
                EXPECT_TRUE(codes.contains(code)) << s.toStdString();
        }
    }
    EXPECT_GT(used, 0);
}

// Czech texts are stored as Unicode and come back unchanged; the RTF texts
// are 7-bit and carry the Czech letters as code page 1250 escapes.
TEST_F(DemoData, CzechTextsComeBackIntact) {
    const struct {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"SELECT Popis AS T FROM Nastaveni WHERE IDHodnoty = 3", "Firma - PSČ"},
        {"SELECT Popis AS T FROM Nastaveni WHERE IDHodnoty = 16", "Úložiště obrázků"},
        {"SELECT Hodnota AS T FROM Nastaveni WHERE IDHodnoty = 18", "Kč"},
        {"SELECT Nazev AS T FROM Skupiny WHERE Zakladni <> 0 ORDER BY ID LIMIT 1", "# Nezařazeno #"},
        {"SELECT Nazev AS T FROM Sklady ORDER BY Poradi LIMIT 1", "Elektroinstalační materiál"},
        {"SELECT Popis AS T FROM Zasoby WHERE Zkratka = 'H07V-U 6' ORDER BY ID LIMIT 1",
         "Vodič CY 6 černý (drát)"},
        {"SELECT AdrKontakt AS T FROM Nabidky WHERE Doklad = 'NB00003'", "Kadlecová Renata"},
    };
    for (const auto& c : cases) {
        const db::Query q = query(QString::fromUtf8(c.sql));
        ASSERT_EQ(q.rowCount(), 1) << c.sql;
        EXPECT_EQ(str(q, 0, "T"), QString::fromUtf8(c.expected)) << c.sql;
    }

    const auto decodeRtf = [](const QString& rtf) {
        // \'hh escapes to their bytes, everything else as it stands.
        QByteArray bytes;
        const QByteArray latin = rtf.toLatin1();
        for (qsizetype i = 0; i < latin.size(); ++i) {
            if (latin.at(i) == '\\' && i + 3 < latin.size() && latin.at(i + 1) == '\'') {
                bytes += static_cast<char>(latin.mid(i + 2, 2).toInt(nullptr, 16));
                i += 3;
            } else {
                bytes += latin.at(i);
            }
        }
        QStringDecoder decode("windows-1250");
        return QString(decode(bytes));
    };
    const db::Query texts =
        query(QStringLiteral("SELECT Zkratka AS K, TextPred, TextZa FROM NabSablony UNION ALL "
                             "SELECT Doklad, TextPred, TextZa FROM Nabidky"));
    bool sawSignature = false;
    for (int r = 0; r < texts.rowCount(); ++r) {
        for (const char* col : {"TextPred", "TextZa"}) {
            const QString rtf = str(texts, r, col);
            if (rtf.isEmpty())
                continue;
            SCOPED_TRACE((str(texts, r, "K") + QLatin1Char(' ') + QLatin1String(col)).toStdString());
            EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf1\\ansi\\ansicpg1250")));
            EXPECT_EQ(rtf.count(QLatin1Char('{')), rtf.count(QLatin1Char('}')));
            for (const QChar ch : rtf)
                ASSERT_LT(ch.unicode(), 0x80) << "not 7-bit";
            if (decodeRtf(rtf).contains(QStringLiteral("Elektro Koval & syn s.r.o.")))
                sawSignature = true;
        }
    }
    EXPECT_TRUE(sawSignature);
    const db::Query std = query(QStringLiteral("SELECT TextZa FROM NabSablony WHERE Zkratka = 'STD'"));
    ASSERT_EQ(std.rowCount(), 1);
    EXPECT_TRUE(decodeRtf(str(std, 0, "TextZa")).contains(QStringLiteral("Těšíme se na spolupráci.")));
}

// Two runs give the same database: no wall clock, no unseeded randomness.
TEST_F(DemoData, OutputIsTheSameAtEveryRun) {
    db::Connection second;
    second.open(s_data->createCompany(QStringLiteral("DEMO2.MDB")));
    {
        db::Transaction tx(second);
        demo::FillDemoCompany(second);
        tx.commit();
    }
    for (const schema::Table& t : schema::companyTables()) {
        const QString sql = QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(t.name));
        const db::ResultSet a = s_c->select(sql);
        const db::ResultSet b = second.select(sql);
        ASSERT_EQ(a.rowCount, b.rowCount) << t.name;
        for (int r = 0; r < a.rowCount; ++r)
            for (int c = 0; c < a.columnCount(); ++c)
                ASSERT_EQ(a.at(r, c).toVariant(), b.at(r, c).toVariant())
                    << t.name << " row " << r << " column " << a.columns.at(c).toStdString();
    }
}

} // namespace

#include "tests/offers/Fixture.h"

#include "offers/NumberSeries.h"

namespace orv::test {
namespace {

TEST(ComposeDocumentNumber, AddsAtMostFiveZeros) {
    struct Case {
        const char* prefix;
        int width;
        qint64 number;
        const char* expected;
    } cases[] = {
        {"NB", 5, 7, "NB00007"},       {"NB", 5, 1, "NB00001"},   {"NB", 5, 99999, "NB99999"},
        {"NB", 5, 100000, "NB100000"}, {"NB", 3, 1234, "NB1234"}, {"NB", 9, 1, "NB000001"},
        {"", 4, 12, "0012"},           {"X", 0, 5, "X5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(offers::ComposeDocumentNumber(QString::fromUtf8(c.prefix), c.width, c.number),
                  QString::fromUtf8(c.expected))
            << c.prefix << " " << c.width << " " << c.number;
}

class NumberSeriesTest : public OfferFixture {};

TEST_F(NumberSeriesTest, TakesTheNumberAndWritesTheNextOne) {
    setSeries(QStringLiteral("NB"), 99999, 5);
    const TakenNumber first = TakeNextNumber(session.agenda, QStringLiteral("NB"));
    EXPECT_EQ(first.documentNumber, QStringLiteral("NB99999"));
    EXPECT_EQ(first.number, 99999);
    EXPECT_EQ(first.prefix, QStringLiteral("NB"));
    EXPECT_EQ(TakeNextNumber(session.agenda, QStringLiteral("NB")).documentNumber,
              QStringLiteral("NB100000"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Cislo FROM CisRady")), 100001);
}

TEST_F(NumberSeriesTest, MissingSeriesGivesAnEmptyNumberAndWritesNothing) {
    session.agenda.execute(QStringLiteral("DELETE FROM CisRady"));
    EXPECT_TRUE(TakeNextNumber(session.agenda, QStringLiteral("NB")).documentNumber.isEmpty());
    EXPECT_EQ(count(QStringLiteral("CisRady")), 0);
    // A new offer is then saved with an empty number.
    EXPECT_TRUE(EditOffer(session, OfferEditMode::New, views));
    EXPECT_EQ(text(QStringLiteral("SELECT Doklad FROM Nabidky")), QString());
}

TEST_F(NumberSeriesTest, ANumberTypedInTheCardTakesNoneFromTheSeries) {
    card.edit = [](OfferWorkingCopy& c) {
        c.automaticNumber = false;
        c.header.Doklad = QStringLiteral("RUČNÍ-1");
    };
    ASSERT_TRUE(EditOffer(session, OfferEditMode::New, views));
    EXPECT_EQ(text(QStringLiteral("SELECT Doklad FROM Nabidky")), QStringLiteral("RUČNÍ-1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Cislo FROM CisRady")), 1);
}

// The series is read and increased in one write transaction: a number taken
// while another workstation is changing the series comes after that change,
// never from the value it is about to replace (two workstations would then
// issue the same number).
TEST_F(NumberSeriesTest, ANumberTakenWhileAnotherWorkstationRenumbersFollowsItsChange) {
    SlowRenumbering other(session.agenda.file(), 50);
    ASSERT_TRUE(other.ready());
    EXPECT_EQ(TakeNextNumber(session.agenda, QStringLiteral("NB")).documentNumber, QStringLiteral("NB00050"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Cislo FROM CisRady")), 51);
}

} // namespace
} // namespace orv::test

#include "tests/offers/Fixture.h"

#include "core/ActionHistory.h"

namespace orv::test {
namespace {

using Kind = ScriptedPort::Kind;

class ActionHistoryTest : public OfferFixture {};

TEST_F(ActionHistoryTest, SnapshotKeepsEveryValueAndType) {
    session.agenda.execute(
        QStringLiteral("INSERT INTO Nabidky (Doklad, Poznamka, Celkem, IDStav, DatPlatnosti) "
                       "VALUES (:D, :P, 765.42, 4, NULL)"),
        {{QStringLiteral("D"), QStringLiteral("NB<&>\"1\"")},
         {QStringLiteral("P"), QStringLiteral("{\\rtf1 řádek 1\r\nřádek 2\t]]> ž}")}});
    const SnapshotTable t =
        SnapshotOf(QStringLiteral("Nabidky"), session.agenda.select(QStringLiteral("SELECT * FROM Nabidky")));
    const std::optional<SnapshotTable> back = ReadSnapshot(SnapshotText(t));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, QStringLiteral("Nabidky"));
    EXPECT_EQ(back->columns, t.columns);
    EXPECT_EQ(back->types, t.types);
    ASSERT_EQ(back->rows.size(), 1u);
    auto value = [&](const char* column) {
        return back->rows[0][back->columns.indexOf(QLatin1String(column))];
    };
    EXPECT_EQ(value("Doklad").toString(), QStringLiteral("NB<&>\"1\""));
    EXPECT_EQ(value("Poznamka").toString(), QStringLiteral("{\\rtf1 řádek 1\r\nřádek 2\t]]> ž}"));
    EXPECT_EQ(value("Celkem").toDouble(), 765.42);
    EXPECT_EQ(value("IDStav").toLongLong(), 4);
    EXPECT_TRUE(value("DatPlatnosti").isNull());

    // Characters XML cannot carry, and doubles to the last bit.
    SnapshotTable odd;
    odd.name = QStringLiteral("T");
    odd.columns = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    odd.types = {QStringLiteral("TEXT"), QStringLiteral("REAL"), QStringLiteral("BLOB")};
    odd.rows = {{QString(QStringLiteral("x\x01y")), 0.1 + 0.2, QByteArray("\0\xff", 2)}};
    const std::optional<SnapshotTable> oddBack = ReadSnapshot(SnapshotText(odd));
    ASSERT_TRUE(oddBack);
    EXPECT_EQ(oddBack->rows.at(0).at(0).toString(), QStringLiteral("x\x01y"));
    EXPECT_EQ(oddBack->rows.at(0).at(1).toDouble(), 0.1 + 0.2);
    EXPECT_EQ(oddBack->rows.at(0).at(2).toByteArray(), QByteArray("\0\xff", 2));

    EXPECT_FALSE(ReadSnapshot(QString()));
    EXPECT_FALSE(ReadSnapshot(QStringLiteral("<table name=\"x\"><row><v k=\"t\">neukončeno")));
}

TEST_F(ActionHistoryTest, AddActionWritesTheRowAndReportsARefusal) {
    HistoryEntry e;
    e.action = HistoryAction::Changed;
    e.objectId = 42;
    e.userId = 3;
    e.userName = QStringLiteral("Dvořák");
    e.description = QStringLiteral("Stav: x");
    e.when = QDateTime(QDate(2026, 5, 4), QTime(10, 30));
    ASSERT_TRUE(AddAction(session.agenda, e, port));
    EXPECT_EQ(dump(QStringLiteral("SELECT ObjectType, ObjectID, ActionType, UserID, UserName, Description, "
                                  "ActionData1, ActionData2 FROM Akce")),
              QStringList{QStringLiteral("ObjectType=0|ObjectID=42|ActionType=1|UserID=3|UserName=Dvořák|"
                                         "Description=Stav: x|ActionData1=|ActionData2=")});
    EXPECT_EQ(session.agenda.select(QStringLiteral("SELECT ActionDate FROM Akce")).at(0, 0).toDateTime(),
              e.when);

    rawSql("CREATE TRIGGER refuse BEFORE INSERT ON Akce BEGIN SELECT RAISE(IGNORE); END");
    EXPECT_FALSE(AddAction(session.agenda, e, port));
    const QStringList errors = port.texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(
        QStringLiteral("Při ukládání záznamu do tabulky Akce došlo k chybě: metoda \"Execute\" selhala.")));

    // A save whose history entry is refused leaves no offer behind.
    port.clear();
    settings().historyLevel = HistoryLevel::Basic;
    EXPECT_FALSE(EditOffer(session, OfferEditMode::New, views));
    EXPECT_EQ(count(QStringLiteral("Nabidky")), 0);
}

} // namespace
} // namespace orv::test

/*
 * Tests the database layer: translating Jet SQL into SQLite, the Jet LIKE matcher and its SQL
 * form, binding named parameters, change counts, new keys, nested transactions, the statement
 * observer, OLE dates, Query navigation, the helpers that report failed writes through a port, the
 * column catalogue, refusal of foreign files and schema-defined calls, Czech collation and
 * caseless prefix matching. EngineFixture creates a company database in a temporary folder and
 * opens one Connection on it. Several tests open a second Connection on the same file to act as
 * another workstation holding a lock.
 */
#include "core/db/Connection.h"
#include "core/db/CzechCollation.h"
#include "core/db/JetSql.h"
#include "core/db/Like.h"
#include "core/db/OleDate.h"
#include "core/db/Query.h"
#include "core/db/Statements.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

using namespace orv;
using namespace orv::db;

namespace {

// One Jet statement and the exact SQLite text it must become.
struct Translation {
    const char* jet;
    const char* sqlite;
};

TEST(JetSql, TranslatesTheDialect) {
    // Double-quoted strings become single-quoted, with "" turning into a plain " and ' doubled.
    // True and False become 1 and 0 only as whole words outside strings, so Truely and 'True'
    // stay. Jet DDL is rewritten: WITH COMPRESSION is dropped, AUTOINCREMENT CONSTRAINT ...
    // PRIMARY KEY becomes INTEGER PRIMARY KEY AUTOINCREMENT, STRING becomes TEXT and MEMO becomes
    // LONGTEXT. Text already in SQLite form, bracketed names and LIKE patterns pass unchanged.
    const Translation cases[] = {
        {"SELECT @@IDENTITY", "SELECT last_insert_rowid()"},
        {"SELECT * FROM Zasoby WHERE Popis = \"Šroub \"\"M8\"\" a 'víc'\"",
         "SELECT * FROM Zasoby WHERE Popis = 'Šroub \"M8\" a ''víc'''"},
        {"UPDATE Nabidky SET Zamek = True WHERE Zamek = False",
         "UPDATE Nabidky SET Zamek = 1 WHERE Zamek = 0"},
        {"SELECT Truely, 'True' FROM t", "SELECT Truely, 'True' FROM t"},
        {"ALTER TABLE Login ADD COLUMN Email TEXT(50) WITH COMPRESSION",
         "ALTER TABLE Login ADD COLUMN Email TEXT(50)"},
        {"CREATE TABLE Akce (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY, UserName STRING(50), D DATETIME, A "
         "MEMO, B BIT)",
         "CREATE TABLE Akce (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserName TEXT(50), D DATETIME, A "
         "LONGTEXT, B BIT)"},
        {"CREATE TABLE t (ID INTEGER PRIMARY KEY AUTOINCREMENT, A LONGTEXT)",
         "CREATE TABLE t (ID INTEGER PRIMARY KEY AUTOINCREMENT, A LONGTEXT)"},
        // Outside DDL the type words are ordinary names.
        {"SELECT Memo, String FROM t", "SELECT Memo, String FROM t"},
        {"SELECT [Popis zboží] FROM t WHERE x LIKE '*a*'", "SELECT [Popis zboží] FROM t WHERE x LIKE '*a*'"},
    };
    for (const Translation& c : cases)
        EXPECT_EQ(translateJetSql(QString::fromUtf8(c.jet)), QString::fromUtf8(c.sqlite)) << c.jet;
}

// Each case gives a pattern, a text and whether they must match.
TEST(JetSql, LikeFollowsTheProgramsWildcards) {
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    };
    // * is any run, ? one character, # one digit, [a-c] a class and [!a-c] its complement, [*] a
    // literal star; _ and % are ordinary characters. The whole text must match, so "abc" does not
    // match "abcd", and case is ignored for Czech letters too. "a*b*c" against "aXbYbZ" fails
    // because the text must end in c.
    const Case cases[] = {
        {"*šroub*", "Vrut a ŠROUB M8", true},
        {"*ŽLUŤ*", "příliš žluťoučký", true},
        {"abc", "ABC", true},
        {"abc", "abcd", false},
        {"a?c", "abc", true},
        {"a#c", "a5c", true},
        {"a#c", "abc", false},
        {"[a-c]x", "bx", true},
        {"[!a-c]x", "bx", false},
        {"*_AB_*", "_X_AB_", true},
        {"*_AB_*", "_XABY_", false}, // "_" is an ordinary character
        {"100%", "100%", true},
        {"100%", "1000", false},
        {"*[*]*", "a*b", true},
        {"*[*]*", "ab", false},
        {"", "", true},
        {"*", "", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jetLike(QString::fromUtf8(c.pattern), QString::fromUtf8(c.text)), c.match)
            << c.pattern << " ~ " << c.text;
}

// Each test gets a freshly created company database opened on c; file keeps its path so tests can
// open more connections to it.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        file = data.createCompany();
        c.open(file);
    }
    test::TempData data;
    QString file;
    Connection c;
};

// The LIKE installed on connections takes a quicker way for the shapes filters write ("*text*",
// "text*", "*text", "text"); every pattern must still match as jetLike does.
TEST_F(EngineFixture, LikeInStatementsAgreesWithJetLike) {
    // The patterns cover the quick shapes as well as ones that need the full matcher (a?c, *[*]*),
    // a doubled star, the empty pattern and a title-case letter.
    const char* const patterns[] = {"*šroub*", "*ŽLUŤ*", "abc", "abc*", "*abc", "*_AB_*", "100%", "*[*]*",
                                    "",        "*",      "**",  "a?c",  "Š*",   "*ř",     "*ǅ*"};
    const char* const texts[] = {"Vrut a ŠROUB M8",
                                 "příliš žluťoučký",
                                 "ABC",
                                 "abcd",
                                 "xabc",
                                 "_X_AB_",
                                 "_XABY_",
                                 "100%",
                                 "a*b",
                                 "",
                                 "ŠŘ",
                                 "sř",
                                 "ǆ",
                                 "aBc"};
    for (const char* p : patterns) {
        for (const char* t : texts) {
            const QString pattern = QString::fromUtf8(p);
            const QString text = QString::fromUtf8(t);
            // Both operands are bound as parameters, so the LIKE installed on the connection sees
            // the pattern exactly as jetLike does; the result is 1 or 0.
            const ResultSet rs = c.select(QStringLiteral("SELECT :T LIKE :P"), {{"T", text}, {"P", pattern}});
            EXPECT_EQ(rs.at(0, 0).toInt() != 0, jetLike(pattern, text)) << p << " ~ " << t;
        }
    }
    // A row per text: the pattern is compiled once per statement and must not stick to the first row.
    const ResultSet rows = c.select(
        QStringLiteral("SELECT count(*) FROM (SELECT 'Kabel' AS x UNION ALL SELECT 'kabel CYKY' UNION ALL "
                       "SELECT 'žlab') WHERE x LIKE :P"),
        {{"P", QStringLiteral("*KABEL*")}});
    // 'Kabel' and 'kabel CYKY' match *KABEL* regardless of case and 'žlab' does not, giving 2; a
    // pattern kept from the first row alone would give a different count.
    EXPECT_EQ(rows.at(0, 0).toInt(), 2);
}

// A name is accepted with or without the leading colon, and the map's order need not follow the
// statement's.
TEST_F(EngineFixture, BindsParametersByNameInAnyOrder) {
    const QString insert = QStringLiteral("INSERT INTO Zasoby (Popis, NakCena, Sklad, SDPH, Poznamka) VALUES "
                                          "(:Popis, :NakCena, :Sklad, :SDPH, :Poznamka)");
    // Given in a different order than written, and a second time in yet another.
    EXPECT_EQ(c.execute(insert, {{"Sklad", 7},
                                 {":SDPH", true},
                                 {"NakCena", 12.5},
                                 {"Poznamka", QString()},
                                 {"Popis", QStringLiteral("Kabel CYKY 3×2,5")}}),
              1);
    // A default-constructed QVariant binds as SQL NULL, unlike the empty QString in the first row.
    EXPECT_EQ(c.execute(insert, {{"Popis", QStringLiteral("Druhý")},
                                 {"Poznamka", QVariant()},
                                 {"Sklad", 8},
                                 {"NakCena", 1.0},
                                 {"SDPH", false}}),
              1);
    Query q(c, QStringLiteral("SELECT * FROM Zasoby ORDER BY ID"));
    q.open();
    ASSERT_EQ(q.rowCount(), 2);
    EXPECT_EQ(q.field("Popis").toString(), QStringLiteral("Kabel CYKY 3×2,5"));
    EXPECT_EQ(q.field("Sklad").toInt(), 7);
    EXPECT_DOUBLE_EQ(q.field("NakCena").toDouble(), 12.5);
    EXPECT_TRUE(q.field("SDPH").toBool());
    // Empty text stays empty text; an absent value stays null.
    EXPECT_FALSE(q.field("Poznamka").isNull());
    EXPECT_EQ(q.field("Poznamka").toString(), QString());
    q.next();
    EXPECT_TRUE(q.field("Poznamka").isNull());
    EXPECT_FALSE(q.field("SDPH").toBool());
}

TEST_F(EngineFixture, RefusesParametersThatDoNotFitTheStatement) {
    const QString update = QStringLiteral("UPDATE Sklady SET Nazev = :Nazev WHERE ID = 1");
    // Every parameter in the statement needs a value, no extra name may be given, and positional ?
    // markers are refused, each with DbError.
    EXPECT_THROW(c.execute(update, {}), DbError);                              // value missing
    EXPECT_THROW(c.execute(update, {{"Nazev", "a"}, {"Poradi", 1}}), DbError); // unknown name
    EXPECT_THROW(c.execute(QStringLiteral("UPDATE Sklady SET Nazev = ?"), {{"x", 1}}), DbError); // positional
    // "nazev" binds :Nazev, and the result is 0 only because Sklady has no rows yet.
    EXPECT_EQ(c.execute(update, {{"nazev", "a"}}), 0); // names ignore case; no row 1 yet
}

TEST_F(EngineFixture, StatementsThatChangeNoRowReportNone) {
    const QString insert = QStringLiteral("INSERT INTO Sklady (Nazev, Poradi) VALUES (:Nazev, :Poradi)");
    for (int i = 0; i < 3; ++i)
        c.execute(insert, {{"Nazev", "A"}, {"Poradi", i}});
    // Three rows exist, so the update reports 3.
    EXPECT_EQ(c.execute(QStringLiteral("UPDATE Sklady SET Poradi = Poradi + 1")), 3);
    // The engine keeps the count of the last row change; DDL after it changed nothing.
    EXPECT_EQ(c.execute(QStringLiteral("CREATE TABLE Pokus (ID INTEGER)")), 0);
    EXPECT_EQ(c.execute(QStringLiteral("DROP TABLE Pokus")), 0);
    EXPECT_EQ(c.execute(QStringLiteral("UPDATE Sklady SET Poradi = 0 WHERE ID = 99")), 0);
}

// The two inserts into the empty Sklady get keys 1 and 2.
TEST_F(EngineFixture, NewKeyComesFromTheSameConnection) {
    c.execute(QStringLiteral("INSERT INTO Sklady (Nazev, Poradi) VALUES (:Nazev, :Poradi)"),
              {{"Nazev", "A"}, {"Poradi", 1}});
    c.execute(QStringLiteral("INSERT INTO Sklady (Nazev, Poradi) VALUES (:Nazev, :Poradi)"),
              {{"Nazev", "B"}, {"Poradi", 2}});
    // Another connection inserting in between does not change our answer.
    Connection other;
    other.open(file);
    other.execute(QStringLiteral("INSERT INTO Skupiny (Nazev) VALUES (:Nazev)"), {{"Nazev", "x"}});
    // @@IDENTITY becomes last_insert_rowid(), which belongs to this connection, so the other
    // connection's insert into Skupiny does not change the answer from 2.
    const ResultSet rs = c.select(QStringLiteral("SELECT @@IDENTITY"));
    EXPECT_EQ(rs.at(0, 0).toInt(), 2);
    EXPECT_EQ(c.lastInsertId(), 2);
}

TEST_F(EngineFixture, TransactionsLandWholeOrNotAtAll) {
    const QString insert = QStringLiteral("INSERT INTO Sklady (Nazev, Poradi) VALUES (:Nazev, :Poradi)");
    {
        // The outer guard keeps A, and the inner guards nest inside it.
        Transaction tx(c);
        c.execute(insert, {{"Nazev", "A"}, {"Poradi", 1}});
        {
            Transaction inner(c);
            c.execute(insert, {{"Nazev", "B"}, {"Poradi", 2}});
            inner.commit();
        }
        {
            // This inner guard is destroyed without commit, so only C is undone while A and B stay
            // pending in the outer transaction.
            Transaction inner(c);
            c.execute(insert, {{"Nazev", "C"}, {"Poradi", 3}});
        } // rolled back alone
        tx.commit();
    }
    {
        // D is inserted, the next statement throws for the missing table, and the guard ends
        // without commit, so D is rolled back too.
        Transaction tx(c);
        c.execute(insert, {{"Nazev", "D"}, {"Poradi", 4}});
        EXPECT_THROW(c.execute(QStringLiteral("INSERT INTO Neni (X) VALUES (:X)"), {{"X", 1}}), DbError);
    }
    const ResultSet rs = c.select(QStringLiteral("SELECT Nazev FROM Sklady ORDER BY Poradi"));
    // Only A and B remain, and no transaction is left open.
    ASSERT_EQ(rs.rowCount, 2);
    EXPECT_EQ(rs.at(0, 0).toString(), "A");
    EXPECT_EQ(rs.at(1, 0).toString(), "B");
    EXPECT_EQ(c.transactionDepth(), 0);
}

TEST_F(EngineFixture, ObserverSeesEveryStatementAsWritten) {
    QStringList seen;
    // The observer gets the statement text as passed in, before translation, so the double-quoted
    // Jet string shows up unchanged.
    c.setStatementObserver([&](const QString& sql) { seen << sql; });
    c.execute(QStringLiteral("UPDATE Zasoby SET Popis = \"x\" WHERE ID = 5"));
    c.select(QStringLiteral("SELECT * FROM Nabidky"));
    EXPECT_EQ(seen, QStringList({QStringLiteral("UPDATE Zasoby SET Popis = \"x\" WHERE ID = 5"),
                                 QStringLiteral("SELECT * FROM Nabidky")}));
}

TEST_F(EngineFixture, DatesAreOleDayCounts) {
    // 18:00 is three quarters of a day, so the stored value ends in .75; the whole part counts
    // days from the OLE epoch.
    const QDateTime when(QDate(2026, 12, 12), QTime(18, 0));
    c.execute(
        QStringLiteral("INSERT INTO Nabidky (Doklad, DatVystaveni, DatVyrizeni) VALUES (:Doklad, :D, :V)"),
        {{"Doklad", "NB1"}, {"D", when}, {"V", QVariant()}});
    const ResultSet rs = c.select(QStringLiteral("SELECT DatVystaveni, DatVyrizeni FROM Nabidky"));
    // Dates are stored as OLE day counts; 46368.75 is the value the test expects for 2026-12-12
    // 18:00.
    EXPECT_DOUBLE_EQ(rs.at(0, 0).toDouble(), 46368.75);
    EXPECT_EQ(rs.at(0, 0).toDateTime(), when);
    // A null date stays null and converts to an invalid QDateTime.
    EXPECT_TRUE(rs.at(0, 1).isNull());
    EXPECT_FALSE(rs.at(0, 1).toDateTime().isValid());
    // Before the epoch the whole part counts days back while the fraction still counts forward
    // from midnight: -1.25 is day -1 (1899-12-29) plus 0.25 of a day, 06:00, not 1.25 days back.
    EXPECT_EQ(fromOleDate(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_DOUBLE_EQ(toOleDate(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
}

TEST_F(EngineFixture, QueryRequeriesLocatesAndReportsUnknownColumns) {
    for (int i = 1; i <= 3; ++i)
        c.execute(QStringLiteral("INSERT INTO Sklady (Nazev, Poradi) VALUES (:Nazev, :Poradi)"),
                  {{"Nazev", QStringLiteral("List %1").arg(i)}, {"Poradi", 4 - i}});
    Query q(c, QStringLiteral("SELECT * FROM Sklady ORDER BY Poradi"));
    q.open();
    // Ordered by Poradi, List 3 comes first.
    EXPECT_EQ(q.field("Nazev").toString(), "List 3"); // statement order
    // Record ID 2 (List 2, Poradi 2) is at zero-based position 1.
    ASSERT_TRUE(q.locate(2));
    EXPECT_EQ(q.position(), 1);
    c.execute(QStringLiteral("UPDATE Sklady SET Poradi = 0 WHERE ID = 2"));
    // After ID 2 moves to Poradi 0, requery keeps the cursor on ID 2, now at position 0.
    q.requery();
    EXPECT_EQ(q.field("ID").toInt(), 2); // stays on the same record
    EXPECT_EQ(q.position(), 0);
    // An id not in the result leaves locate false, and an unknown column throws DbError.
    EXPECT_FALSE(q.locate(99));
    EXPECT_THROW(q.field("Neni"), DbError);
}

TEST_F(EngineFixture, InsertAndLocatePositionsTheList) {
    test::ScriptedPort port;
    Query list(c, QStringLiteral("SELECT * FROM Sklady ORDER BY Poradi"));
    list.open();
    // The helper inserts, returns the new key and moves the list onto the new row.
    const qint64 id =
        InsertAndLocate(list, QStringLiteral("INSERT INTO Sklady (Poradi, Nazev) VALUES(:Poradi, :Nazev)"),
                        {{"Poradi", 1}, {"Nazev", "List 1"}}, port);
    EXPECT_GT(id, 0);
    EXPECT_EQ(list.field("ID").toInt(), id);
    EXPECT_TRUE(port.shown().isEmpty());

    // A list that cannot show the new row reports it.
    Query none(c, QStringLiteral("SELECT * FROM Sklady WHERE Poradi > 100"));
    none.open();
    // The filter Poradi > 100 cannot show the new row, so the helper returns -1 and shows an
    // error.
    EXPECT_EQ(InsertAndLocate(none,
                              QStringLiteral("INSERT INTO Sklady (Poradi, Nazev) VALUES(:Poradi, :Nazev)"),
                              {{"Poradi", 2}, {"Nazev", "List 2"}}, port),
              -1);
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("error: Chyba: nelze nalézt nově vložený záznam!")});
}

TEST_F(EngineFixture, ExecuteStatementTreatsNoRowAsFailure) {
    test::ScriptedPort port;
    // An update that changes no row counts as a failure: 0 is returned and the message from
    // writeFailedText names the table.
    EXPECT_EQ(ExecuteStatement(c, QStringLiteral("UPDATE Sklady SET Nazev = :Nazev WHERE ID = 42"),
                               {{"Nazev", "x"}}, port, writeFailedText(QStringLiteral("Sklady"))),
              0);
    // A statement that throws, here for a missing table, also returns 0 and shows the default
    // message without a table name.
    EXPECT_EQ(ExecuteStatement(c, QStringLiteral("UPDATE Neni SET X = :X"), {{"X", 1}}, port), 0);
    EXPECT_EQ(
        port.shown(),
        QStringList(
            {QStringLiteral(
                 "error: Při ukládání záznamu do \"Sklady\" došlo k chybě: metoda \"Execute\" selhala."),
             QStringLiteral("error: Při ukládání záznamu došlo k chybě: metoda \"Execute\" selhala.")}));

    // A write refused because another workstation holds the file says so.
    port.clear();
    // A short busy timeout keeps the test from waiting long while the other connection holds the
    // write lock taken by BEGIN IMMEDIATE.
    c.setBusyTimeout(20);
    Connection other;
    other.open(file);
    other.execute(QStringLiteral("BEGIN IMMEDIATE"));
    EXPECT_EQ(ExecuteStatement(c, QStringLiteral("INSERT INTO Sklady (Nazev) VALUES (:Nazev)"),
                               {{"Nazev", "x"}}, port),
              0);
    other.execute(QStringLiteral("ROLLBACK"));
    // When the write fails because the file is busy, the busy cause text is appended after a
    // newline.
    EXPECT_EQ(port.shown(),
              QStringList{
                  QStringLiteral("error: Při ukládání záznamu došlo k chybě: metoda \"Execute\" selhala.\n") +
                  DbError::causeText(DbError::Cause::Busy)});
}

TEST_F(EngineFixture, CatalogueListsEveryTableAndColumn) {
    int zasoby = 0;
    bool akce = false;
    // Every entry is checked: the Zasoby columns are counted, ActionData2 of Akce is looked for,
    // and no sqlite_ internal table may appear.
    for (const CatalogueEntry& e : c.columnCatalogue()) {
        if (e.table == "Zasoby")
            ++zasoby;
        if (e.table == "Akce" && e.column == "ActionData2")
            akce = true;
        EXPECT_FALSE(e.table.startsWith("sqlite_")) << e.table.toStdString();
    }
    // Zasoby must list as many columns as its schema definition declares.
    EXPECT_EQ(zasoby,
              static_cast<int>(schema::findTable(schema::DatabaseKind::Company, "Zasoby")->columns.size()));
    EXPECT_TRUE(akce);
    EXPECT_NO_THROW(c.allowEmptyText("Nabidky", "Popis"));
    // An unknown column is refused with DbError.
    EXPECT_THROW(c.allowEmptyText("Nabidky", "Neni"), DbError);
}

TEST(Connection, RefusesFilesThatAreNotDatabases) {
    test::TempData data;
    QFile garbage(data.file("Global.MDB"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // The file is filled with a repeated header-like text that is not a database.
    garbage.write(QByteArray("Standard Jet DB\0\0\0 this is not ours", 36).repeated(200));
    garbage.close();
    Connection c;
    try {
        c.open(data.file("Global.MDB"));
        FAIL() << "opened a file that is not a database";
    } catch (const DbError& e) {
        // Open throws DbError whose text says the file is not a valid database, and the connection
        // stays closed.
        EXPECT_TRUE(e.text().contains(QStringLiteral("není platná databáze"))) << e.text().toStdString();
    }
    EXPECT_FALSE(c.isOpen());
    // A file that does not exist is refused too.
    EXPECT_THROW(c.open(data.file("Neni.MDB")), DbError);
}

TEST(Connection, OpensEveryFileAsAnUntrustedOne) {
    test::TempData data;
    const QString file = data.createCompany();
    {
        // A view planted in a file from the share or a backup, calling a
        // function of the program.
        sqlite3* raw = nullptr;
        // The file is changed through a raw SQLite handle, outside Connection, to plant a view
        // that calls UCASE.
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, "CREATE VIEW Podstrcena AS SELECT UCASE('a') AS x", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    Connection c;
    c.open(file);
    // The call is refused when it comes from a view stored in the file, yet the same call in a
    // statement of the program succeeds.
    EXPECT_THROW(c.select(QStringLiteral("SELECT x FROM Podstrcena")), DbError) << "the schema is not trusted";
    EXPECT_EQ(c.select(QStringLiteral("SELECT UCASE('a')")).at(0, 0).toString(), QStringLiteral("A"))
        << "the program's own statements still call it";
    // Defensive: no statement writes the schema directly.
    EXPECT_NE(sqlite3_exec(c.handle(), "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = sql", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
}

} // namespace

namespace {

TEST(CzechCollation, SortsAsACzechReaderExpects) {
    // Digits sort before letters and compare character by character, so "10 ks" comes before "2
    // ks". Letters with a caron sort after their base letter, ch sorts after h as a letter of its
    // own, and accents or case break ties only between otherwise equal words, lower case first.
    const QStringList expected = {
        QStringLiteral("10 ks"),  QStringLiteral("2 ks"),    QStringLiteral("abeceda"),
        QStringLiteral("Ábel"),   QStringLiteral("Cukr"),    QStringLiteral("Čaj"),
        QStringLiteral("čas"),    QStringLiteral("Ďábel"),   QStringLiteral("dům"),
        QStringLiteral("hrnek"),  QStringLiteral("Hrnek"),   QStringLiteral("CHLÉB"),
        QStringLiteral("chleba"), QStringLiteral("izolace"), QStringLiteral("rum"),
        QStringLiteral("Řez"),    QStringLiteral("sůl"),     QStringLiteral("Šroub"),
        QStringLiteral("tyč"),    QStringLiteral("Zámek"),   QStringLiteral("žárovka")};
    // Reversing and then swapping two items gives an input order that is not simply the reverse.
    QStringList shuffled = expected;
    std::reverse(shuffled.begin(), shuffled.end());
    std::swap(shuffled[3], shuffled[11]);
    std::sort(shuffled.begin(), shuffled.end(),
              [](const QString& a, const QString& b) { return compareCzech(a, b) < 0; });
    EXPECT_EQ(shuffled, expected);
    EXPECT_EQ(compareCzech(QStringLiteral("Kabel"), QStringLiteral("Kabel")), 0);
    // Pairs that part after a common beginning: "ch" is one letter even
    // there, and accents or case count only when all letters are equal.
    struct Pair {
        const char* less;
        const char* greater;
    };
    for (const Pair& p :
         {Pair{"Kabel c", "Kabel ch"}, Pair{"Kabel cz", "Kabel ch"}, Pair{"Kabel d", "Kabel ch"},
          Pair{"Kabel ch", "Kabel i"}, Pair{"Kabel á1", "Kabel a2"}, Pair{"Kabel a1", "Kabel á1"},
          Pair{"Kabel a", "Kabel A"}, Pair{"Kabel", "Kabel 1"}, Pair{"xč", "xd"}, Pair{"xc", "xč"}}) {
        // Each pair is checked both ways, so the comparison must be antisymmetric.
        EXPECT_LT(compareCzech(QString::fromUtf8(p.less), QString::fromUtf8(p.greater)), 0) << p.less;
        EXPECT_GT(compareCzech(QString::fromUtf8(p.greater), QString::fromUtf8(p.less)), 0) << p.greater;
    }
    // Broken UTF-8 neither crashes nor reads past the end.
    EXPECT_NE(compareCzech("a\xC3", 2, "a", 1), 0);
    EXPECT_NE(compareCzech("\xF0\x9F", 2, "\xE2", 1), 2);
}

// Type-to-find compares on the stored UTF-8; it must agree with QString's
// own case-insensitive startsWith, which the lists used before.
TEST(CaselessPrefix, AgreesWithQStringOnEveryAlphabet) {
    struct Case {
        const char* stored;
        const char* typed;
        bool expected;
    };
    // The expected value is checked against CaselessPrefix and against QString::startsWith, so the
    // two must agree on every case.
    const Case cases[] = {
        {"Žárovka č. 99", "žárovka č. 9", true},
        {"ŠROUB", "šr", true},
        {"šroub", "SR", false}, // accents are not ignored, only case
        {"Kabel CYKY", "kabel cyky 3", false},
        {"Kabel", "", true},
        {"", "a", false},
        {"ǅungla", "ǆ", true},                            // title case folds like its lower case
        {"ΣΟΦΙΑ", "σοφ", true},                           // other alphabets too
        {"Straße", "STRASSE", false},                     // one character against two: no special casing
        {"\xF0\x9D\x90\x80x", "\xF0\x9D\x90\x80X", true}, // beyond the 16-bit plane
        {"a\xC3", "a\xC3\xA1", false},                    // cut off inside a character
        {"a\xE2\x41", "a", true},
    };
    for (const Case& k : cases) {
        const QString typed = QString::fromUtf8(k.typed);
        // The typed text is prepared once and then matched against raw UTF-8 bytes without
        // building a QString.
        const CaselessPrefix prefix(typed);
        EXPECT_EQ(prefix.matches(std::string_view(k.stored)), k.expected) << k.stored << " / " << k.typed;
        EXPECT_EQ(QString::fromUtf8(k.stored).startsWith(typed, Qt::CaseInsensitive), k.expected)
            << k.stored << " / " << k.typed;
    }
    // Broken bytes decode as replacement characters, one for each, as in a
    // decoded QString.
    for (const char* stored :
         {"\xC3", "\xE2\x41", "\x80x", "\xED\xA0\x80", "\xC0\x80", "a\xE2\x82", "\xF4\x90\x80\x80"}) {
        const QString decoded = QString::fromUtf8(stored);
        // Every prefix of the decoded text, replacement characters included, must match the raw
        // bytes.
        for (qsizetype n = 1; n <= decoded.size(); ++n)
            EXPECT_TRUE(CaselessPrefix(decoded.left(n)).matches(std::string_view(stored)))
                << stored << " " << n;
        // One character beyond the decoded text must not match, so matching stops at the end of
        // the bytes.
        EXPECT_FALSE(CaselessPrefix(decoded + QLatin1Char('x')).matches(std::string_view(stored))) << stored;
    }
}

TEST_F(EngineFixture, CaselessPrefixReadsNumbersAsTextAndSkipsNull) {
    c.execute(QStringLiteral("INSERT INTO Zasoby (Popis, Zaok, NakCena) VALUES (NULL, 125, 12.5)"));
    const ResultSet rs = c.select(QStringLiteral("SELECT Popis, Zaok, NakCena FROM Zasoby"));
    // A null value matches nothing, not even the empty prefix.
    EXPECT_FALSE(CaselessPrefix(QString()).matches(rs.at(0, 0)));
    // The integer 125 is read as the text "125", so "12" matches and "13" does not.
    EXPECT_TRUE(CaselessPrefix(QStringLiteral("12")).matches(rs.at(0, 1)));
    EXPECT_FALSE(CaselessPrefix(QStringLiteral("13")).matches(rs.at(0, 1)));
    // The real 12.5 reads as "12.5", so the decimal point takes part in the match.
    EXPECT_TRUE(CaselessPrefix(QStringLiteral("12.")).matches(rs.at(0, 2)));
}

TEST_F(EngineFixture, OrderByCollateCzech) {
    for (const char* name : {"Šroub", "Svorka", "Čidlo", "Chránič", "Hmoždinka", "Cívka"})
        c.execute(QStringLiteral("INSERT INTO Zasoby (Popis) VALUES (:Popis)"),
                  {{"Popis", QString::fromUtf8(name)}});
    // COLLATE CZ applies the Czech order inside SQL: Cívka before Čidlo, and Chránič after
    // Hmoždinka because ch follows h.
    const ResultSet rs = c.select(QStringLiteral("SELECT Popis FROM Zasoby ORDER BY Popis COLLATE CZ"));
    QStringList order;
    for (int r = 0; r < rs.rowCount; ++r)
        order << rs.at(r, 0).toString();
    EXPECT_EQ(order,
              QStringList({QStringLiteral("Cívka"), QStringLiteral("Čidlo"), QStringLiteral("Hmoždinka"),
                           QStringLiteral("Chránič"), QStringLiteral("Svorka"), QStringLiteral("Šroub")}));
}

} // namespace

namespace {

TEST(Transactions, ARefusedCommitLosesNothingLater) {
    test::TempData data;
    const QString file = data.createCompany();
    Connection writer, reader;
    writer.open(file);
    reader.open(file);
    // Only 50 ms of waiting, so the blocked COMMIT fails quickly.
    writer.setBusyTimeout(50);
    // Another workstation in the middle of reading keeps the COMMIT waiting.
    reader.execute(QStringLiteral("BEGIN"));
    reader.select(QStringLiteral("SELECT count(*) FROM Sklady"));
    {
        Transaction tx(writer);
        writer.execute(QStringLiteral("INSERT INTO Sklady (Nazev, Poradi) VALUES ('ztracený', 1)"));
        // The commit throws; leaving the scope lets the guard roll back, and the depth returns to
        // 0 once the reader ends.
        EXPECT_THROW(tx.commit(), DbError);
    } // the guard rolls back
    reader.execute(QStringLiteral("COMMIT"));
    EXPECT_EQ(writer.transactionDepth(), 0);

    // Later saves land for good.
    {
        Transaction tx(writer);
        writer.execute(QStringLiteral("INSERT INTO Sklady (Nazev, Poradi) VALUES ('List', 1)"));
        // A later transaction and a later plain insert must both persist, checked through a fresh
        // connection after the writer is closed.
        tx.commit();
    }
    writer.execute(QStringLiteral("INSERT INTO Sklady (Nazev, Poradi) VALUES ('Druhý', 2)"));
    writer.close();
    Connection check;
    check.open(file);
    const ResultSet rs = check.select(QStringLiteral("SELECT Nazev FROM Sklady ORDER BY Poradi"));
    ASSERT_EQ(rs.rowCount, 2);
    // Only List and Druhý exist; the row from the refused commit was lost.
    EXPECT_EQ(rs.at(0, 0).toString(), QStringLiteral("List"));
    EXPECT_EQ(rs.at(1, 0).toString(), QStringLiteral("Druhý"));
}

} // namespace

namespace {

// Records whether a transaction was still open when each error was shown.
class DepthPort : public test::ScriptedPort {
public:
    // Keeps a reference to the connection, which must outlive the port.
    explicit DepthPort(Connection& c) : m_c(c) {}
    void error(const QString& text) override {
        // The transaction depth is recorded before the message is passed on.
        openWhenShown.push_back(m_c.transactionDepth());
        ScriptedPort::error(text);
    }
    std::vector<int> openWhenShown;

private:
    Connection& m_c;
};

TEST_F(EngineFixture, AFailedWriteInsideATransactionIsReportedAfterItEnds) {
    DepthPort port(c);
    {
        Transaction tx(c);
        // The update matches no row; inside a transaction the error is held back, so nothing is
        // shown while the lock is held.
        EXPECT_EQ(ExecuteStatement(c, QStringLiteral("UPDATE Sklady SET Nazev = :Nazev WHERE ID = 99"),
                                   {{"Nazev", "x"}}, port),
                  0);
        EXPECT_TRUE(port.shown().isEmpty()); // not while we hold the lock
    }
    // Once the guard ends, the held message is shown with no transaction open, as the recorded
    // depth of 0 confirms.
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral(
                                "error: Při ukládání záznamu došlo k chybě: metoda \"Execute\" selhala.")});
    EXPECT_EQ(port.openWhenShown, std::vector<int>{0});
    // Outside a transaction the message comes at once.
    ExecuteStatement(c, QStringLiteral("UPDATE Sklady SET Nazev = :Nazev WHERE ID = 99"), {{"Nazev", "x"}},
                     port);
    // Outside a transaction the same failure is shown at once, making two messages in all.
    EXPECT_EQ(port.shown().size(), 2);
}

} // namespace

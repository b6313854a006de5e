/*
 * Tests WriteBackChildRows, which writes a card's edited list of child rows back under one parent
 * row. Stored rows of that parent missing from the list are deleted, rows with LockID -1 are
 * inserted, and listed stored rows are updated by ID. The fixture builds a fresh company database
 * with two addresses and their contacts. It then records every statement the connection runs, so
 * tests can check the exact order of writes. The failure cases check that one error is shown,
 * nothing is written, and an enclosing transaction rolls back together with the rows.
 */
#include "core/ChildRows.h"
#include "core/db/Connection.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"

#include <gtest/gtest.h>

using namespace orv;
using test::ScriptedPort;

namespace {

// These are the written columns. The insert lists them in this order and appends the parent key
// CisloAdr, while the update sets only these.
const QStringList kContactColumns = {
    QStringLiteral("TitulPred"), QStringLiteral("TitulZa"),  QStringLiteral("Prijmeni"),
    QStringLiteral("Jmeno"),     QStringLiteral("Ulice"),    QStringLiteral("PSC"),
    QStringLiteral("Misto"),     QStringLiteral("Telefon"),  QStringLiteral("Mobil"),
    QStringLiteral("Email"),     QStringLiteral("Poznamka"), QStringLiteral("Funkce"),
    QStringLiteral("Zobrazit")};

// The table name, its parent key column and the written columns; the fourth member is left empty.
ChildTable contacts() {
    return {QStringLiteral("Kontakty"), QStringLiteral("CisloAdr"), kContactColumns, {}};
}

// Every written column is set, so binding never lacks a value. A lockId of -1 marks a row the
// write must insert.
ChildRow contact(qint64 lockId, const QString& surname, const QString& name) {
    ChildRow row;
    row.LockID = lockId;
    for (const QString& column : kContactColumns)
        row.values.set(column, QString());
    row.values.set(QStringLiteral("Prijmeni"), surname);
    row.values.set(QStringLiteral("Jmeno"), name);
    row.values.set(QStringLiteral("Zobrazit"), true);
    // Fields of the working set that are not written.
    row.values.set(QStringLiteral("ID"), lockId);
    return row;
}

class ChildRowsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        c.open(data.createCompany());
        address = addAddress(QStringLiteral("Alfa s.r.o."));
        other = addAddress(QStringLiteral("Beta a.s."));
        novak = addContact(address, QStringLiteral("Novák"), QStringLiteral("Jan"));
        svoboda = addContact(address, QStringLiteral("Svoboda"), QStringLiteral("Petr"));
        dvorak = addContact(address, QStringLiteral("Dvořák"), QStringLiteral("Karel"));
        foreign = addContact(other, QStringLiteral("Černá"), QStringLiteral("Eva"));
        // The observer is installed after the setup inserts, so `statements` holds only what the
        // test itself causes.
        c.setStatementObserver([this](const QString& sql) { statements << sql; });
    }

    qint64 addAddress(const QString& name) {
        c.execute(QStringLiteral("INSERT INTO Adresar (Nazev) VALUES (:Nazev)"),
                  {{QStringLiteral("Nazev"), name}});
        return c.lastInsertId();
    }
    qint64 addContact(qint64 parent, const QString& surname, const QString& name) {
        c.execute(
            QStringLiteral("INSERT INTO Kontakty (CisloAdr, Prijmeni, Jmeno) VALUES (:CisloAdr, :P, :J)"),
            {{QStringLiteral("CisloAdr"), parent},
             {QStringLiteral("P"), surname},
             {QStringLiteral("J"), name}});
        return c.lastInsertId();
    }
    // "Surname Name" of the parent's contacts, by ID.
    QStringList stored(qint64 parent) {
        // Ordering by ID puts inserted rows after the existing ones.
        const db::ResultSet rs =
            c.select(QStringLiteral("SELECT Prijmeni, Jmeno FROM Kontakty WHERE CisloAdr = ") +
                     QString::number(parent) + QStringLiteral(" ORDER BY ID"));
        QStringList out;
        for (int r = 0; r < rs.rowCount; ++r)
            out << rs.at(r, 0).toString() + QLatin1Char(' ') + rs.at(r, 1).toString();
        return out;
    }

    ScriptedPort port;
    test::TempData data;
    db::Connection c;
    QStringList statements;
    qint64 address = 0, other = 0, novak = 0, svoboda = 0, dvorak = 0, foreign = 0;
};

TEST_F(ChildRowsFixture, RemovedAddedAndKeptRows) {
    // The card removed Svoboda, renamed Novák, added two contacts; rows come
    // in display order, not in LockID order.
    const std::vector<ChildRow> copy = {
        contact(dvorak, QStringLiteral("Dvořák"), QStringLiteral("Karel")),
        contact(-1, QStringLiteral("Malá"), QStringLiteral("Jana")),
        contact(novak, QStringLiteral("Novák"), QStringLiteral("Jiří")),
        contact(-1, QStringLiteral("Zelený"), QStringLiteral("Ota")),
    };
    // A successful write shows no message.
    ASSERT_EQ(WriteBackChildRows(c, contacts(), address, copy, port), Outcome::Saved);
    EXPECT_TRUE(port.shown().isEmpty());

    // The expected insert lists the contact columns with CisloAdr appended, and the update below
    // leaves CisloAdr out. The update's ID is a literal appended to "WHERE ID = ".
    const QString insert =
        QStringLiteral("INSERT INTO Kontakty (TitulPred, TitulZa, Prijmeni, Jmeno, Ulice, PSC, Misto, "
                       "Telefon, Mobil, Email, "
                       "Poznamka, Funkce, Zobrazit, CisloAdr) VALUES (:TitulPred, :TitulZa, :Prijmeni, "
                       ":Jmeno, :Ulice, :PSC, "
                       ":Misto, :Telefon, :Mobil, :Email, :Poznamka, :Funkce, :Zobrazit, :CisloAdr)");
    const QString update = QStringLiteral(
        "UPDATE Kontakty SET TitulPred = :TitulPred, TitulZa = :TitulZa, Prijmeni = :Prijmeni, Jmeno = "
        ":Jmeno, "
        "Ulice = :Ulice, PSC = :PSC, Misto = :Misto, Telefon = :Telefon, Mobil = :Mobil, Email = :Email, "
        "Poznamka = :Poznamka, Funkce = :Funkce, Zobrazit = :Zobrazit WHERE ID = ");
    QStringList writes;
    // Selects and other statements are filtered out, so only data changes are compared.
    for (const QString& s : statements)
        if (s.startsWith(QLatin1String("DELETE")) || s.startsWith(QLatin1String("INSERT")) ||
            s.startsWith(QLatin1String("UPDATE")))
            writes << s;
    // Order of writes: the delete first, then the inserts in list order, then the updates by
    // ascending ID. Novák is updated before Dvořák even though Dvořák comes first in the list.
    EXPECT_EQ(
        writes,
        QStringList({QStringLiteral("DELETE FROM Kontakty WHERE ID = ") + QString::number(svoboda), insert,
                     insert, update + QString::number(novak), update + QString::number(dvorak)}));

    // Svoboda is gone, Novák was renamed in place, and the new rows follow with higher IDs.
    EXPECT_EQ(stored(address), QStringList({QStringLiteral("Novák Jiří"), QStringLiteral("Dvořák Karel"),
                                            QStringLiteral("Malá Jana"), QStringLiteral("Zelený Ota")}));
    // Contacts of another parent are never deleted, even though they are missing from the list.
    EXPECT_EQ(stored(other), QStringList{QStringLiteral("Černá Eva")});
}

TEST_F(ChildRowsFixture, CopyUnderANewParentLeavesTheSourceAlone) {
    const qint64 copyOf = addAddress(QStringLiteral("Alfa s.r.o. (kopie)"));
    const std::vector<ChildRow> copy = {contact(-1, QStringLiteral("Novák"), QStringLiteral("Jan")),
                                        contact(-1, QStringLiteral("Svoboda"), QStringLiteral("Petr"))};
    // Both rows are new, so they are inserted under the copy and the source address keeps its
    // three contacts.
    ASSERT_EQ(WriteBackChildRows(c, contacts(), copyOf, copy, port), Outcome::Saved);
    EXPECT_EQ(stored(copyOf), QStringList({QStringLiteral("Novák Jan"), QStringLiteral("Svoboda Petr")}));
    EXPECT_EQ(stored(address), QStringList({QStringLiteral("Novák Jan"), QStringLiteral("Svoboda Petr"),
                                            QStringLiteral("Dvořák Karel")}));

    // Removing every row leaves none.
    ASSERT_EQ(WriteBackChildRows(c, contacts(), copyOf, {}, port), Outcome::Saved);
    // An empty list deletes every child of that parent.
    EXPECT_TRUE(stored(copyOf).isEmpty());
}

TEST_F(ChildRowsFixture, FailureWritesNothing) {
    struct Case {
        const char* what;
        ChildRow bad;
    };
    ChildRow incomplete = contact(-1, QStringLiteral("Malá"), QStringLiteral("Jana"));
    // Only the surname is left, so the statement for this row fails.
    incomplete.values = db::Params{{QStringLiteral("Prijmeni"), QStringLiteral("Malá")}};
    const Case cases[] = {
        {"row removed elsewhere", contact(novak + 1000, QStringLiteral("Nikdo"), QStringLiteral("Nikdo"))},
        {"row without its values", incomplete},
    };
    const QStringList before = stored(address);
    for (const Case& k : cases) {
        port.clear();
        // A valid update and a valid insert come before the bad row, so the unchanged data proves
        // those earlier writes were undone as well.
        const std::vector<ChildRow> copy = {contact(novak, QStringLiteral("Novák"), QStringLiteral("Jiří")),
                                            contact(-1, QStringLiteral("Zelený"), QStringLiteral("Ota")),
                                            k.bad};
        EXPECT_EQ(WriteBackChildRows(c, contacts(), address, copy, port), Outcome::Refused) << k.what;
        // Both cases produce the same single error naming the table.
        EXPECT_EQ(port.shown(),
                  QStringList{QStringLiteral("error: Při ukládání záznamu do \"Kontakty\" došlo "
                                             "k chybě: metoda \"Execute\" selhala.")})
            << k.what;
        EXPECT_EQ(stored(address), before) << k.what;
    }

    // Inside the caller's save: the caller rolls back, the parent's change
    // goes with the rows.
    {
        // `tx` is never committed, so after the block the test expects the parent's rename to be
        // gone as well. A refused write inside the caller's transaction leaves the rollback to the
        // caller.
        db::Transaction tx(c);
        c.execute(QStringLiteral("UPDATE Adresar SET Nazev = 'Změněno' WHERE ID = ") +
                  QString::number(address));
        const std::vector<ChildRow> copy = {
            contact(novak + 1000, QStringLiteral("Nikdo"), QStringLiteral("Nikdo"))};
        EXPECT_EQ(WriteBackChildRows(c, contacts(), address, copy, port), Outcome::Refused);
    }
    EXPECT_EQ(stored(address), before);
    EXPECT_EQ(c.select(QStringLiteral("SELECT Nazev FROM Adresar WHERE ID = ") + QString::number(address))
                  .at(0, 0)
                  .toString(),
              QStringLiteral("Alfa s.r.o."));
}

TEST_F(ChildRowsFixture, ParentKeyAmongTheColumns) {
    // Offer items name the offer in the middle of their columns and leave it
    // out of the update.
    const ChildTable items{QStringLiteral("NabPolozky"),
                           QStringLiteral("CisloNab"),
                           {QStringLiteral("Popis"), QStringLiteral("CisloNab"), QStringLiteral("Poradi")},
                           {}};
    // The insert keeps the parent key where it stands among the columns.
    EXPECT_EQ(items.insertSql(),
              QStringLiteral(
                  "INSERT INTO NabPolozky (Popis, CisloNab, Poradi) VALUES (:Popis, :CisloNab, :Poradi)"));
    // The update drops the parent key and appends the ID as a literal.
    EXPECT_EQ(items.updateSql(5),
              QStringLiteral("UPDATE NabPolozky SET Popis = :Popis, Poradi = :Poradi WHERE ID = 5"));

    ChildRow row;
    row.values = db::Params{{QStringLiteral("Popis"), QStringLiteral("Šroub")},
                            {QStringLiteral("Poradi"), 1},
                            {QStringLiteral("CisloNab"), 999}}; // the parent key wins
    // The parent key 42 replaces the 999 given in the row's values.
    ASSERT_EQ(WriteBackChildRows(c, items, 42, {row}, port), Outcome::Saved);
    const db::ResultSet rs = c.select(QStringLiteral("SELECT ID, Popis, CisloNab FROM NabPolozky"));
    ASSERT_EQ(rs.rowCount, 1);
    EXPECT_EQ(rs.at(0, 2).toInt(), 42);

    // With the stored ID as LockID, the second write updates that row in place; the count and ID
    // checks below show no new row appeared.
    row.LockID = rs.at(0, 0).toInt();
    row.values.set(QStringLiteral("Popis"), QStringLiteral("Matice"));
    ASSERT_EQ(WriteBackChildRows(c, items, 42, {row}, port), Outcome::Saved);
    const db::ResultSet after = c.select(QStringLiteral("SELECT ID, Popis, CisloNab FROM NabPolozky"));
    ASSERT_EQ(after.rowCount, 1);
    EXPECT_EQ(after.at(0, 0).toInt(), row.LockID);
    EXPECT_EQ(after.at(0, 1).toString(), QStringLiteral("Matice"));
    EXPECT_EQ(after.at(0, 2).toInt(), 42);
}

} // namespace

#pragma once

#include "core/Locks.h"
#include "core/Session.h"
#include "core/TableStamps.h"
#include "core/db/Connection.h"
#include "core/schema/CompanyDatabase.h"
#include "pricelist/Groups.h"
#include "pricelist/Sheets.h"
#include "tests/support/OpenedCompany.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include "tests/support/OtherStation.h"

#include <gtest/gtest.h>

namespace orv::test {

// Test support speaks the price list's language.
using namespace orv::pricelist;

// A company DEMO opened as the program opens it: "List 1" with its basic
// group, change stamps installed.
class PriceListFixture : public ::testing::Test, protected OpenedCompany {
protected:
    PriceListFixture() : OpenedCompany(CompanyOptions().withInstall(InstallPriceList)) {
        sheet1 = scalar("SELECT ID FROM Sklady");
        basic1 = scalar("SELECT ID FROM Skupiny");
    }

    qint64 scalar(const char* sql) {
        const db::ResultSet rs = session.agenda.select(QString::fromUtf8(sql));
        return rs.rowCount ? rs.at(0, 0).toInt() : -1;
    }
    qint64 scalar(const QString& sql) { return scalar(sql.toUtf8().constData()); }

    qint64 addSheet(const QString& name) {
        const qint64 poradi = scalar("SELECT COALESCE(MAX(Poradi), 0) + 1 FROM Sklady");
        session.agenda.execute(QStringLiteral("INSERT INTO Sklady (Nazev, Poradi) VALUES (:Nazev, :Poradi)"),
                               {{QStringLiteral("Nazev"), name}, {QStringLiteral("Poradi"), poradi}});
        const qint64 id = session.agenda.lastInsertId();
        EXPECT_EQ(CreateBasicGroup(session, id), Outcome::Done);
        return id;
    }
    qint64 addGroup(qint64 sheet, const QString& name, const QString& code = {}) {
        session.agenda.execute(
            QStringLiteral(
                "INSERT INTO Skupiny (Sklad, Nazev, Kod, Zakladni) VALUES (:Sklad, :Nazev, :Kod, :Z)"),
            {{QStringLiteral("Sklad"), sheet},
             {QStringLiteral("Nazev"), name},
             {QStringLiteral("Kod"), code},
             {QStringLiteral("Z"), false}});
        return session.agenda.lastInsertId();
    }
    qint64 addItem(qint64 group, const QString& popis, bool chyba = false) {
        const qint64 sheet =
            scalar(QStringLiteral("SELECT Sklad FROM Skupiny WHERE ID = ") + QString::number(group));
        session.agenda.execute(
            QStringLiteral("INSERT INTO Zasoby (Sklad, Skupina, Popis, Chyba) VALUES (:Sklad, "
                           ":Skupina, :Popis, :Chyba)"),
            {{QStringLiteral("Sklad"), sheet},
             {QStringLiteral("Skupina"), group},
             {QStringLiteral("Popis"), popis},
             {QStringLiteral("Chyba"), chyba}});
        return session.agenda.lastInsertId();
    }
    qint64 count(const QString& table, const QString& where = {}) {
        return scalar(QStringLiteral("SELECT count(*) FROM ") + table +
                      (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
    }
    QString lockPath(const char* table, qint64 id) {
        return RecordLockPath(session, QString::fromUtf8(table), id, false);
    }

    // The structure's invariants; empty when they hold.
    QStringList invariantViolations() {
        QStringList out;
        if (count(QStringLiteral("Sklady")) < 1)
            out << QStringLiteral("no sheet");
        const qint64 strayItems =
            scalar("SELECT count(*) FROM Zasoby z LEFT JOIN Skupiny s ON s.ID = z.Skupina "
                   "WHERE s.ID IS NULL OR s.Sklad <> z.Sklad");
        if (strayItems != 0)
            out << QStringLiteral("%1 items whose Sklad differs from their group's").arg(strayItems);
        const qint64 badSheets =
            scalar("SELECT count(*) FROM Sklady k WHERE (SELECT count(*) FROM Skupiny s WHERE "
                   "s.Sklad = k.ID AND s.Zakladni <> 0) <> 1");
        if (badSheets != 0)
            out << QStringLiteral("%1 sheets without exactly one basic group").arg(badSheets);
        const qint64 strayGroups =
            scalar("SELECT count(*) FROM Skupiny s LEFT JOIN Sklady k ON k.ID = s.Sklad WHERE k.ID IS NULL");
        if (strayGroups != 0)
            out << QStringLiteral("%1 groups without a sheet").arg(strayGroups);
        return out;
    }
    // Poradi of the sheets in order; 1..N when renumbered.
    std::vector<qint64> sheetOrder() {
        std::vector<qint64> out;
        const db::ResultSet rs =
            session.agenda.select(QStringLiteral("SELECT Poradi FROM Sklady ORDER BY Poradi"));
        for (int r = 0; r < rs.rowCount; ++r)
            out.push_back(rs.at(r, 0).toInt());
        return out;
    }

    qint64 sheet1 = 0;
    qint64 basic1 = 0;
};

} // namespace orv::test

#pragma once

#include "addressbook/AddressBook.h"
#include "core/Locks.h"
#include "core/Session.h"
#include "core/TableStamps.h"
#include "core/db/Connection.h"
#include "core/schema/CompanyDatabase.h"
#include "tests/support/OtherStation.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/OpenedCompany.h"
#include "tests/support/TempData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace orv::test {

using namespace orv::addressbook;

// The windows of the address book answered by the test.  Each view runs the
// test's function for what the user does while it is open; without one it
// is closed with Storno.
struct FakeAddressViews : AddressListWindow,
                          AddressCardView,
                          ContactDialogView,
                          LinkDialogView,
                          PostalCodeListView,
                          PostalCodeDetailView,
                          Desktop {
    std::function<Outcome(AddressBook&)> onList;
    std::deque<std::function<bool(AddressCard&)>> onCard;
    std::deque<std::function<bool(ContactDialog&)>> onContact;
    std::deque<std::function<bool(LinkDialog&)>> onLink;
    std::deque<std::function<Outcome(PostalCodeList&)>> onPostalList;
    std::deque<std::function<bool(PostalCodeDetail&)>> onPostalDetail;

    struct CardSeen {
        QString caption;
        bool okEnabled;
        bool viewOnly;
    };
    std::vector<CardSeen> cards;
    std::vector<PostalCodeDetail> details;
    QStringList urls;
    QStringList files;
    bool fileHasProgram = true;

    Outcome exec(AddressBook& book) override { return onList ? onList(book) : Outcome::Closed; }
    bool exec(AddressCard& card) override {
        cards.push_back({card.caption(), card.okEnabled, card.viewOnly});
        return next(onCard, card, false) && card.check();
    }
    bool exec(ContactDialog& d) override { return next(onContact, d, false) && (!d.check || d.check(d.row)); }
    bool exec(LinkDialog& d) override { return next(onLink, d, false) && d.accept(); }
    Outcome exec(PostalCodeList& list) override { return next(onPostalList, list, Outcome::Closed); }
    bool exec(PostalCodeDetail& d) override {
        details.push_back(d);
        return next(onPostalDetail, d, false) && d.okEnabled && d.check(d);
    }
    bool openUrl(const QString& url) override {
        urls << url;
        return true;
    }
    bool openFile(const QString& path) override {
        files << path;
        return fileHasProgram;
    }

    AddressBookViews views() {
        AddressBookViews v;
        v.list = this;
        v.card = this;
        v.contact = this;
        v.link = this;
        v.postalList = this;
        v.postalDetail = this;
        v.desktop = this;
        return v;
    }

private:
    template <class Queue, class Arg, class Result> static Result next(Queue& q, Arg& a, Result none) {
        if (q.empty())
            return none;
        auto f = std::move(q.front());
        q.pop_front();
        return f(a);
    }
};

// A company DEMO and the shared database opened as the program opens them,
// change stamps installed, the address book wired to the fake windows.
class AddressFixture : public ::testing::Test, protected OpenedCompany {
protected:
    AddressFixture() : OpenedCompany(CompanyOptions().withShared().withStampsInSession()) {
        book().setViews(fake.views());
    }

    AddressBook& book() { return AddressBookOf(session); }

    qint64 addAddress(const QString& nazev, const QString& misto = {}) {
        session.agenda.execute(QStringLiteral("INSERT INTO Adresar (Nazev, Misto) VALUES (:Nazev, :Misto)"),
                               {{QStringLiteral("Nazev"), nazev}, {QStringLiteral("Misto"), misto}});
        return session.agenda.lastInsertId();
    }
    qint64 addContact(qint64 address, const QString& prijmeni, bool primary = false) {
        session.agenda.execute(
            QStringLiteral("INSERT INTO Kontakty (CisloAdr, Prijmeni, Zobrazit) VALUES (:A, :P, :Z)"),
            {{QStringLiteral("A"), address},
             {QStringLiteral("P"), prijmeni},
             {QStringLiteral("Z"), primary}});
        return session.agenda.lastInsertId();
    }
    qint64 addDocument(qint64 address, const QString& popis, const QString& soubor) {
        session.agenda.execute(
            QStringLiteral("INSERT INTO Dokumenty (CisloAdr, Popis, Soubor) VALUES (:A, :P, :S)"),
            {{QStringLiteral("A"), address}, {QStringLiteral("P"), popis}, {QStringLiteral("S"), soubor}});
        return session.agenda.lastInsertId();
    }
    qint64 addPostalCode(const QString& psc, const QString& misto) {
        session.global.execute(QStringLiteral("INSERT INTO Mista (PSC, Misto) VALUES (:P, :M)"),
                               {{QStringLiteral("P"), psc}, {QStringLiteral("M"), misto}});
        return session.global.lastInsertId();
    }

    qint64 scalar(const QString& sql) {
        const db::ResultSet rs = session.agenda.select(sql);
        return rs.rowCount ? rs.at(0, 0).toInt() : -1;
    }
    QString text(const QString& sql) {
        const db::ResultSet rs = session.agenda.select(sql);
        return rs.rowCount ? rs.at(0, 0).toString() : QStringLiteral("<none>");
    }
    QStringList column(const QString& sql) {
        QStringList out;
        const db::ResultSet rs = session.agenda.select(sql);
        for (int r = 0; r < rs.rowCount; ++r)
            out << rs.at(r, 0).toString();
        return out;
    }

    // Opens the list without showing it and leaves it open.
    void openList(AddressListMode mode = AddressListMode::Browse) {
        ASSERT_EQ(book().ShowAddressList(mode, false), Outcome::Closed);
        port.clear();
    }
    void goTo(qint64 id) { ASSERT_TRUE(book().addresses().locate(id)); }
    void setLevel(AccessLevel level) {
        session.currentUser.levels[static_cast<int>(Module::AddressBook)] = level;
    }
    QString lockPath(qint64 id) { return RecordLockPath(session, QStringLiteral("Adresar"), id, false); }
    QString folderOf(qint64 id) {
        return DocumentFolder(session, DocumentOwner::Address, static_cast<int>(id));
    }

    static void writeFile(const QString& path, const QByteArray& bytes = "data") {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    FakeAddressViews fake;
};

} // namespace orv::test

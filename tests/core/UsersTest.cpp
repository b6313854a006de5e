/*
 * Tests for user accounts kept in the shared database's Login table: logging in by password alone,
 * hashing the stored password with libsodium's argon2id, the checks and save of the user card, the
 * rule that one administrator must remain, and the rights and access levels that gate operations.
 * Two scripted doubles stand in for the windows. ScriptedPrompt answers password prompts from a
 * queue, and ScriptedCard replays edit steps and runs the card's check the way the real card does.
 * The fixture lowers the hashing cost, opens the shared database and the users list query, and
 * adds users through EditUser just as an administrator would. Messages shown to the user are
 * captured by ScriptedPort and compared as text.
 */
#include "core/Login.h"
#include "core/Passwords.h"
#include "core/UserCard.h"
#include "core/db/Query.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <deque>
#include <functional>

using namespace orv;
using test::ScriptedPort;

namespace {

// Answers the log-in prompt from a queue, counting every prompt.
class ScriptedPrompt : public PasswordPrompt {
public:
    // An empty queue gives nullopt, which LogIn treats as the user giving up.
    std::optional<QString> askPassword() override {
        ++asked;
        if (answers.empty())
            return std::nullopt;
        QString a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<QString> answers;
    int asked = 0;
};

// The user card, driven by a script: each step edits the copy and presses
// OK (true) or Storno (false); OK runs the given checks like the window.
class ScriptedCard : public UserCardView {
public:
    explicit ScriptedCard(MessagePort&) {}
    // Each round records a copy of the card as shown, then applies the next step. An empty script
    // or a step returning false means Storno. When the check refuses, the refused field is
    // recorded and the card is shown again with the edited values, just as the window keeps what
    // the user typed.
    bool showCard(UserCardData& data, const UserCardCheck& check) override {
        ++shown;
        for (;;) {
            seen.push_back(data);
            if (steps.empty())
                return false;
            auto step = steps.front();
            steps.pop_front();
            if (!step(data))
                return false;
            UserCardField field = UserCardField::None;
            // The check reports the refused field through its out parameter. It starts at None for
            // each round.
            if (check(data, field)) {
                if (afterCheck)
                    afterCheck();
                return true;
            }
            refusedAt.push_back(field);
        }
    }
    std::deque<std::function<bool(UserCardData&)>> steps;
    std::vector<UserCardData> seen;
    std::vector<UserCardField> refusedAt;
    std::function<void()> afterCheck; // runs between a passed check and the save
    int shown = 0;
};

class UsersFixture : public ::testing::Test {
protected:
    // The users query is opened over the shared database once it is open, so EditUser and
    // DeleteUser work on a live list.
    UsersFixture() : session(port), users(session.global) {
        // The minimum cost keeps hashing fast. Hashes then carry the parameters "m=8,t=1,p=1",
        // which AHashWithAForeignWorkFactorIsNeverChecked relies on.
        SetPasswordHashCost(HashCost::Minimum);
        session.global.open(data.createShared());
        // statusUser starts as "?" so a test can tell that the label was set, even to an empty
        // name.
        session.setUserNameLabel = [this](const QString& name) { statusUser = name; };
        users.setSql(usersListSql());
        users.open();
    }

    // Adds a user through the card as an administrator would.
    void addUser(qint64 uzivId, const QString& name, const QString& password,
                 const std::function<void(UserCardData&)>& more = {}) {
        ScriptedCard card(port);
        // The step fills the number, the name and both password fields so the card's checks pass,
        // then lets `more` change anything else before pressing OK.
        card.steps.push_back([=](UserCardData& d) {
            d.uzivId = uzivId;
            d.jmeno = name;
            d.password = d.passwordConfirm = password;
            if (more)
                more(d);
            return true;
        });
        // An ASSERT in this void helper ends only the helper. The shown messages are printed to
        // explain a refusal.
        ASSERT_EQ(EditUser(session, users, true, card), Outcome::Saved)
            << port.shown().join('\n').toStdString();
    }

    Outcome logInWith(std::initializer_list<QString> typed) {
        ScriptedPrompt prompt;
        prompt.answers = typed;
        return LogIn(session, prompt);
    }

    ScriptedPort port;
    test::TempData data;
    Session session;
    db::Query users;
    QString statusUser = QStringLiteral("?");
};

// With an empty Login table, LogIn never prompts. The session gets user 0 as administrator, every
// gate open and every right granted, and the status label is set to an empty name.
TEST_F(UsersFixture, WithoutUsersNobodyLogsInAndEverythingIsAllowed) {
    ScriptedPrompt prompt;
    EXPECT_EQ(LogIn(session, prompt), Outcome::Done);
    EXPECT_EQ(prompt.asked, 0);
    EXPECT_EQ(statusUser, QString());
    const TUser& u = session.currentUser;
    EXPECT_EQ(u.uzivId, 0);
    EXPECT_TRUE(u.administrator);
    for (int m = 0; m < kModuleCount; ++m)
        for (Operation op : {Operation::OpenList, Operation::OpenRecord, Operation::Create, Operation::Delete,
                             Operation::Bulk})
            EXPECT_EQ(u.gate(static_cast<Module>(m), op), Gate::Allowed);
    for (int r = 0; r < kRightCount; ++r)
        EXPECT_TRUE(u.has(static_cast<Right>(r)));
}

TEST_F(UsersFixture, LogInByPasswordAloneWithExactCase) {
    // The second user's konfigurace is typed in lower case. The log-in below expects it back in
    // upper case.
    addUser(1, QStringLiteral("Jana Nováková"), QStringLiteral("Tajné-heslo"));
    addUser(2, QStringLiteral("Petr Svoboda"), QStringLiteral("jiné"),
            [](UserCardData& d) { d.konfigurace = "obchod"; });
    port.clear();

    // A wrong letter case is wrong; the user may try again without limit.
    EXPECT_EQ(
        logInWith({QStringLiteral("tajné-heslo"), QStringLiteral("TAJNÉ-HESLO"), QStringLiteral("jiné")}),
        Outcome::Done);
    EXPECT_EQ(port.shown(),
              QStringList(2, QStringLiteral("warning: Zadané heslo je chybné (pozor: program rozlišuje "
                                            "velikost písmen).")));
    // Only the password identifies the user: the third answer matches the second user, whose
    // profile is stored upper-cased.
    EXPECT_EQ(session.currentUser.jmeno, QStringLiteral("Petr Svoboda"));
    EXPECT_EQ(session.currentUser.konfigurace, QStringLiteral("OBCHOD"));
    EXPECT_EQ(statusUser, QStringLiteral("Petr Svoboda"));

    // Giving up ends the log-in.
    EXPECT_EQ(logInWith({QStringLiteral("nevím")}), Outcome::Cancelled);
}

TEST_F(UsersFixture, StoredPasswordsAreHashesNotTheText) {
    addUser(1, QStringLiteral("Jana"), QStringLiteral("Heslo123"));
    const QByteArray stored =
        session.global.select(QStringLiteral("SELECT Pwd FROM Login")).at(0, 0).toBytes();
    // The Pwd column holds libsodium's encoded argon2id string, never the password text.
    EXPECT_TRUE(stored.startsWith("$argon2id$"));
    EXPECT_FALSE(stored.contains("Heslo123"));
    // Two hashes of one password differ (salted), both verify.
    EXPECT_NE(HashPassword(QStringLiteral("Heslo123")), stored);
    EXPECT_TRUE(VerifyPassword(QStringLiteral("Heslo123"), stored));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("heslo123"), stored));
}

TEST_F(UsersFixture, AHashWithAForeignWorkFactorIsNeverChecked) {
    addUser(1, QStringLiteral("Jana"), QStringLiteral("Heslo123"));
    addUser(2, QStringLiteral("Petr"), QStringLiteral("jiné"));
    // The first user's hash, made at the program's minimum cost, is the base for the altered
    // variants below.
    const QByteArray own = session.global.select(QStringLiteral("SELECT Pwd FROM Login WHERE UzivID = 1")).at(0, 0).toBytes();
    // The right password, hashed with one pass more than the program uses.
    char morePasses[crypto_pwhash_STRBYTES];
    // The 8 is the byte length of the password. Using OPSLIMIT_MIN + 1 gives a valid hash of the
    // right password with different parameters.
    ASSERT_EQ(crypto_pwhash_str(morePasses, "Heslo123", 8, crypto_pwhash_OPSLIMIT_MIN + 1, crypto_pwhash_MEMLIMIT_MIN),
              0);
    QByteArray gigabytes = own;
    gigabytes.replace("m=8,t=1,p=1", "m=4194304,t=4000,p=1"); // minutes and 4 GiB if it were checked
    ASSERT_NE(gigabytes, own);
    // Each variant holds the right password or a copy of a real hash with altered parameters or
    // trailing bytes. VerifyPassword must reject every one, since its parameters or length differ
    // from the program's own.
    const struct {
        const char* name;
        QByteArray stored;
    } cases[] = {
        {"one pass more", QByteArray(morePasses)},
        {"gigabytes", gigabytes},
        {"four lanes", QByteArray(own).replace(",p=1$", ",p=4$")},
        {"overlong", own + QByteArray(200, 'A')},
    };
    // Planted into the first user's row, each variant makes the right password fail with exactly
    // one warning, and the second answer then logs in as the second user.
    for (const auto& c : cases) {
        EXPECT_FALSE(VerifyPassword(QStringLiteral("Heslo123"), c.stored)) << c.name;
        // Planted in the shared database: that user's password is wrong, the others still log in.
        session.global.execute(QStringLiteral("UPDATE Login SET Pwd = :P WHERE UzivID = 1"),
                               {{QStringLiteral("P"), QString::fromLatin1(c.stored)}});
        port.clear();
        EXPECT_EQ(logInWith({QStringLiteral("Heslo123"), QStringLiteral("jiné")}), Outcome::Done) << c.name;
        EXPECT_EQ(port.shown(), QStringList{QStringLiteral("warning: Zadané heslo je chybné (pozor: program "
                                                           "rozlišuje velikost písmen).")})
            << c.name;
        EXPECT_EQ(session.currentUser.jmeno, QStringLiteral("Petr")) << c.name;
    }
    // The untouched hash still verifies, so the rejections above came from the changes alone.
    EXPECT_TRUE(VerifyPassword(QStringLiteral("Heslo123"), own));
}

TEST_F(UsersFixture, PasswordsAreUniqueAndAnUnchangedCardSaves) {
    // The first user's password is "abc". The new user's first step offers the same one, which
    // must be refused.
    addUser(1, QStringLiteral("Jana"), QStringLiteral("abc"));
    port.clear();

    // A second user with the same password is sent back to the card, values kept.
    ScriptedCard card(port);
    card.steps.push_back([](UserCardData& d) {
        d.jmeno = QStringLiteral("Petr");
        d.password = d.passwordConfirm = QStringLiteral("abc");
        return true;
    });
    card.steps.push_back([](UserCardData& d) {
        d.password = d.passwordConfirm = QStringLiteral("xyz");
        return true;
    });
    // The duplicate sends the card back with the name kept, and the second step's new password
    // lets it save.
    ASSERT_EQ(EditUser(session, users, true, card), Outcome::Saved);
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral(
                  "warning: Zadané heslo již existuje. Heslo musí být jedinečné, zadejte jiné.")});
    ASSERT_EQ(card.seen.size(), 2u);
    EXPECT_EQ(card.seen[1].jmeno, QStringLiteral("Petr"));
    EXPECT_EQ(card.seen[0].uzivId, 2); // proposed: highest number + 1

    // Jana's card opens with empty password fields and saves unchanged.
    port.clear();
    // locate moves the list to the existing user, whose card EditUser opens when its third
    // argument is false.
    ASSERT_TRUE(users.locate(QStringLiteral("Jmeno"), QStringLiteral("Jana")));
    ScriptedCard again(port);
    again.steps.push_back([](UserCardData& d) {
        EXPECT_TRUE(d.password.isEmpty());
        d.telefon = QStringLiteral("777 123 456");
        return true;
    });
    // Saving an existing user shows the notice that changes take effect at the next log-in.
    ASSERT_EQ(EditUser(session, users, false, again), Outcome::Saved);
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral("information: Změny se projeví až po ukončení programu a "
                                         "opětovném přihlášení daného uživatele.")});
    // The card was saved with empty password fields, and the old password still logs in, so an
    // empty password keeps the stored hash.
    EXPECT_EQ(logInWith({QStringLiteral("abc")}), Outcome::Done);
    EXPECT_EQ(session.currentUser.telefon, QStringLiteral("777 123 456"));
}

TEST_F(UsersFixture, CardChecksInOrder) {
    // The steps fail the checks one at a time in the card's order: an empty name, then mismatched
    // passwords that differ only in case, then a number already taken, then Storno.
    addUser(1, QStringLiteral("Jana"), QStringLiteral("a"));
    port.clear();
    ScriptedCard card(port);
    card.steps.push_back([](UserCardData& d) { return (d.jmeno.clear(), true); });
    card.steps.push_back([](UserCardData& d) {
        d.jmeno = QStringLiteral("Karel");
        d.password = QStringLiteral("Heslo");
        d.passwordConfirm = QStringLiteral("heslo");
        return true;
    });
    card.steps.push_back([](UserCardData& d) {
        d.passwordConfirm = d.password;
        d.uzivId = 1; // taken by Jana
        return true;
    });
    card.steps.push_back([](UserCardData&) { return false; }); // Storno
    EXPECT_EQ(EditUser(session, users, true, card), Outcome::Cancelled);
    EXPECT_EQ(card.refusedAt,
              std::vector<UserCardField>({UserCardField::Name, UserCardField::Confirm, UserCardField::Id}));
    EXPECT_EQ(port.shown(),
              QStringList(
                  {QStringLiteral("information: Zadejte jméno uživatele."),
                   QStringLiteral(
                       "warning: Zadaná hesla se neshodují (upozornění: program rozlišuje velikost písmen)."),
                   QStringLiteral("warning: Zadané ID uživatele již existuje. Toto číslo musí být jedinečné, "
                                  "zadejte jiné.")}));
    // Only the first user's row exists, since every refused round and the final Storno wrote
    // nothing.
    EXPECT_EQ(session.global.select(QStringLiteral("SELECT count(*) FROM Login")).at(0, 0).toInt(), 1);
}

TEST_F(UsersFixture, TheLastAdministratorStaysAndNobodyDeletesHimself) {
    // Only the first user is an administrator. The second is added without the right, and the
    // session then logs in as the first.
    addUser(1, QStringLiteral("Jana"), QStringLiteral("a"));
    addUser(2, QStringLiteral("Petr"), QStringLiteral("b"), [](UserCardData& d) { d.administrator = false; });
    ASSERT_EQ(logInWith({QStringLiteral("a")}), Outcome::Done);
    port.clear();

    ASSERT_TRUE(users.locate(QStringLiteral("Jmeno"), QStringLiteral("Jana")));
    ScriptedCard card(port);
    card.steps.push_back([](UserCardData& d) { return (d.administrator = false, true); });
    // Demoting the only administrator is refused, and with no further steps the card ends in
    // Storno.
    EXPECT_EQ(EditUser(session, users, false, card), Outcome::Cancelled);
    EXPECT_EQ(port.shown().first(),
              QStringLiteral("warning: Alespoň jeden uživatel musí mít práva administrátora."));

    port.clear();
    ASSERT_TRUE(users.locate(QStringLiteral("Jmeno"), QStringLiteral("Jana")));
    // The logged-in user is refused before any question is asked.
    EXPECT_EQ(DeleteUser(session, users), Outcome::Refused);
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral("warning: Aktuálně přihlášeného uživatele nelze mazat.")});

    // Another user goes after the question; the list stays on a neighbour.
    port.clear();
    ASSERT_TRUE(users.locate(QStringLiteral("Jmeno"), QStringLiteral("Petr")));
    port.answer(true);
    // With the question answered yes, the second user is deleted and the list stays on the
    // remaining row.
    EXPECT_EQ(DeleteUser(session, users), Outcome::Done);
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral("question: Opravdu chcete vyjmout označeného uživatele ?")});
    EXPECT_EQ(users.rowCount(), 1);
    EXPECT_EQ(users.field(QStringLiteral("Jmeno")).toString(), QStringLiteral("Jana"));
}

// The lock-out the right must never reach: no administrator left, so nobody
// can open the users window again.
TEST_F(UsersFixture, TheLastAdministratorCannotBeDeletedOrDemoted) {
    addUser(1, QStringLiteral("Jana"), QStringLiteral("a"));
    addUser(2, QStringLiteral("Petr"), QStringLiteral("b"));
    // Both users are administrators. The session logs in as the second, and its rights stay as
    // they were at log-in.
    ASSERT_EQ(logInWith({QStringLiteral("b")}), Outcome::Done); // Petr, administrator for this session

    // Petr gives up his own right while Jana still has it...
    ASSERT_TRUE(users.locate(QStringLiteral("Jmeno"), QStringLiteral("Petr")));
    ScriptedCard own(port);
    own.steps.push_back([](UserCardData& d) { return (d.administrator = false, true); });
    // The self-demotion saves, because the first user still holds the right.
    ASSERT_EQ(EditUser(session, users, false, own), Outcome::Saved);

    // ...and then can neither delete Jana nor take hers away.
    port.clear();
    ASSERT_TRUE(users.locate(QStringLiteral("Jmeno"), QStringLiteral("Jana")));
    port.answer(true);
    // The question comes first and the refusal after it, so the count of administrators is checked
    // when the deletion runs.
    EXPECT_EQ(DeleteUser(session, users), Outcome::Refused);
    EXPECT_EQ(port.shown(),
              QStringList(
                  {QStringLiteral("question: Opravdu chcete vyjmout označeného uživatele ?"),
                   QStringLiteral("warning: Posledního administrátora nelze vyjmout. Alespoň jeden uživatel "
                                  "musí mít práva administrátora.")}));
    port.clear();
    ScriptedCard card(port);
    card.steps.push_back([](UserCardData& d) { return (d.administrator = false, true); });
    EXPECT_EQ(EditUser(session, users, false, card), Outcome::Cancelled);
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral("warning: Alespoň jeden uživatel musí mít práva administrátora.")});
    EXPECT_EQ(card.refusedAt, std::vector<UserCardField>{UserCardField::Administrator});
    EXPECT_EQ(
        session.global.select(QStringLiteral("SELECT COUNT(*) FROM Login WHERE Administrator_AR = True"))
            .at(0, 0)
            .toInt(),
        1);

    // The same rule by user number, as the command-line tool calls it.
    port.clear();
    port.answer(true);
    EXPECT_EQ(DeleteUserById(session, 1), Outcome::Refused);
    // Refused because the first user is now the only administrator, by the same message as on the
    // card.
    EXPECT_EQ(SetAdministrator(session, 1, false), Outcome::Refused);
    // An unknown number is reported as an error, not a warning, as the texts(Error) check below
    // shows.
    EXPECT_EQ(SetAdministrator(session, 9, true), Outcome::Refused);
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Warning),
              QStringList(
                  {QStringLiteral("Posledního administrátora nelze vyjmout. Alespoň jeden uživatel musí mít "
                                  "práva administrátora."),
                   QStringLiteral("Alespoň jeden uživatel musí mít práva administrátora.")}));
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Error),
              QStringList{QStringLiteral("Uživatel s ID 9 neexistuje.")});
    // Granting it back to Petr frees Jana's.
    EXPECT_EQ(SetAdministrator(session, 2, true), Outcome::Done);
    EXPECT_EQ(SetAdministrator(session, 1, false), Outcome::Done);
    port.answer(true);
    EXPECT_EQ(DeleteUserById(session, 1), Outcome::Done);
    EXPECT_EQ(session.global.select(QStringLiteral("SELECT UzivID FROM Login")).at(0, 0).toInt(), 2);
}

// Two workstations each take the right from "the other" administrator: the
// second save sees the first one's and is refused, the card shown again.
TEST_F(UsersFixture, TheLastAdministratorIsDecidedWhenTheSaveWrites) {
    addUser(1, QStringLiteral("Jana"), QStringLiteral("a"));
    addUser(2, QStringLiteral("Petr"), QStringLiteral("b"));
    ASSERT_EQ(logInWith({QStringLiteral("b")}), Outcome::Done);
    port.clear();

    ASSERT_TRUE(users.locate(QStringLiteral("Jmeno"), QStringLiteral("Jana")));
    ScriptedCard card(port);
    card.steps.push_back([](UserCardData& d) { return (d.administrator = false, true); });
    card.steps.push_back([](UserCardData&) { return false; });
    // The hook runs once, between the card's passed check and its save, and clears itself first so
    // a later round does not run it again.
    card.afterCheck = [&] {
        card.afterCheck = nullptr;
        db::Connection other; // the other workstation, on Jana's behalf
        other.open(session.global.file());
        other.execute(QStringLiteral("UPDATE Login SET Administrator_AR = False WHERE UzivID = 2"));
    };
    // The save checks again as it writes. It sees no other administrator, refuses, and shows the
    // card again, which the Storno step closes.
    EXPECT_EQ(EditUser(session, users, false, card), Outcome::Cancelled);
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral("warning: Alespoň jeden uživatel musí mít práva administrátora.")});
    ASSERT_EQ(card.seen.size(), 2u);
    // The copy shown again still has the right cleared as the user set it, while the database row
    // below keeps it set.
    EXPECT_FALSE(card.seen[1].administrator); // shown again as the user left it
    EXPECT_TRUE(session.global.select(QStringLiteral("SELECT Administrator_AR FROM Login WHERE UzivID = 1"))
                    .at(0, 0)
                    .toBool());
}

TEST_F(UsersFixture, AUserNumberTakenMeanwhileIsRefusedWhenTheSaveWrites) {
    addUser(1, QStringLiteral("Jana"), QStringLiteral("a"));
    port.clear();
    ScriptedCard card(port);
    // The new card proposes 2, the highest number plus one, so the step leaves the number alone.
    card.steps.push_back([](UserCardData& d) {
        d.jmeno = QStringLiteral("Petr");
        d.password = d.passwordConfirm = QStringLiteral("b");
        return true; // number 2, offered as the next free one
    });
    card.steps.push_back([](UserCardData&) { return false; });
    // Another row takes number 2 after the card's check has passed, so the check on save must
    // catch it.
    card.afterCheck = [&] {
        card.afterCheck = nullptr;
        db::Connection other; // another workstation adds its user with number 2 first
        other.open(session.global.file());
        other.execute(QStringLiteral("INSERT INTO Login (UzivID, Jmeno) VALUES (2, 'Eva')"));
    };
    EXPECT_EQ(EditUser(session, users, true, card), Outcome::Cancelled);
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral("warning: Zadané ID uživatele již existuje. Toto číslo "
                                         "musí být jedinečné, zadejte jiné.")});
    // Only the other row with number 2 exists: the card's user was not inserted.
    EXPECT_EQ(
        session.global.select(QStringLiteral("SELECT count(*) FROM Login WHERE UzivID = 2")).at(0, 0).toInt(),
        1);
    ASSERT_EQ(card.seen.size(), 2u);
    EXPECT_EQ(card.seen[1].jmeno, QStringLiteral("Petr")); // shown again with what was typed
}

TEST_F(UsersFixture, OwnNumberJoinsThePrefilter) {
    addUser(1, QStringLiteral("Jana"), QStringLiteral("a"));
    // Without the AllOffers right, the saved prefilter gets the user's own number appended.
    addUser(7, QStringLiteral("Petr"), QStringLiteral("b"), [](UserCardData& d) {
        d.rights[static_cast<int>(Right::AllOffers)] = false;
        d.prefilter = QStringLiteral("3;5");
    });
    EXPECT_EQ(
        session.global.select(QStringLiteral("SELECT PrefiltrNabidkyVytvorID_AR FROM Login WHERE UzivID = 7"))
            .at(0, 0)
            .toString(),
        QStringLiteral("3;5;7"));
    // The number is added only when absent as a whole item: "17" does not contain 7, so "17;7"
    // results. An empty prefilter becomes the number alone.
    EXPECT_EQ(PrefilterWithUser(QStringLiteral("3;7"), 7), QStringLiteral("3;7"));
    EXPECT_EQ(PrefilterWithUser(QString(), 7), QStringLiteral("7"));
    EXPECT_EQ(PrefilterWithUser(QStringLiteral("17"), 7), QStringLiteral("17;7"));
}

TEST_F(UsersFixture, AccessLevelsGateTheOperations) {
    addUser(1, QStringLiteral("Jana"), QStringLiteral("a"));
    // This user has no administrator right, and three modules are lowered while Import is left at
    // its default level.
    addUser(2, QStringLiteral("Sklad"), QStringLiteral("b"), [](UserCardData& d) {
        d.administrator = false;
        d.levels[static_cast<int>(Module::PriceList)] = AccessLevel::ReadOnly;
        d.levels[static_cast<int>(Module::Offers)] = AccessLevel::NoDelete;
        d.levels[static_cast<int>(Module::AddressBook)] = AccessLevel::NoAccess;
        d.rights[static_cast<int>(Right::BulkRepricing)] = false;
    });
    ASSERT_EQ(logInWith({QStringLiteral("b")}), Outcome::Done);
    const TUser& u = session.currentUser;
    struct Case {
        Module module;
        Operation op;
        Gate expected;
    };
    // ReadOnly opens the list and opens a record read-only but denies creating, deleting and bulk
    // work. NoDelete denies only deletion. NoAccess denies even the list. Import at its default
    // allows bulk work.
    const Case cases[] = {
        {Module::PriceList, Operation::OpenList, Gate::Allowed},
        {Module::PriceList, Operation::OpenRecord, Gate::ReadOnly},
        {Module::PriceList, Operation::Create, Gate::Denied},
        {Module::PriceList, Operation::Delete, Gate::Denied},
        {Module::PriceList, Operation::Bulk, Gate::Denied},
        {Module::Offers, Operation::Create, Gate::Allowed},
        {Module::Offers, Operation::Delete, Gate::Denied},
        {Module::AddressBook, Operation::OpenList, Gate::Denied},
        {Module::AddressBook, Operation::OpenRecord, Gate::Denied},
        {Module::Import, Operation::Bulk, Gate::Allowed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(u.gate(c.module, c.op), c.expected)
            << static_cast<int>(c.module) << "/" << static_cast<int>(c.op);

    port.clear();
    bool readOnly = false;
    // A read-only record is allowed: CheckAccess returns true, sets the out flag, and shows the
    // read-only notice.
    EXPECT_TRUE(CheckAccess(u, Module::PriceList, Operation::OpenRecord, port, &readOnly));
    EXPECT_TRUE(readOnly);
    EXPECT_FALSE(CheckAccess(u, Module::PriceList, Operation::Delete, port));
    EXPECT_FALSE(CheckRight(u, Right::BulkRepricing, port));
    // A user without the administrator right may not open the users list, and this shows the same
    // refusal notice as the two calls before it.
    EXPECT_FALSE(MayShowUsers(session));
    EXPECT_EQ(
        port.shown(),
        QStringList(
            {QStringLiteral(
                 "information: Záznam je k dispozici pouze pro čtení, provedené změny nebude možné uložit."),
             QStringLiteral("information: Litujeme, ale pro tuto funkci nemáte potřebná přístupová práva."),
             QStringLiteral("information: Litujeme, ale pro tuto funkci nemáte potřebná přístupová práva."),
             QStringLiteral(
                 "information: Litujeme, ale pro tuto funkci nemáte potřebná přístupová práva.")}));
}

TEST_F(UsersFixture, PurchasePriceDisplayFollowsTheRight) {
    addUser(1, QStringLiteral("Jana"), QStringLiteral("a"));
    addUser(2, QStringLiteral("Brigádník"), QStringLiteral("b"),
            [](UserCardData& d) { d.rights[static_cast<int>(Right::PurchasePrices)] = false; });
    ASSERT_EQ(logInWith({QStringLiteral("a")}), Outcome::Done);
    port.clear();
    port.answer(false);
    // For a user with the right, the question decides: answered no, the prices stay visible, and
    // answered yes, they are hidden.
    SetPurchasePriceVisibility(session, true);
    EXPECT_TRUE(session.purchasePricesVisible);
    port.answer(true);
    SetPurchasePriceVisibility(session, true);
    EXPECT_FALSE(session.purchasePricesVisible);
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Question).first(),
              QStringLiteral("Opravdu chcete vypnout zobrazování nákupních cen a zisku ?"));

    ASSERT_EQ(logInWith({QStringLiteral("b")}), Outcome::Done);
    session.purchasePricesVisible = true;
    port.clear();
    // A user without the PurchasePrices right has the prices hidden with no question and no
    // message.
    SetPurchasePriceVisibility(session, true);
    EXPECT_FALSE(session.purchasePricesVisible);
    EXPECT_TRUE(port.shown().isEmpty());
}

TEST_F(UsersFixture, ContactLine) {
    addUser(1, QStringLiteral("Jana Nováková"), QStringLiteral("a"), [](UserCardData& d) {
        d.telefon = QStringLiteral("602 111 222");
        d.email = QStringLiteral("jana@firma.cz");
    });
    addUser(2, QStringLiteral("Petr"), QStringLiteral("b"));
    // The name is followed by " tel. " and the phone, then two spaces and the e-mail. A user
    // without contact details gets the name alone.
    EXPECT_EQ(ContactLine(session, 1), QStringLiteral("Jana Nováková tel. 602 111 222  jana@firma.cz"));
    EXPECT_EQ(ContactLine(session, 2), QStringLiteral("Petr"));
    // User 0 and an unknown number both give empty text.
    EXPECT_EQ(ContactLine(session, 0), QString());
    EXPECT_EQ(ContactLine(session, 99), QString());
}

} // namespace

#include "addressbook/Ares.h"
#include "core/ProgramSettings.h"
#include "tests/addressbook/Fixture.h"
#include "tests/support/RegisterServer.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace orv::test {
namespace {

using Outcome = ParsedAnswer::Outcome;

// A subject as the register's current interface answers it.
const QByteArray kCompany = R"({
  "ico": "27074358",
  "obchodniJmeno": "Elektro Šťastný s.r.o.",
  "dic": "CZ27074358",
  "pravniForma": "112",
  "sidlo": {
    "kodStatu": "CZ", "nazevStatu": "Česká republika", "nazevKraje": "Jihomoravský kraj",
    "nazevObce": "Brno", "nazevCastiObce": "Zábrdovice", "nazevUlice": "Křenová",
    "cisloDomovni": 1208, "cisloOrientacni": 67, "cisloOrientacniPismeno": "a",
    "psc": 60200, "textovaAdresa": "Křenová 1208/67a, Zábrdovice, 60200 Brno"
  }
})";

// A subject whose seat is only among the further records of a source register.
const QByteArray kSeatInFurtherRecords = R"({
  "ico": "00064581",
  "obchodniJmeno": "Spolek přátel Kokořínska",
  "dalsiUdaje": [
    {"datovyZdroj": "res", "sidlo": [
      {"sidlo": {"nazevObce": "Mělník", "nazevUlice": "Staré", "cisloDomovni": 3, "psc": 27601},
       "primarniZaznam": false},
      {"sidlo": {"nazevObce": "Kokořín", "nazevCastiObce": "Kokořínský Důl", "cisloDomovni": 12,
                 "psc": 27723}, "primarniZaznam": true}
    ]}
  ]
})";

// A village without streets: the part of the village and the house number.
const QByteArray kVillage = R"({
  "ico": "47114983", "obchodniJmeno": "Zemědělské družstvo Lhota",
  "sidlo": {"nazevObce": "Lhota", "nazevCastiObce": "Lhotka", "cisloDomovni": 27, "psc": 7701,
            "textovaAdresa": "Lhotka 27, 07701 Lhota"}
})";

QByteArray xmlAnswer(const QByteArray& odpoved) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<are:Ares_odpovedi "
           "xmlns:are=\"http://wwwinfo.mfcr.cz/ares/xml_doc/schemas/ares/ares_answer/v_1.0.1\" "
           "xmlns:dtt=\"http://wwwinfo.mfcr.cz/ares/xml_doc/schemas/ares/ares_datatypes/v_1.0.4\">"
           "<are:Odpoved>" +
           odpoved + "</are:Odpoved></are:Ares_odpovedi>";
}

QByteArray xmlRecord(const QByteArray& adresa) {
    return xmlAnswer("<are:Pocet_zaznamu>1</are:Pocet_zaznamu><are:Zaznam>"
                     "<are:Obchodni_firma>Stavby Říčany a.s.</are:Obchodni_firma><are:ICO>25596641</are:ICO>"
                     "<are:Identifikace><are:Adresa_ARES>" +
                     adresa + "</are:Adresa_ARES></are:Identifikace></are:Zaznam>");
}

QByteArray nested(const char* open, const char* close, int depth) {
    return QByteArray(open).repeated(depth) + QByteArray(close).repeated(depth);
}

TEST(Ares, IcoIsNormalisedAndItsCheckDigitTested) {
    struct Case {
        const char* typed;
        const char* normalised; // empty: not an IČ at all
        bool valid;
    };
    const Case cases[] = {
        {"27074358", "27074358", true},
        {"27 074 358", "27074358", true},
        {" 4733452 ", "04733452", true},
        {"6947", "00006947", true},
        {"27074359", "27074359", false},
        {"4733451", "04733451", false},
        {"123456789", "", false},
        {"2707435a", "", false},
        {"", "", false},
        {"-2707435", "", false},
        {"27\u00a0074\u00a0358", "27074358", true},
        // Remainder 1 gives the check digit 0, remainder 0 the digit 1.
        {"27082440", "27082440", true},
        {"10000071", "10000071", true},
        {"10000070", "10000070", false},
    };
    for (const Case& c : cases) {
        const QString n = NormaliseIco(QString::fromUtf8(c.typed));
        EXPECT_EQ(n, QString::fromUtf8(c.normalised)) << c.typed;
        EXPECT_EQ(!n.isEmpty() && IcoCheckDigitValid(n), c.valid) << c.typed;
    }
}

TEST(Ares, JsonAnswersGiveTheCardsValues) {
    struct Case {
        const char* what;
        QByteArray body;
        RegisterValues expected;
    };
    const Case cases[] = {
        {"street with both numbers and a letter",
         kCompany,
         {QStringLiteral("Elektro Šťastný s.r.o."), QStringLiteral("Křenová 1208/67a"),
          QStringLiteral("60200"), QStringLiteral("Brno"), QStringLiteral("27074358"),
          QStringLiteral("CZ27074358")}},
        {"seat only in the further records, the primary one",
         kSeatInFurtherRecords,
         {QStringLiteral("Spolek přátel Kokořínska"),
          QStringLiteral("Kokořínský Důl 12"),
          QStringLiteral("27723"),
          QStringLiteral("Kokořín"),
          QStringLiteral("00064581"),
          {}}},
        {"village without streets, postal code padded",
         kVillage,
         {QStringLiteral("Zemědělské družstvo Lhota"),
          QStringLiteral("Lhotka 27"),
          QStringLiteral("07701"),
          QStringLiteral("Lhota"),
          QStringLiteral("47114983"),
          {}}},
        {"only the orientation number, no part of the town",
         R"({"ico":"25596641","obchodniJmeno":"A","sidlo":{"nazevObce":"Ostrava","cisloOrientacni":5,"psc":"702 00"}})",
         {QStringLiteral("A"),
          QStringLiteral("Ostrava 5"),
          QStringLiteral("70200"),
          QStringLiteral("Ostrava"),
          QStringLiteral("25596641"),
          {}}},
        {"a building with an evidence number",
         R"({"ico":"25596641","obchodniJmeno":"B","sidlo":{"nazevObce":"Jevany","nazevUlice":"Lesní","cisloEvidencni":14}})",
         {QStringLiteral("B"),
          QStringLiteral("Lesní č. ev. 14"),
          {},
          QStringLiteral("Jevany"),
          QStringLiteral("25596641"),
          {}}},
        {"only the address as text",
         R"({"ico":25596641,"obchodniJmeno":"C","sidlo":{"textovaAdresa":"Na Výsluní 4, Horní Dolní"}})",
         {QStringLiteral("C"),
          QStringLiteral("Na Výsluní 4, Horní Dolní"),
          {},
          {},
          QStringLiteral("25596641"),
          {}}},
        {"no seat at all",
         R"({"ico":"25596641","obchodniJmeno":"D","sidlo":null})",
         {QStringLiteral("D"), {}, {}, {}, QStringLiteral("25596641"), {}}},
    };
    for (const Case& c : cases) {
        const ParsedAnswer a = ParseRegisterJson(200, c.body);
        ASSERT_EQ(a.outcome, Outcome::Found) << c.what;
        EXPECT_EQ(a.values.nazev, c.expected.nazev) << c.what;
        EXPECT_EQ(a.values.ulice, c.expected.ulice) << c.what;
        EXPECT_EQ(a.values.psc, c.expected.psc) << c.what;
        EXPECT_EQ(a.values.misto, c.expected.misto) << c.what;
        EXPECT_EQ(a.values.ico, c.expected.ico) << c.what;
        EXPECT_EQ(a.values.dic, c.expected.dic) << c.what;
    }
}

TEST(Ares, StatusesAndHostileJsonNeverFillACard) {
    struct Case {
        const char* what;
        int status;
        QByteArray body;
        Outcome outcome;
    };
    const Case cases[] = {
        {"unknown IČ", 404, R"({"kod":"NENALEZENO","popis":"Subjekt nenalezen"})", Outcome::NotFound},
        {"a 404 page of a wrong service address", 404, "<html><body>Not Found</body></html>",
         Outcome::Unreadable},
        {"server error", 500, R"({"kod":"CHYBA_VSTUPU"})", Outcome::Unreadable},
        {"bad request", 400, kCompany, Outcome::Unreadable},
        {"truncated", 200, kCompany.left(kCompany.size() / 2), Outcome::Unreadable},
        {"not JSON", 200, "<html><body>Údržba</body></html>", Outcome::Unreadable},
        {"an array", 200, "[1,2,3]", Outcome::Unreadable},
        {"an error object with 200", 200, R"({"kod":"CHYBA","popis":"x"})", Outcome::Unreadable},
        {"name of the wrong type", 200, R"({"ico":"25596641","obchodniJmeno":{"a":1}})", Outcome::Unreadable},
        {"seat of the wrong type", 200, R"({"ico":"25596641","obchodniJmeno":"A","sidlo":"Brno"})",
         Outcome::Unreadable},
        {"postal code of the wrong type", 200,
         R"({"ico":"25596641","obchodniJmeno":"A","sidlo":{"psc":[60200]}})", Outcome::Unreadable},
        {"house number with a fraction", 200,
         R"({"ico":"25596641","obchodniJmeno":"A","sidlo":{"cisloDomovni":12.5}})", Outcome::Unreadable},
        {"negative house number", 200,
         R"({"ico":"25596641","obchodniJmeno":"A","sidlo":{"cisloDomovni":-3}})", Outcome::Unreadable},
        {"deeply nested", 200, "{\"a\":" + nested("[", "]", 100000) + "}", Outcome::Unreadable},
        {"empty", 200, "", Outcome::Unreadable},
    };
    for (const Case& c : cases) {
        const ParsedAnswer a = ParseRegisterJson(c.status, c.body);
        EXPECT_EQ(a.outcome, c.outcome) << c.what;
        if (a.outcome != Outcome::Found) {
            EXPECT_TRUE(a.values.nazev.isEmpty()) << c.what;
        }
    }
}

TEST(Ares, OldXmlAnswersFollowTheirElementTable) {
    struct Case {
        const char* what;
        QByteArray body;
        Outcome outcome;
        QString ulice;
    };
    const Case cases[] = {
        {"both house number elements: only the first",
         xmlRecord("<dtt:Nazev_obce>Říčany</dtt:Nazev_obce>"
                   "<dtt:Nazev_ulice>Masarykovo náměstí</dtt:Nazev_ulice>"
                   "<dtt:Cislo_domovni>53</dtt:Cislo_domovni>"
                   "<dtt:Cislo_do_adresy>53/1</dtt:Cislo_do_adresy>"
                   "<dtt:PSC>25101</dtt:PSC>"),
         Outcome::Found, QStringLiteral("Masarykovo náměstí 53")},
        {"number for the address without a house number",
         xmlRecord("<dtt:Nazev_ulice>Pražská</dtt:Nazev_ulice><dtt:Cislo_do_adresy>7</dtt:Cislo_do_adresy>"),
         Outcome::Found, QStringLiteral("Pražská 7")},
        {"no street name: the space and the number", xmlRecord("<dtt:Cislo_domovni>12</dtt:Cislo_domovni>"),
         Outcome::Found, QStringLiteral(" 12")},
        {"count 0", xmlAnswer("<are:Pocet_zaznamu>0</are:Pocet_zaznamu>"), Outcome::NotFound, {}},
        {"record missing", xmlAnswer("<are:Pocet_zaznamu>1</are:Pocet_zaznamu>"), Outcome::Unreadable, {}},
        {"count missing", xmlAnswer("<are:Zaznam/>"), Outcome::Unreadable, {}},
        {"answer missing", "<are:Ares_odpovedi><are:Fault/></are:Ares_odpovedi>", Outcome::Unreadable, {}},
        {"element names without their prefixes",
         "<Ares_odpovedi><Odpoved><Pocet_zaznamu>1</Pocet_zaznamu><Zaznam/></Odpoved></Ares_odpovedi>",
         Outcome::Unreadable,
         {}},
        {"truncated", xmlRecord("<dtt:PSC>25101</dtt:PSC>").chopped(30), Outcome::Unreadable, {}},
        {"deeply nested",
         "<are:Ares_odpovedi>" + nested("<a>", "</a>", 20000) + "</are:Ares_odpovedi>",
         Outcome::Unreadable,
         {}},
        {"JSON instead of XML", kCompany, Outcome::Unreadable, {}},
    };
    for (const Case& c : cases) {
        const ParsedAnswer a = ParseRegisterXml(c.body);
        EXPECT_EQ(a.outcome, c.outcome) << c.what;
        EXPECT_EQ(a.values.ulice, c.ulice) << c.what;
    }
    const ParsedAnswer full = ParseRegisterXml(cases[0].body);
    EXPECT_EQ(full.values.nazev, QStringLiteral("Stavby Říčany a.s."));
    EXPECT_EQ(full.values.ico, QStringLiteral("25596641"));
    EXPECT_EQ(full.values.psc, QStringLiteral("25101"));
    EXPECT_EQ(full.values.misto, QStringLiteral("Říčany"));
}

TEST(Ares, XmlDeclaredInAnotherCodePageIsReadAsTheUtf8ItIs) {
    QByteArray body = xmlRecord("<dtt:Nazev_obce>Žďár nad Sázavou</dtt:Nazev_obce>");
    body.replace("encoding=\"UTF-8\"", "encoding=\"windows-1250\"");
    const ParsedAnswer a = ParseRegisterXml(body);
    ASSERT_EQ(a.outcome, Outcome::Found);
    EXPECT_EQ(a.values.misto, QStringLiteral("Žďár nad Sázavou"));
}

// --- Over HTTP ----------------------------------------------------------------------

RegisterService serviceAt(const QString& url, RegisterFormat format = RegisterFormat::Json,
                          int timeout = 15) {
    return RegisterService{url, format, timeout};
}

TEST(AresLookup, AsksTheCurrentInterfaceWithEightDigits) {
    RegisterServer server;
    server.serve(RegisterServer::jsonTarget(QStringLiteral("27074358")), {200, kCompany});
    server.serve(RegisterServer::jsonTarget(QStringLiteral("04733452")),
                 {200, R"({"ico":"04733452","obchodniJmeno":"Sedm číslic s.r.o."})"});
    TAres ares(serviceAt(server.baseUrl() + QStringLiteral("/")));

    ASSERT_TRUE(ares.lookup(QStringLiteral("27 074 358"))) << ares.Error.toStdString();
    EXPECT_EQ(ares.Nazev, QStringLiteral("Elektro Šťastný s.r.o."));
    EXPECT_EQ(ares.Ulice, QStringLiteral("Křenová 1208/67a"));
    EXPECT_EQ(ares.Psc, QStringLiteral("60200"));
    EXPECT_EQ(ares.Misto, QStringLiteral("Brno"));
    EXPECT_EQ(ares.ICO, QStringLiteral("27074358"));
    EXPECT_EQ(ares.DIC, QStringLiteral("CZ27074358"));
    EXPECT_TRUE(ares.Error.isEmpty());

    ASSERT_TRUE(ares.lookup(QStringLiteral("4733452"))) << ares.Error.toStdString();
    EXPECT_EQ(ares.Nazev, QStringLiteral("Sedm číslic s.r.o."));
    EXPECT_TRUE(ares.Ulice.isEmpty()); // nothing of the previous subject stays
    EXPECT_EQ(server.requests(), (QStringList{RegisterServer::jsonTarget(QStringLiteral("27074358")),
                                              RegisterServer::jsonTarget(QStringLiteral("04733452"))}));
}

TEST(AresLookup, FailuresNameTheirCause) {
    RegisterServer server;
    server.serve(RegisterServer::jsonTarget(QStringLiteral("25596641")), {200, "{\"ico\": \"255"});
    // Valid subjects, but far larger than any real answer: only the size limit refuses them.
    server.serve(RegisterServer::jsonTarget(QStringLiteral("47114983")),
                 {200, kVillage + QByteArray(2 << 20, ' ')});
    RegisterServer::Reply undeclared{200, kCompany + QByteArray(2 << 20, ' ')};
    undeclared.sendLength = false;
    server.serve(RegisterServer::jsonTarget(QStringLiteral("00216305")), undeclared);
    RegisterServer::Reply closed;
    closed.mode = RegisterServer::Reply::Mode::Close;
    server.serve(RegisterServer::jsonTarget(QStringLiteral("45274649")), closed);

    struct Case {
        const char* typed;
        QString url;
        QString error;
    };
    const QString refused = RegisterServer::closedPortUrl();
    const Case cases[] = {
        {"00064581", server.baseUrl(),
         QStringLiteral("v registru ARES nebyl nalezen žádný záznam pro IČ 00064581")},
        {"25596641", server.baseUrl(),
         QStringLiteral("IČ 25596641 se v registru ARES nepodařilo ověřit/načíst.")},
        {"47114983", server.baseUrl(),
         QStringLiteral("IČ 47114983 se v registru ARES nepodařilo ověřit/načíst.")},
        {"216305", server.baseUrl(),
         QStringLiteral("IČ 00216305 se v registru ARES nepodařilo ověřit/načíst.")},
        {"45274649", server.baseUrl(), RegisterConnectionFailedText()},
        {"27082440", refused, RegisterConnectionFailedText()},
        {"27082440", QStringLiteral("file:///etc"), RegisterConnectionFailedText()},
        {"27082440", QStringLiteral("registr bez schématu"), RegisterConnectionFailedText()},
    };
    for (const Case& c : cases) {
        TAres ares(serviceAt(c.url));
        EXPECT_FALSE(ares.lookup(QString::fromUtf8(c.typed))) << c.typed;
        EXPECT_EQ(ares.Error, c.error) << c.typed;
        EXPECT_TRUE(ares.Nazev.isEmpty()) << c.typed;
        EXPECT_FALSE(ares.aborted()) << c.typed;
    }
}

TEST(AresLookup, AnInvalidIcoIsRefusedWithoutARequest) {
    RegisterServer server;
    TAres ares(serviceAt(server.baseUrl()));
    for (const char* typed : {"27074359", "123456789", "27O74358"}) {
        EXPECT_FALSE(ares.lookup(QString::fromUtf8(typed)));
        EXPECT_EQ(ares.Error, RegisterInvalidIcoText(QString::fromUtf8(typed)));
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(AresLookup, ASilentServerEndsAtTheTimeoutAndTheUserCanStopEarlier) {
    RegisterServer server;
    RegisterServer::Reply silent;
    silent.mode = RegisterServer::Reply::Mode::Silent;
    server.otherwise(silent);

    TAres ares(serviceAt(server.baseUrl(), RegisterFormat::Json, 1));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(ares.lookup(QStringLiteral("27074358")));
    EXPECT_EQ(ares.Error, RegisterConnectionFailedText());
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_FALSE(ares.aborted());

    // "<zrušit>" in the busy window sets the abort request while the request waits.
    TAres patient(serviceAt(server.baseUrl(), RegisterFormat::Json, 300));
    abort_request::clear();
    QTimer::singleShot(100, [] { abort_request::set(); });
    clock.restart();
    EXPECT_FALSE(patient.lookup(QStringLiteral("27074358")));
    EXPECT_TRUE(patient.aborted());
    EXPECT_LT(clock.elapsed(), 10000);
    abort_request::clear();
}

TEST(AresLookup, TheOldXmlServiceIsAskedWithItsQuery) {
    RegisterServer server;
    server.serve(
        RegisterServer::xmlTarget(QStringLiteral("25596641")),
        {200,
         xmlRecord("<dtt:Nazev_obce>Říčany</dtt:Nazev_obce><dtt:Nazev_ulice>Olivova</dtt:Nazev_ulice>"
                   "<dtt:Cislo_domovni>1</dtt:Cislo_domovni><dtt:PSC>25101</dtt:PSC>"),
         "text/xml"});
    server.serve(RegisterServer::xmlTarget(QStringLiteral("27082440")),
                 {200, xmlAnswer("<are:Pocet_zaznamu>0</are:Pocet_zaznamu>"), "text/xml"});
    TAres ares(serviceAt(server.baseUrl(), RegisterFormat::Xml));
    ASSERT_TRUE(ares.lookup(QStringLiteral("255 96 641"))) << ares.Error.toStdString();
    EXPECT_EQ(ares.Ulice, QStringLiteral("Olivova 1"));
    EXPECT_EQ(ares.Misto, QStringLiteral("Říčany"));
    EXPECT_FALSE(ares.lookup(QStringLiteral("27082440")));
    EXPECT_EQ(ares.Error, QStringLiteral("v registru ARES nebyl nalezen žádný záznam pro IČ 27082440"));
}

// --- The address book's commands ---------------------------------------------------------

struct FakeVerification : AresVerificationView {
    std::vector<TAresOvereni> seen;
    bool answer = false;
    bool exec(const TAresOvereni& v) override {
        seen.push_back(v);
        return answer;
    }
};

class AresCardTest : public AddressFixture {
protected:
    AresCardTest() {
        server.serve(RegisterServer::jsonTarget(QStringLiteral("27074358")), {200, kCompany});
        server.serve(RegisterServer::jsonTarget(QStringLiteral("47114983")), {200, kVillage});
        useService(server.baseUrl());
        AddressBookViews v = fake.views();
        v.aresVerification = &verification;
        v.askText = [this](const QString& caption, const QString& prompt) -> std::optional<QString> {
            asked << caption + QStringLiteral(" / ") + prompt;
            return typed;
        };
        book().setViews(v);
    }
    // No test may reach the register's public address.
    void useService(const QString& url) {
        settings = std::make_shared<ProgramSettingsHost>(session, nullptr);
        settings->values().registerService = {url, RegisterFormat::Json, 2};
        session.programSettings = settings;
    }
    const std::vector<ScriptedPort::Message>& busy() { return port.log(); }

    RegisterServer server;
    FakeVerification verification;
    std::optional<QString> typed;
    QStringList asked;
    std::shared_ptr<ProgramSettingsHost> settings;
};

TEST_F(AresCardTest, AnAddressAddedFromTheRegisterIsFilledAndSaved) {
    openList();
    typed = QStringLiteral("27 074 358");
    AddressCard* shown = nullptr;
    QHash<QString, QString> onCard;
    fake.onCard.push_back([&](AddressCard& card) {
        shown = &card;
        onCard = card.fields;
        return true;
    });
    book().addFromRegister();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(asked, QStringList{QStringLiteral(
                         "Přidat adresu z registru ARES / Zadejte IČ, které chcete vyhledat")});
    EXPECT_EQ(onCard.value(QStringLiteral("Nazev")), QStringLiteral("Elektro Šťastný s.r.o."));
    EXPECT_EQ(onCard.value(QStringLiteral("Ulice")), QStringLiteral("Křenová 1208/67a"));
    EXPECT_EQ(onCard.value(QStringLiteral("Psc")), QStringLiteral("60200"));
    EXPECT_EQ(onCard.value(QStringLiteral("Misto")), QStringLiteral("Brno"));
    EXPECT_EQ(onCard.value(QStringLiteral("ICO")), QStringLiteral("27074358"));
    EXPECT_EQ(onCard.value(QStringLiteral("DIC")), QStringLiteral("CZ27074358"));
    EXPECT_TRUE(port.shown().isEmpty()) << port.shown().join(QLatin1Char('\n')).toStdString();
    bool busyAbortable = false;
    for (const auto& m : port.log())
        if (m.kind == ScriptedPort::Kind::Busy &&
            m.text.startsWith(QStringLiteral("Načítání adresy z registru ARES\n")))
            busyAbortable = true;
    EXPECT_TRUE(busyAbortable);
    EXPECT_FALSE(port.busyVisible());
    EXPECT_EQ(text(QStringLiteral("SELECT Ulice FROM Adresar WHERE ICO = '27074358'")),
              QStringLiteral("Křenová 1208/67a"));

    // Storno in the input box opens nothing.
    typed.reset();
    book().addFromRegister();
    EXPECT_EQ(fake.cards.size(), 1u);
}

TEST_F(AresCardTest, AFailedFetchKeepsTheTypedIcoInTheNewCard) {
    struct Case {
        const char* what;
        QString url;
        const char* typed;
        QString message;
        bool requested;
    };
    const Case cases[] = {
        {"closed port", RegisterServer::closedPortUrl(), "270 743 58",
         QStringLiteral(
             "information: Adresu z internetu nelze načíst: přístup k registru ARES selhal, ověřte "
             "připojení k internetu."),
         false},
        {"unknown IČ", server.baseUrl(), "00064581",
         QStringLiteral("information: Adresu z internetu nelze načíst: v registru ARES nebyl nalezen žádný "
                        "záznam pro IČ 00064581"),
         true},
        {"invalid check digit", server.baseUrl(), "27074359",
         QStringLiteral("information: Adresu z internetu nelze načíst: ") +
             RegisterInvalidIcoText(QStringLiteral("27074359")),
         false},
    };
    for (const Case& c : cases) {
        useService(c.url);
        const qsizetype before = server.requests().size();
        port.clear();
        QHash<QString, QString> onCard;
        fake.onCard.push_back([&](AddressCard& card) {
            onCard = card.fields;
            return false;
        });
        EXPECT_EQ(book().OpenAddressCard(true, false, false, QString::fromUtf8(c.typed)),
                  orv::Outcome::Cancelled)
            << c.what;
        EXPECT_EQ(port.shown(), QStringList{c.message}) << c.what;
        EXPECT_EQ(onCard.value(QStringLiteral("ICO")), QString::fromUtf8(c.typed)) << c.what;
        EXPECT_TRUE(onCard.value(QStringLiteral("Nazev")).isEmpty()) << c.what;
        EXPECT_EQ(server.requests().size() > before, c.requested) << c.what;
    }
}

TEST_F(AresCardTest, TheCardsButtonFetchesVerifiesOrAsksForTheIco) {
    AddressCard card(session, nullptr);
    card.aresView = &verification;

    card.registerLookup();
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral("information: Chcete-li načíst/ověřit adresu z internetového "
                                         "registru ARES, zadejte nejprve IČ.")});
    EXPECT_TRUE(server.requests().isEmpty());

    // An empty name: fetch, and an existing DIČ stays.
    port.clear();
    card.setField("ICO", QStringLiteral("47114983"));
    card.setField("DIC", QStringLiteral("CZ47114983-vlastní"));
    card.registerLookup();
    EXPECT_EQ(card.field("Nazev"), QStringLiteral("Zemědělské družstvo Lhota"));
    EXPECT_EQ(card.field("Ulice"), QStringLiteral("Lhotka 27"));
    EXPECT_EQ(card.field("Psc"), QStringLiteral("07701"));
    EXPECT_EQ(card.field("DIC"), QStringLiteral("CZ47114983-vlastní"));
    EXPECT_TRUE(verification.seen.empty());

    // The same values again: they agree.
    card.registerLookup();
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral("information: Adresní údaje na kartě odpovídají registru ARES.")});
    EXPECT_TRUE(verification.seen.empty());
}

TEST_F(AresCardTest, VerificationShowsWhatDiffersAndOnlyAnoTakesIt) {
    for (const bool ano : {false, true}) {
        AddressCard card(session, nullptr);
        card.aresView = &verification;
        card.setField("Nazev", QStringLiteral("Elektro Šťastný s.r.o."));
        card.setField("Ulice", QStringLiteral("Křenová 67"));
        card.setField("Psc", QStringLiteral("602 00"));
        card.setField("Misto", QStringLiteral("Brno"));
        card.setField("ICO", QStringLiteral("27 074 358"));
        verification.seen.clear();
        verification.answer = ano;
        port.clear();
        card.registerLookup();
        ASSERT_EQ(verification.seen.size(), 1u);
        const TAresOvereni& v = verification.seen.front();
        EXPECT_EQ(v.ico, QStringLiteral("27 074 358"));
        EXPECT_FALSE(v.differs(0));
        EXPECT_TRUE(v.differs(1));
        EXPECT_TRUE(v.differs(2)); // "602 00" is not "60200"
        EXPECT_FALSE(v.differs(3));
        EXPECT_EQ(v.registry.psc, QStringLiteral("60200"));
        EXPECT_EQ(card.field("Psc"), ano ? QStringLiteral("60200") : QStringLiteral("602 00"));
        EXPECT_EQ(card.field("Ulice"),
                  ano ? QStringLiteral("Křenová 1208/67a") : QStringLiteral("Křenová 67"));
        EXPECT_EQ(card.field("ICO"), QStringLiteral("27 074 358")); // a verification keeps the IČ
        EXPECT_TRUE(port.shown().isEmpty());
    }
}

TEST_F(AresCardTest, RegisterValuesLongerThanTheFieldsAreShortenedAndTold) {
    const QString longName =
        QStringLiteral("Společenství vlastníků jednotek domu Dlouhá 1234/56, Praha 1 - Staré Město");
    server.serve(RegisterServer::jsonTarget(QStringLiteral("25596641")),
                 {200, QStringLiteral(R"({"ico":"25596641","obchodniJmeno":"%1"})").arg(longName).toUtf8()});
    AddressCard card(session, nullptr);
    card.setField("ICO", QStringLiteral("25596641"));
    card.registerLookup();
    EXPECT_EQ(card.field("Nazev"), longName.left(50));
    ASSERT_EQ(port.log().back().kind, ScriptedPort::Kind::InformationWindow);
    EXPECT_TRUE(port.log().back().text.contains(longName));
}

} // namespace
} // namespace orv::test

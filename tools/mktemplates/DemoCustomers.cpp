// The address book of the sample company: installers, builders and other
// customers of an electrical wholesaler on the Bohemian-Moravian Highlands,
// with their contact persons.  All companies and persons are invented.

#include "tools/mktemplates/DemoInternal.h"

#include "core/db/Connection.h"

namespace orv::demo {

namespace {

// One contact person of an address; an absent title or function is an empty string, not null.
struct ContactDef {
    const char* titulPred;
    const char* jmeno;
    const char* prijmeni;
    const char* titulZa;
    const char* funkce;
};

// One address book entry as written in the list below; the last three fields have defaults, so
// entries may stop after the contacts.
struct AddressDef {
    const char* nazev;
    const char* ulice;
    const char* psc;
    const char* misto;
    const char* area;   // first digits of the telephone numbers
    const char* domain; // web and e-mail domain
    const char* ico7;   // seven digits; the check digit is added
    // When true, a DIC is derived in fillAddressBook; otherwise DIC stays empty.
    bool vatPayer;
    // Price level code stored on the address and used by its offers; empty means the offers get
    // the basic price.
    const char* cenHladina;
    // Must hold at least one person: the first one supplies the shown contact, the address
    // telephone and the female test for a personal DIC.
    std::vector<ContactDef> contacts;
    // Message stored in Zprava; empty by default.
    const char* zprava = "";
    // Note stored in Poznamka; empty by default.
    const char* poznamka = "";
    // When true, a fax number is drawn with the same leading digits as the telephone.
    bool fax = false;
};

// Built once on first call and returned by reference; the list order is the insertion order and
// thus also the order in which the shared generator is drawn for phones, DICs and mobiles.
const std::vector<AddressDef>& addresses() {
    static const std::vector<AddressDef> list = {
        {"ELMONT Vysočina s.r.o.",
         "Brněnská 2145/58",
         "586 01",
         "Jihlava",
         "567",
         "elmont-vysocina.cz",
         "2618734",
         true,
         "PARTNER",
         {{"Ing.", "Tomáš", "Marek", "", "jednatel"}, {"", "Lenka", "Marková", "", "nákup a fakturace"}},
         "",
         "Stálý odběratel od roku 2012, platba převodem se splatností 21 dní.",
         true},
        {"Elektro Dušek a syn s.r.o.",
         "Husova 318",
         "393 01",
         "Pelhřimov",
         "565",
         "elektrodusek.cz",
         "2874063",
         true,
         "PARTNER",
         {{"", "Petr", "Dušek", "", "jednatel"}, {"", "Martin", "Dušek", "", "vedoucí montáží"}}},
        {"Stavby Brod spol. s r.o.",
         "Průmyslová 2871",
         "580 01",
         "Havlíčkův Brod",
         "569",
         "stavbybrod.cz",
         "4693812",
         true,
         "VO",
         {{"Ing.", "Jaroslav", "Hájek", "", "stavbyvedoucí"},
          {"", "Kateřina", "Zemanová", "DiS.", "zásobování"},
          {"Ing.", "Pavel", "Fiala", "", "ředitel"}},
         "Pozor: neuhrazené faktury po splatnosti – dodávat jen za hotové!",
         "",
         true},
        {"Bytové družstvo Sázava",
         "Nádražní 1420",
         "582 91",
         "Světlá nad Sázavou",
         "569",
         "bd-sazava.cz",
         "4812506",
         true,
         "",
         {{"", "Jana", "Kolářová", "", "předsedkyně představenstva"}}},
        {"Pavel Kratochvíl – elektroinstalace",
         "Lipová 77",
         "396 01",
         "Humpolec",
         "565",
         "kratochvil-elektro.cz",
         "7315864",
         false,
         "PARTNER",
         {{"", "Pavel", "Kratochvíl", "", "živnostník"}},
         "",
         "Neplátce DPH."},
        {"Moravec Energo s.r.o.",
         "Okružní 1185/4",
         "674 01",
         "Třebíč",
         "568",
         "moravec-energo.cz",
         "2934071",
         true,
         "VO",
         {{"Bc.", "Lukáš", "Moravec", "", "jednatel"}, {"", "Eva", "Šimková", "", "asistentka"}}},
        {"Hotel Na Vyhlídce s.r.o.",
         "Riegrova 318",
         "583 01",
         "Chotěboř",
         "569",
         "hotel-navyhlidce.cz",
         "2761940",
         true,
         "MO",
         {{"", "Renata", "Kadlecová", "", "provozní"}, {"", "Michal", "Kadlec", "", "majitel"}}},
        {"Farma Dvorek s.r.o.",
         "Dvorek 14",
         "582 22",
         "Přibyslav",
         "569",
         "farmadvorek.cz",
         "2896317",
         true,
         "",
         {{"", "Josef", "Bartoš", "", "jednatel"}}},
        {"Penzion Podlesí s.r.o.",
         "Podlesí 12",
         "592 31",
         "Nové Město na Moravě",
         "566",
         "penzion-podlesi.cz",
         "2807452",
         true,
         "MO",
         {{"", "Alena", "Vaňková", "", "majitelka"}}},
        {"Agro Habry a.s.",
         "Zahradní 350",
         "582 81",
         "Habry",
         "569",
         "agrohabry.cz",
         "4651907",
         true,
         "VO",
         {{"Ing.", "Zdeněk", "Polák", "", "technický ředitel"},
          {"", "Radek", "Musil", "", "energetik"},
          {"", "Hana", "Polívková", "", "účtárna"}},
         "",
         "Platba převodem, faktury posílat e-mailem do účtárny.",
         true},
        {"Stavitelství Hrubý s.r.o.",
         "Jihlavská 1630/31",
         "591 01",
         "Žďár nad Sázavou",
         "566",
         "stavitelstvi-hruby.cz",
         "2573810",
         true,
         "VO",
         {{"", "Miroslav", "Hrubý", "", "jednatel"}, {"", "Ondřej", "Vlček", "", "rozpočtář"}}},
        {"Elektro Bláha Pardubice s.r.o.",
         "Palackého 2711",
         "530 02",
         "Pardubice",
         "466",
         "elektroblaha.cz",
         "2848156",
         true,
         "PARTNER",
         {{"", "Jiří", "Bláha", "", "jednatel"}, {"Ing.", "Petra", "Bláhová", "", "projektantka"}}},
        {"Fotovoltaika Jih s.r.o.",
         "Budějovická 1712",
         "390 02",
         "Tábor",
         "381",
         "fotovoltaika-jih.cz",
         "0853172",
         true,
         "VO",
         {{"Ing.", "Martin", "Navrátil", "Ph.D.", "technický ředitel"},
          {"", "Tereza", "Navrátilová", "", "nákup"}}},
        {"Truhlářství Vondráček",
         "Polní 204",
         "582 82",
         "Golčův Jeníkov",
         "569",
         "truhlarstvi-vondracek.cz",
         "6841235",
         false,
         "MO",
         {{"", "Karel", "Vondráček", "", "truhlář, majitel"}},
         "",
         "Neplátce DPH, platí hotově."},
        {"Domov Pohoda Ledeč s.r.o.",
         "Koželužská 714",
         "584 01",
         "Ledeč nad Sázavou",
         "569",
         "domov-pohoda.cz",
         "0791426",
         true,
         "",
         {{"Mgr.", "Dana", "Holubová", "", "ředitelka"}, {"", "Stanislav", "Holub", "", "údržba"}}},
        {"TECHNOSERVIS Kutná Hora s.r.o.",
         "Masarykova 530",
         "284 01",
         "Kutná Hora",
         "327",
         "technoservis-kh.cz",
         "2547396",
         true,
         "VO",
         {{"Ing.", "Roman", "Štěpánek", "", "vedoucí údržby"}, {"", "Ivana", "Štěpánková", "", "nákup"}},
         "",
         "",
         true},
        {"Správa nemovitostí Kolín s.r.o.",
         "Zámecká 88",
         "280 02",
         "Kolín",
         "321",
         "spravakolin.cz",
         "2719863",
         true,
         "",
         {{"", "Vladimír", "Dostál", "", "správce objektů"}}},
        {"Instalace Benda s.r.o.",
         "Dobrovského 2311",
         "537 01",
         "Chrudim",
         "469",
         "instalace-benda.cz",
         "2830561",
         true,
         "PARTNER",
         {{"", "Milan", "Benda", "", "jednatel"}}},
        {"Autoservis Polná s.r.o.",
         "Palackého 917",
         "588 13",
         "Polná",
         "567",
         "autoservis-polna.cz",
         "2684021",
         true,
         "MO",
         {{"", "Aleš", "Kříž", "", "vedoucí servisu"}, {"", "Monika", "Křížová", "", "recepce"}}},
        {"Pekárna Vysočina s.r.o.",
         "Tyršova 1503",
         "594 01",
         "Velké Meziříčí",
         "566",
         "pekarna-vysocina.cz",
         "2609517",
         true,
         "",
         {{"", "Zuzana", "Sedláčková", "", "provozní ředitelka"}}},
        {"SVJ Komenského 1820, Havlíčkův Brod",
         "Komenského 1820",
         "580 01",
         "Havlíčkův Brod",
         "569",
         "",
         "0716543",
         false,
         "MO",
         {{"", "František", "Konečný", "", "předseda výboru"}}},
        {"Projekce Klíma s.r.o.",
         "Žižkova 1266/15",
         "586 01",
         "Jihlava",
         "567",
         "projekce-klima.cz",
         "2745108",
         true,
         "",
         {{"Ing.", "David", "Klíma", "", "projektant elektro"}},
         "",
         "Projektant – doporučuje náš materiál investorům."},
        {"ELEKTRO SERVIS Štěpán s.r.o.",
         "Na Pankráci 1618/30",
         "140 00",
         "Praha 4",
         "241",
         "es-stepan.cz",
         "2493617",
         true,
         "VO",
         {{"", "Robert", "Štěpán", "", "jednatel"}, {"", "Lucie", "Malá", "", "nákup"}}},
        {"Brněnské instalace s.r.o.",
         "Cejl 497/62",
         "602 00",
         "Brno",
         "545",
         "brnenske-instalace.cz",
         "2932578",
         true,
         "PARTNER",
         {{"", "Jakub", "Urban", "", "vedoucí zakázek"}}},
        {"Lesní správa Kamenice s.r.o.",
         "Náměstí Čsl. armády 27",
         "394 70",
         "Kamenice nad Lipou",
         "565",
         "lesnisprava-kamenice.cz",
         "2806231",
         true,
         "",
         {{"Ing.", "Vojtěch", "Čermák", "", "jednatel"}}},
        {"TJ Jiskra Humpolec, z. s.",
         "Na Rybníčku 1020",
         "396 01",
         "Humpolec",
         "565",
         "jiskra-humpolec.cz",
         "4753218",
         false,
         "MO",
         {{"", "Libor", "Pospíšil", "", "hospodář"}}},
        {"Elektromontáže Soukup s.r.o.",
         "Pražská 1711/58",
         "500 02",
         "Hradec Králové",
         "495",
         "em-soukup.cz",
         "2865390",
         true,
         "PARTNER",
         {{"", "Daniel", "Soukup", "", "jednatel"}, {"", "Markéta", "Soukupová", "", "kancelář"}}},
        {"Kamil Novotný – instalatérství a topenářství",
         "Slunečná 612",
         "582 63",
         "Ždírec nad Doubravou",
         "569",
         "",
         "6719842",
         true,
         "",
         {{"", "Kamil", "Novotný", "", ""}}},
        {"Jindřichohradecká stavební a.s.",
         "Jarošovská 1125/II",
         "377 01",
         "Jindřichův Hradec",
         "384",
         "jh-stavebni.cz",
         "4601875",
         true,
         "VO",
         {{"Ing.", "Václav", "Blažek", "", "hlavní stavbyvedoucí"}, {"", "Simona", "Blažková", "", "nákup"}}},
        {"Ing. Marie Svobodová – projekční kancelář",
         "Havlíčkova 92",
         "580 01",
         "Havlíčkův Brod",
         "569",
         "projekty-svobodova.cz",
         "7482915",
         true,
         "",
         {{"Ing.", "Marie", "Svobodová", "", "projektantka"}}},
        {"Dřevostavby Čáslav s.r.o.",
         "Jeníkovská 1588",
         "286 01",
         "Čáslav",
         "327",
         "drevostavby-caslav.cz",
         "2880514",
         true,
         "VO",
         {{"", "Roman", "Jelínek", "", "jednatel"}, {"Ing.", "Kristýna", "Jelínková", "", "přípravářka"}}},
    };
    // The same vector is returned on every call.
    return list;
}

// A VAT number of a natural person is CZ and the birth number: YYMMDD, with
// 50 added to the month for a woman, and four digits that make the whole
// number divisible by 11.
QString personalDic(Rng& rng, bool female) {
    // Draws until a candidate passes every test; the result depends only on the generator's state.
    for (;;) {
        // The ten-digit candidate lies in 6000000000 to 8999999999, so its year digits run from 60
        // to 89.
        const qint64 n = 6000000000LL + static_cast<qint64>(rng.next() % 3000000000ULL);
        // Digits three and four give the month; for a woman 50 is taken off first, so a candidate
        // 7853151234 gives month 3 for a woman and is rejected as month 53 for a man.
        const int month = static_cast<int>(n / 1000000 % 100) - (female ? 50 : 0);
        // Digits five and six give the day; in the same example that is 15.
        const int day = static_cast<int>(n / 10000 % 100);
        // A day of at most 28 exists in every month; divisibility by 11 is checked on the whole
        // ten-digit number.
        if (n % 11 == 0 && month >= 1 && month <= 12 && day >= 1 && day <= 28)
            return QStringLiteral("CZ") + QString::number(n);
    }
}

// Picks one of eight mobile prefixes and draws the remaining digits; each call advances the
// generator, so adding contacts shifts every later draw.
QString mobile(Rng& rng) {
    static const std::vector<QString> prefixes = {
        QStringLiteral("603"), QStringLiteral("604"), QStringLiteral("724"), QStringLiteral("731"),
        QStringLiteral("736"), QStringLiteral("777"), QStringLiteral("605"), QStringLiteral("739")};
    return phoneNumber(rng, rng.pick(prefixes));
}

// The contact text an offer copies: titles, surname and first name, blanks
// at both ends removed (an empty part leaves its double blank inside).
QString contactText(const ContactDef& k) {
    // For Tomáš Marek with the title Ing. this gives "Ing. Marek Tomáš"; without titles, " Dušek
    // Petr " trims to "Dušek Petr".
    return (QString::fromUtf8(k.titulPred) + QLatin1Char(' ') + QString::fromUtf8(k.prijmeni) +
            QLatin1Char(' ') + QString::fromUtf8(k.jmeno) + QLatin1Char(' ') + QString::fromUtf8(k.titulZa))
        .trimmed();
}

} // namespace

// Inserts every listed address with its contacts, then one foreign customer, and returns them in
// insertion order with the keys the database gave them.
std::vector<Customer> fillAddressBook(db::Connection& c, Rng& rng) {
    std::vector<Customer> out;
    for (const AddressDef& a : addresses()) {
        Customer cu;
        cu.nazev = QString::fromUtf8(a.nazev);
        cu.ulice = QString::fromUtf8(a.ulice);
        cu.psc = QString::fromUtf8(a.psc);
        cu.misto = QString::fromUtf8(a.misto);
        // The seven listed digits become the full eight-digit IČO with its check digit.
        cu.ico = icoWithCheckDigit(QLatin1String(a.ico7));
        cu.cenHladina = QString::fromUtf8(a.cenHladina);
        // Sole traders have their IČO in the 6 and 7 millions here; their VAT
        // number is not derived from it.
        const bool person = cu.ico.startsWith(QLatin1Char('6')) || cu.ico.startsWith(QLatin1Char('7'));
        // The first contact's surname decides: "Kolářová" or "Svobodová" ends in "á" and counts as
        // female.
        const bool female = QString::fromUtf8(a.contacts.front().prijmeni).endsWith(QStringLiteral("á"));
        // Non-payers keep an empty DIC; for payers whose IČO starts with 6 or 7 personalDic draws
        // from the generator, for the others "CZ" is put before the IČO.
        if (a.vatPayer)
            cu.dic = person ? personalDic(rng, female) : QStringLiteral("CZ") + cu.ico;
        // An empty domain, as for the SVJ and Kamil Novotný entries, leaves the e-mail, web and
        // contact e-mails empty.
        const QString domain = QString::fromUtf8(a.domain);
        // One telephone is drawn per address, before any fax or mobile of that address.
        const QString phone = phoneNumber(rng, QString::fromUtf8(a.area));
        const QString email = domain.isEmpty() ? QString() : QStringLiteral("info@") + domain;
        // Stores the address and keeps its key for the contacts and offers. The fax takes
        // phone.mid(5, 3), the three digits after "+420 ", so a phone "+420 567 …" gives a fax
        // starting with 567 with new random digits after them; braced arguments are evaluated left
        // to right, so this draw follows the phone's.
        cu.id = insertRow(
            c, "Adresar",
            {{"Nazev", cu.nazev},
             {"Ulice", cu.ulice},
             {"Psc", cu.psc},
             {"Misto", cu.misto},
             {"Stat", QStringLiteral("Česká republika")},
             {"ICO", cu.ico},
             {"DIC", cu.dic},
             {"Telefon", phone},
             {"Fax", a.fax ? phoneNumber(rng, phone.mid(5, 3).remove(QLatin1Char(' '))) : QString()},
             {"Email", email},
             {"WWW", domain.isEmpty() ? QString() : QStringLiteral("www.") + domain},
             {"Poznamka", QString::fromUtf8(a.poznamka)},
             {"EANKod", QString()},
             {"Zprava", QString::fromUtf8(a.zprava)},
             {"CenHladina", cu.cenHladina}});
        // Only the first contact gets the address telephone, is marked Zobrazit and becomes the
        // offer contact text.
        bool first = true;
        for (const ContactDef& k : a.contacts) {
            // The login joins the ASCII lower-case first name and surname with a dot, so Lenka
            // Marková at elmont-vysocina.cz gets lenka.markova@elmont-vysocina.cz.
            const QString login = asciiLower(QString::fromUtf8(k.jmeno)) + QLatin1Char('.') +
                                  asciiLower(QString::fromUtf8(k.prijmeni));
            // Each contact is tied to its address through CisloAdr and draws its own mobile
            // number.
            insertRow(c, "Kontakty",
                      {{"CisloAdr", cu.id},
                       {"TitulPred", QString::fromUtf8(k.titulPred)},
                       {"TitulZa", QString::fromUtf8(k.titulZa)},
                       {"Prijmeni", QString::fromUtf8(k.prijmeni)},
                       {"Jmeno", QString::fromUtf8(k.jmeno)},
                       {"Ulice", QString()},
                       {"PSC", QString()},
                       {"Misto", QString()},
                       {"Telefon", first ? phone : QString()},
                       {"Mobil", mobile(rng)},
                       {"Email", domain.isEmpty() ? QString() : login + QLatin1Char('@') + domain},
                       {"Poznamka", QString()},
                       {"Funkce", QString::fromUtf8(k.funkce)},
                       {"Zobrazit", first}});
            // The contact text has the same form that offers store in AdrKontakt.
            if (first)
                cu.kontakt = contactText(k);
            // Later contacts of this address get no telephone and are not shown.
            first = false;
        }
        // The customer is appended after its contacts are stored, so kontakt is already filled.
        out.push_back(cu);
    }
    // One customer abroad: an intra-community supply is exempt from VAT.
    {
        // The Slovak customer has fixed values only and draws nothing from the generator; its
        // Zprava asks for a 0 % rate, which the offer to it sets with vatFree lines.
        Customer cu;
        cu.nazev = QStringLiteral("ELEKTROMONT Žilina s.r.o.");
        cu.ulice = QStringLiteral("Hlinkova 1843/22");
        cu.psc = QStringLiteral("010 01");
        cu.misto = QStringLiteral("Žilina");
        cu.ico = QStringLiteral("46815274");
        cu.dic = QStringLiteral("SK2023581946");
        cu.cenHladina = QStringLiteral("VO");
        cu.id = insertRow(
            c, "Adresar",
            {{"Nazev", cu.nazev},
             {"Ulice", cu.ulice},
             {"Psc", cu.psc},
             {"Misto", cu.misto},
             {"Stat", QStringLiteral("Slovensko")},
             {"ICO", cu.ico},
             {"DIC", cu.dic},
             {"Telefon", QStringLiteral("+421 41 562 3180")},
             {"Fax", QString()},
             {"Email", QStringLiteral("objednavky@elektromont-za.sk")},
             {"WWW", QStringLiteral("www.elektromont-za.sk")},
             {"Poznamka", QStringLiteral("Dodání do jiného členského státu EU – fakturovat bez DPH.")},
             {"EANKod", QString()},
             {"Zprava", QStringLiteral("Zahraniční odběratel: u položek nastavit sazbu DPH 0 %.")},
             {"CenHladina", cu.cenHladina}});
        insertRow(c, "Kontakty",
                  {{"CisloAdr", cu.id},
                   {"TitulPred", QStringLiteral("Ing.")},
                   {"TitulZa", QString()},
                   {"Prijmeni", QStringLiteral("Kováčik")},
                   {"Jmeno", QStringLiteral("Peter")},
                   {"Ulice", QString()},
                   {"PSC", QString()},
                   {"Misto", QString()},
                   {"Telefon", QStringLiteral("+421 41 562 3181")},
                   {"Mobil", QStringLiteral("+421 905 418 276")},
                   {"Email", QStringLiteral("peter.kovacik@elektromont-za.sk")},
                   {"Poznamka", QString()},
                   {"Funkce", QStringLiteral("obchodný riaditeľ")},
                   {"Zobrazit", true}});
        // Written by hand in the form contactText produces: title, surname, first name.
        cu.kontakt = QStringLiteral("Ing. Kováčik Peter");
        out.push_back(cu);
    }
    // The foreign customer is the last element.
    return out;
}

} // namespace orv::demo

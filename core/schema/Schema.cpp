#include "core/schema/Schema.h"

#include "core/db/Connection.h"

namespace orv::schema {

namespace {

using T = ColumnType;

Column key() { return {"ID", T::Key}; }
Column integer(const char* n) { return {n, T::Integer}; }
Column real(const char* n) { return {n, T::Float}; }
Column boolean(const char* n) { return {n, T::Boolean}; }
Column date(const char* n) { return {n, T::DateTime}; }
Column text(const char* n, int length, bool upper = false) { return {n, T::Text, length, upper}; }
Column memo(const char* n) { return {n, T::Memo}; }
Column picture(const char* n) { return {n, T::Picture}; }

// Texts whose length the data model leaves open get room for what is stored
// in them (labels of setting keys, password hashes, file names).
constexpr int kOpenText = 255;

Table settingsTable(const char* name, bool withProfile, bool memoValue) {
    Table t{name, {key(), integer("IDHodnoty"), text("Popis", kOpenText)}};
    t.columns.push_back(memoValue ? memo("Hodnota") : text("Hodnota", kOpenText));
    if (withProfile)
        t.columns.push_back(text("Konfigurace", 10));
    return t;
}

std::vector<Table> buildShared() {
    return {
        {"Verze", {integer("VerID")}},
        {"Login",
         {key(),
          integer("UzivID"),
          text("Jmeno", 50),
          text("Konfigurace", 10, true),
          text("Pwd", kOpenText),
          boolean("Administrator_AR"),
          integer("Nabidky_AR"),
          integer("Adresar_AR"),
          integer("Cenik_AR"),
          integer("Poznamky_AR"),
          integer("SeznamAgend_AR"),
          integer("Import_AR"),
          boolean("HromadnePreceneni_AR"),
          boolean("HromadneNastaveni_AR"),
          boolean("UdajeFirma_AR"),
          boolean("GlobalniNastaveni_AR"),
          boolean("UzivatelskeNastaveni_AR"),
          boolean("VytvoreniZalohy_AR"),
          boolean("ObnoveniZalohy_AR"),
          boolean("NakupniCeny_AR"),
          boolean("Zamky_AR"),
          boolean("VsechnyNabidky_AR"),
          text("PrefiltrNabidkyVytvorID_AR", 255),
          text("Telefon", 50),
          text("Email", 50)}},
        settingsTable("Uzivatelske", true, false),
        {"KonfigTab", {key(), integer("IDZalohy")}},
        {"Mista", {key(), text("PSC", 10), text("Misto", 50)}},
        {"Poznamky",
         {key(), text("Nazev", 50), memo("Detail"), text("Firma", kOpenText), boolean("ZobrazOst"),
          integer("VytvorID"), boolean("Vyrizeno")}},
        {"Sestavy",
         {key(), text("Nazev", 50), text("Soubor", 255), text("Popis", 255), integer("IDModulu"),
          integer("TypSest")}},
    };
}

std::vector<Table> buildCompany() {
    std::vector<Column> zasoby{key(),
                               integer("Sklad"),
                               integer("Skupina"),
                               text("Popis", 50),
                               text("Katalog", 20),
                               text("BarCode", 20),
                               text("PLU", 6),
                               text("Zkratka", 20),
                               memo("Poznamka"),
                               text("TextMJ", 10),
                               real("NakCena"),
                               real("PrCenaBDPH"),
                               real("PrCenaSDPH"),
                               boolean("SDPH"),
                               real("SazbaDPH"),
                               boolean("Nakladova"),
                               integer("Zaok"),
                               boolean("Prepocitat"),
                               integer("TypHodnoty"),
                               real("Marze"),
                               real("Rabat"),
                               text("CenSkupina", 10)};
    static const char* const levelNames[3][4] = {{"CenHlad1", "PrCenaBDPH1", "PrCenaSDPH1", "SDPH1"},
                                                 {"CenHlad2", "PrCenaBDPH2", "PrCenaSDPH2", "SDPH2"},
                                                 {"CenHlad3", "PrCenaBDPH3", "PrCenaSDPH3", "SDPH3"}};
    for (const auto& level : levelNames) {
        zasoby.push_back(text(level[0], 10));
        zasoby.push_back(real(level[1]));
        zasoby.push_back(real(level[2]));
        zasoby.push_back(boolean(level[3]));
    }
    for (const Column& c : {boolean("Chyba"), date("Znacka"), text("Identif", 255), text("Dostupnost", 1),
                            text("Obrazek", 30)})
        zasoby.push_back(c);

    return {
        {"Verze", {integer("VerID")}},
        settingsTable("Nastaveni", false, false),
        {"ImgData", {key(), integer("IDHodnoty"), text("Popis", kOpenText), picture("Hodnota")}},
        {"CisRady",
         {key(), text("PrefixOzn", 5, true), integer("Cislo"), integer("PocetMist"), text("ModulOzn", 10)}},
        settingsTable("Uzivatelske", true, false),
        settingsTable("UzivMemo", true, true),
        {"Filtry", {key(), integer("IDModulu"), text("Nazev", 50), text("Konfigurace", 10), memo("Hodnota")}},
        {"Import",
         {key(), integer("TypOperace"), memo("Nastaveni"), text("Nazev", kOpenText), text("Popis", kOpenText)}},
        {"Akce",
         {key(), integer("ObjectType"), integer("ObjectID"), integer("ActionType"), integer("UserID"),
          text("UserName", 50), date("ActionDate"), text("Description", 255), memo("ActionData1"),
          memo("ActionData2")}},
        {"Adresar",
         {key(), text("Nazev", 50), text("Ulice", 30), text("Psc", 10), text("Misto", 40), text("Stat", 20),
          text("ICO", 10), text("DIC", 20), text("Telefon", 30), text("Fax", 30), text("Email", 50),
          text("WWW", 50), memo("Poznamka"), text("EANKod", 20), text("Zprava", 255), text("CenHladina", 10),
          date("Znacka")}},
        {"Kontakty",
         {key(), integer("CisloAdr"), text("TitulPred", 15), text("TitulZa", 20), text("Prijmeni", 30),
          text("Jmeno", 20), text("Ulice", 30), text("PSC", 10), text("Misto", 40), text("Telefon", 30),
          text("Mobil", 30), text("Email", 50), memo("Poznamka"), text("Funkce", 35), boolean("Zobrazit")}},
        {"Dokumenty", {key(), integer("CisloAdr"), text("Popis", 50), text("Soubor", 255)}},
        {"Nabidky",
         {key(),
          text("Doklad", 10),
          text("Popis", 50),
          text("ZpPlatby", 20),
          text("Doprava", 20),
          date("DatVystaveni"),
          date("DatVyrizeni"),
          date("DatPlatnosti"),
          integer("AdrCislo"),
          text("AdrNazev", 50),
          text("AdrUlice", 30),
          text("AdrPsc", 10),
          text("AdrMisto", 40),
          text("AdrICO", 10),
          text("AdrDIC", 20),
          text("AdrKontakt", 85),
          text("Nadpis", 50),
          memo("TextPred"),
          memo("TextZa"),
          memo("Poznamka"),
          integer("IDStav"),
          real("SazDPHZakl"),
          real("SazDPHSniz"),
          integer("NabZaok"),
          real("Celkem"),
          real("CelkemBDPH"),
          real("Zisk"),
          real("CelkemNC"),
          boolean("CenHladAdr"),
          text("CenHladina", 10),
          integer("VytvorID"),
          integer("UpravID"),
          text("Vytvoril", 50),
          boolean("Zamek")}},
        {"NabPolozky",
         {key(),
          integer("CisloNab"),
          integer("Poradi"),
          integer("CisloKarty"),
          integer("CisloSkladu"),
          integer("CisloSkup"),
          text("Popis", 50),
          text("Katalog", 20),
          text("BarCode", 20),
          text("PLU", 6),
          text("Zkratka", 20),
          memo("Poznamka"),
          text("MJ", 10),
          real("PocetMJ"),
          real("NakCena"),
          real("ProdCena"),
          boolean("SDPH"),
          real("SazbaDPH"),
          real("Sleva"),
          real("Marze"),
          real("Rabat"),
          integer("Zaok"),
          real("ProdCenaPo"),
          real("PCBDPHMJ"),
          real("PCSDPHMJ"),
          real("PCBDPHPOL"),
          real("PCSDPHPOL"),
          real("VyseDPHMJ"),
          real("VyseDPHPol"),
          real("ZiskMJ"),
          real("ZiskPol"),
          text("CenHladina", 10),
          boolean("Nakladova"),
          boolean("IgnorHr"),
          text("Identif", 255),
          boolean("Nadpisova"),
          boolean("Textova")}},
        {"DokumentyNab", {key(), integer("CisloNab"), text("Popis", 50), text("Soubor", 255)}},
        {"NabSablony",
         {key(), text("Zkratka", 10, true), text("Nazev", 50), text("Nadpis", 50), memo("TextPred"),
          memo("TextZa")}},
        {"Sklady", {key(), text("Nazev", 30), integer("Poradi")}},
        {"Skupiny", {key(), integer("Sklad"), text("Nazev", 50), text("Kod", 10, true), boolean("Zakladni")}},
        {"Zasoby", zasoby},
        {"CenHlad",
         {key(), text("Zkratka", 10), text("Popis", 50), real("Hodnota"), boolean("SDPH"), boolean("Prepocitat"),
          integer("Zaok"), integer("TypHodnoty"), integer("VychCena")}},
        {"CenSkup",
         {key(), text("Zkratka", 10), text("Popis", 50), real("Marze"), real("Rabat"), boolean("SDPH"),
          boolean("Prepocitat"), integer("Zaok"), boolean("Vlastni"), integer("TypHodnoty")}},
        {"CenSkupPol",
         {key(), integer("IDCenSkup"), text("Zkratka", 10), real("Hodnota"), integer("TypHodnoty"),
          integer("VychCena"), boolean("Prevzato"), integer("Zaok"), boolean("Prepocitat"), boolean("SDPH")}},
        {"SezIdentif", {key(), text("Zkratka", 10, true), text("Popis", 50), boolean("Nepouzivat")}},
    };
}

} // namespace

const Column* Table::column(const QString& n) const {
    for (const Column& c : columns)
        if (n.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const std::vector<Table>& sharedTables() {
    static const std::vector<Table> t = buildShared();
    return t;
}

const std::vector<Table>& companyTables() {
    static const std::vector<Table> t = buildCompany();
    return t;
}

const std::vector<Table>& tables(DatabaseKind kind) {
    return kind == DatabaseKind::Shared ? sharedTables() : companyTables();
}

const Table* findTable(DatabaseKind kind, const QString& name) {
    for (const Table& t : tables(kind))
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QString storedTypeName(const Column& c) {
    switch (c.type) {
    case T::Key:
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case T::Integer:
        return QStringLiteral("INTEGER");
    case T::Float:
        return QStringLiteral("DOUBLE");
    case T::Boolean:
        return QStringLiteral("BIT");
    case T::DateTime:
        return QStringLiteral("DATETIME");
    case T::Text:
        return QStringLiteral("TEXT(%1)").arg(c.length);
    case T::Memo:
        return QStringLiteral("LONGTEXT");
    case T::Picture:
        return QStringLiteral("BLOB");
    }
    return {};
}

QString createTableSql(const Table& table) {
    QString sql = QStringLiteral("CREATE TABLE ") + QLatin1String(table.name) + QStringLiteral(" (");
    bool first = true;
    for (const Column& c : table.columns) {
        if (!first)
            sql += QStringLiteral(", ");
        first = false;
        sql += QLatin1String(c.name) + QLatin1Char(' ') + storedTypeName(c);
    }
    return sql + QLatin1Char(')');
}

namespace {

// Child rows are read by their owner: an offer's items and links, an
// address's contacts and links, a price group's levels.
struct ChildIndex {
    const char* name;
    const char* table;
    const char* column;
};
constexpr ChildIndex kChildIndexes[] = {
    {"NabPolozkyCisloNab", "NabPolozky", "CisloNab"},  {"DokumentyNabCisloNab", "DokumentyNab", "CisloNab"},
    {"KontaktyCisloAdr", "Kontakty", "CisloAdr"},      {"DokumentyCisloAdr", "Dokumenty", "CisloAdr"},
    {"CenSkupPolIDCenSkup", "CenSkupPol", "IDCenSkup"},
};

} // namespace

void EnsureCompanyIndexes(db::Connection& connection) {
    for (const ChildIndex& i : kChildIndexes) {
        if (!connection.hasIndex(QLatin1String(i.name)) && connection.hasTable(QLatin1String(i.table)))
            connection.execute(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                                   .arg(QLatin1String(i.name), QLatin1String(i.table), QLatin1String(i.column)));
    }
}

void createSchema(db::Connection& connection, DatabaseKind kind) {
    for (const Table& t : tables(kind))
        connection.execute(createTableSql(t));
    if (kind == DatabaseKind::Company) {
        connection.execute(QStringLiteral("CREATE INDEX ObjectTypeAndID ON Akce (ObjectType,ObjectID)"));
        EnsureCompanyIndexes(connection);
    }
    connection.execute(QStringLiteral("INSERT INTO Verze (VerID) VALUES (:VerID)"),
                       {{QStringLiteral("VerID"), kind == DatabaseKind::Shared ? kSharedVersion : kCompanyVersion}});
}

void CreateEmptyDatabase(const QString& file, DatabaseKind kind) {
    db::Connection c;
    c.open(file, db::Connection::OpenMode::Create);
    db::Transaction tx(c);
    createSchema(c, kind);
    if (kind == DatabaseKind::Shared)
        c.execute(QStringLiteral("INSERT INTO KonfigTab (IDZalohy) VALUES (:IDZalohy)"), {{QStringLiteral("IDZalohy"), 1}});
    tx.commit();
}

} // namespace orv::schema

#include "import/ItemsImportFileParser.h"

#include "core/UserSettings.h"
#include "tests/support/OpenedCompany.h"
#include "tests/support/ScriptedPort.h"

#include <gtest/gtest.h>

#include <QFile>

namespace orv::importing {
namespace {

using test::ScriptedPort;
using Kind = test::ScriptedPort::Kind;

const QString kFixtures = QStringLiteral(ORV_IMPORT_FIXTURES);

// A table given row by row, for the source kinds whose files the test need not write.
class TableSource final : public Source {
public:
    TableSource(QStringList columns, std::vector<Row> rows) : m_columns(std::move(columns)), m_rows(std::move(rows)) {}
    QString fileName() const override { return QStringLiteral("tabulka"); }
    QStringList tables() const override { return {QStringLiteral("T")}; }
    QString defaultTable() const override { return QStringLiteral("T"); }
    bool openTable(const QString&, bool) override { return true; }
    QStringList columns() const override { return m_columns; }
    Read readRow(Row& row) override {
        if (m_next >= m_rows.size())
            return Read::End;
        row = m_rows[m_next++];
        return Read::Row;
    }
    qint64 rowNumber() const override { return static_cast<qint64>(m_next); }
    QString error() const override { return {}; }

private:
    QStringList m_columns;
    std::vector<Row> m_rows;
    std::size_t m_next = 0;
};

OpenSource table(QStringList columns, std::vector<Row> rows) {
    return [=](const QString&) { return OpenedSource{std::make_unique<TableSource>(columns, rows), {}}; };
}

Value t(const char* text) { return Value::text(QString::fromUtf8(text)); }

struct Expected {
    int record;
    QString key;
    double quantity;
};

void expectRows(const TItemsImportFileParser& parser, const std::vector<Expected>& expected, const std::string& what) {
    ASSERT_EQ(parser.rows().size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(parser.rows()[i].record, expected[i].record) << what << " row " << i;
        EXPECT_EQ(parser.rows()[i].key, expected[i].key) << what << " row " << i;
        EXPECT_DOUBLE_EQ(parser.rows()[i].quantity, expected[i].quantity) << what << " row " << i;
    }
}

ItemsImportSettings columns(ItemsSourceKind kind, const QString& key, const QString& quantity = {}) {
    ItemsImportSettings s;
    s.fileFormat = kind;
    s.fileName = kFixtures + QStringLiteral("/workbook.xlsx");
    s.dataFieldKey = key;
    s.dataFieldPocetMJ = quantity;
    s.useDefaultPocetMJ = quantity.isEmpty();
    return s;
}

TEST(ItemsImportFileParser, OkChecksComeInOrderWithTheirMessages) {
    const QString missing = kFixtures + QStringLiteral("/neni.xlsx");
    auto with = [](ItemsImportSettings s, auto change) {
        change(s);
        return s;
    };
    const ItemsImportSettings sheet = columns(ItemsSourceKind::Workbook, QStringLiteral("1"), QStringLiteral("2"));
    const struct {
        const char* what;
        ItemsImportSettings values;
        QString message; // empty: accepted
    } cases[] = {
        {"complete", sheet, {}},
        {"no file name before anything else",
         with(sheet, [](auto& s) { s.fileName = QStringLiteral("  "); s.dataFieldKey.clear(); }),
         QStringLiteral("Zadejte název zdrojového souboru.")},
        {"file missing", with(sheet, [&](auto& s) { s.fileName = missing; }),
         QStringLiteral("Zdrojový soubor \"%1\" nebyl nalezen.").arg(missing)},
        {"a folder is no file", with(sheet, [](auto& s) { s.fileName = kFixtures; }),
         QStringLiteral("Zdrojový soubor \"%1\" nebyl nalezen.").arg(kFixtures)},
        {"clipboard needs no file",
         with(sheet, [](auto& s) { s.fileFormat = ItemsSourceKind::Clipboard; s.fileName.clear(); }), {}},
        {"key column blank", with(sheet, [](auto& s) { s.dataFieldKey = QStringLiteral(" "); }),
         QStringLiteral("Určete všechna přiřazení sloupců ve zdroji dat.")},
        {"quantity column blank", with(sheet, [](auto& s) { s.dataFieldPocetMJ.clear(); }),
         QStringLiteral("Určete všechna přiřazení sloupců ve zdroji dat.")},
        {"quantity column unused with the default",
         with(sheet, [](auto& s) { s.dataFieldPocetMJ = QStringLiteral("x"); s.useDefaultPocetMJ = true; }), {}},
        {"blank before not a number",
         with(sheet, [](auto& s) { s.dataFieldKey = QStringLiteral("A"); s.dataFieldPocetMJ.clear(); }),
         QStringLiteral("Určete všechna přiřazení sloupců ve zdroji dat.")},
        {"column as a letter", with(sheet, [](auto& s) { s.dataFieldKey = QStringLiteral("A"); }),
         QStringLiteral("Sloupec ve zdroji dat musí být číslo.")},
        {"column with decimals", with(sheet, [](auto& s) { s.dataFieldPocetMJ = QStringLiteral("1,5"); }),
         QStringLiteral("Sloupec ve zdroji dat musí být číslo.")},
        {"column 0", with(sheet, [](auto& s) { s.dataFieldKey = QStringLiteral("0"); }),
         QStringLiteral("Sloupec ve zdroji dat musí být číslo větší než nula.")},
        {"negative column", with(sheet, [](auto& s) { s.dataFieldPocetMJ = QStringLiteral("-3"); }),
         QStringLiteral("Sloupec ve zdroji dat musí být číslo větší než nula.")},
        {"dBase takes field names",
         with(sheet, [](auto& s) { s.fileFormat = ItemsSourceKind::DBase; s.dataFieldKey = QStringLiteral("KATALOG"); }),
         {}},
    };
    for (const auto& c : cases) {
        ScriptedPort port;
        TItemsImportFileParser parser(port);
        EXPECT_EQ(parser.check(c.values), c.message.isEmpty()) << c.what;
        const QStringList errors = port.texts(Kind::Error);
        EXPECT_EQ(errors, c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.what;
    }
}

TEST(ItemsImportFileParser, SettingsSurviveTheStoreAndUnreadableValuesGiveDefaults) {
    test::OpenedCompany company(test::CompanyOptions().withSettings());
    UserSetting& store = company.userSettings->settings;
    store.load();
    EXPECT_EQ(LoadItemsImportSettings(store), ItemsImportSettings()) << "nothing stored";

    ItemsImportSettings chosen;
    chosen.fileFormat = ItemsSourceKind::DBase;
    chosen.keyField = offers::ItemKeyField::BarCode;
    chosen.fileName = QStringLiteral("/data/Ceník dodavatele.dbf");
    chosen.firstRowIsHeader = false;
    chosen.dataFieldKey = QStringLiteral("EAN");
    chosen.dataFieldPocetMJ = QStringLiteral("MNOZSTVI");
    chosen.useDefaultPocetMJ = false;
    ASSERT_TRUE(SaveItemsImportSettings(store, chosen));
    store.setText(UserKey::ItemsImportFileName, QString()); // the reread must come from the table
    store.load();
    EXPECT_EQ(LoadItemsImportSettings(store), chosen);

    // Each unreadable value falls back to its own default; the others stay.
    const struct {
        UserKey key;
        const char* stored;
        void (*expect)(ItemsImportSettings&);
    } unreadable[] = {
        {UserKey::ItemsImportFileFormat, "3", [](auto& s) { s.fileFormat = ItemsSourceKind::Workbook; }},
        {UserKey::ItemsImportFileFormat, "Excel", [](auto& s) { s.fileFormat = ItemsSourceKind::Workbook; }},
        {UserKey::ItemsImportKeyField, "-1", [](auto& s) { s.keyField = offers::ItemKeyField::Katalog; }},
        {UserKey::ItemsImportKeyField, "5", [](auto& s) { s.keyField = offers::ItemKeyField::Katalog; }},
        {UserKey::ItemsImportFirstRowIsHeader, "ano", [](auto& s) { s.firstRowIsHeader = true; }},
        {UserKey::ItemsImportUseDefaultPocetMJ, "", [](auto& s) { s.useDefaultPocetMJ = true; }},
    };
    for (const auto& u : unreadable) {
        store.load();
        store.setText(u.key, QString::fromUtf8(u.stored));
        ItemsImportSettings expected = chosen;
        u.expect(expected);
        EXPECT_EQ(LoadItemsImportSettings(store), expected) << u.stored;
    }
}

TEST(ItemsImportFileParser, ReadsTheClipboardAsASpreadsheetCopiesIt) {
    const struct {
        const char* what;
        const char* text;
        bool header;
        QString keyColumn;
        QString quantityColumn;
        std::vector<Expected> rows;
        QString message;
    } cases[] = {
        {"header and two rows, default quantity", "Katalog\tPočet\r\nK-1\t3\r\nK-2\t4\r\n", true, QStringLiteral("1"), {},
         {{2, "K-1", 1}, {3, "K-2", 1}}, {}},
        {"quantities with comma or point, no header", "K-1\t2,5\nK-2\t1.25\n", false, QStringLiteral("1"), QStringLiteral("2"),
         {{1, "K-1", 2.5}, {2, "K-2", 1.25}}, {}},
        {"a short line gives an empty key, a missing quantity 0", "a\t4\tK-1\nb\t5\n", false, QStringLiteral("3"),
         QStringLiteral("4"), {{1, "K-1", 0}, {2, "", 0}}, {}},
        {"letters in the second data line", "Klíč\tPočet\nK-1\t1\nK-2\tdva\nK-3\t3\n", true, QStringLiteral("1"), QStringLiteral("2"),
         {{2, "K-1", 1}}, QStringLiteral("Chyba ve zdroji na řádku 3: hodnotu \"dva\" nelze konvertovat na počet mj.")},
        {"a quoted cell keeps its line break and the lines after it their numbers",
         "x\t\"dva\nřádky\"\t2\nK-2\tx\tpět\n", false, QStringLiteral("1"), QStringLiteral("3"),
         {{1, "x", 2}}, QStringLiteral("Chyba ve zdroji na řádku 3: hodnotu \"pět\" nelze konvertovat na počet mj.")},
        {"only the header", "Katalog\n", true, QStringLiteral("1"), {}, {},
         QStringLiteral("Schránka neobsahuje požadovaná data.")},
        {"empty clipboard", "", false, QStringLiteral("1"), {}, {}, QStringLiteral("Schránka neobsahuje požadovaná data.")},
    };
    for (const auto& c : cases) {
        ScriptedPort port;
        TItemsImportFileParser parser(port);
        parser.clipboardText = [&] { return QString::fromUtf8(c.text); };
        ItemsImportSettings s = columns(ItemsSourceKind::Clipboard, c.keyColumn, c.quantityColumn);
        s.firstRowIsHeader = c.header;
        const bool read = parser.accept(s);
        EXPECT_EQ(read, c.message.isEmpty()) << c.what;
        EXPECT_EQ(port.texts(Kind::Error), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.what;
        expectRows(parser, c.rows, c.what);
    }
}

TEST(ItemsImportFileParser, ReadsTheActiveSheetOfAWorkbookWithSheetRowNumbers) {
    ScriptedPort port;
    TItemsImportFileParser parser(port);
    // The active sheet holds a bar code stored as a number in A2, prices in
    // C (row 3 left out) and a text where the fifth row's quantity would be.
    EXPECT_FALSE(parser.accept(columns(ItemsSourceKind::Workbook, QStringLiteral("1"), QStringLiteral("3"))));
    EXPECT_EQ(port.texts(Kind::Error),
              QStringList{QStringLiteral(
                  "Chyba ve zdrojovém souboru na řádku 5: hodnotu \"vzorec\" nelze konvertovat na počet mj.")});
    expectRows(parser, {{2, "8590000000012", 249.9}, {3, "", 0}, {4, QStringLiteral("ABC-ř"), 124.95}}, "workbook");

    port.clear();
    EXPECT_TRUE(parser.accept(columns(ItemsSourceKind::Workbook, QStringLiteral("3"))));
    EXPECT_TRUE(port.texts(Kind::Error).isEmpty());
    expectRows(parser, {{2, "249,9", 1}, {3, "", 1}, {4, "124,95", 1}, {5, "vzorec", 1}}, "number keys");
}

TEST(ItemsImportFileParser, FileSourcesRefuseWhatTheyCannotUse) {
    const QString file = kFixtures + QStringLiteral("/workbook.xlsx");
    const QString openMessage =
        QStringLiteral("Nastala chyba při načítání souboru \"%1\". Zkontrolujte prosím, zda není používán jiným "
                       "programem (např. zda není otevřen v MS Excel, apod.).")
            .arg(QDir::toNativeSeparators(file));
    const std::vector<Row> records = {{t("K-1"), t("2")}, {t("K-2"), t("x")}};
    const struct {
        const char* what;
        ItemsSourceKind kind;
        OpenSource open;
        QString key, quantity;
        bool header;
        std::vector<Expected> rows;
        QString message;
    } cases[] = {
        {"unreadable file", ItemsSourceKind::Workbook,
         [](const QString&) { return OpenedSource{nullptr, QStringLiteral("poškozený soubor")}; },
         QStringLiteral("1"), {}, true, {}, openMessage + QStringLiteral("\npoškozený soubor")},
        {"sheet with only its header", ItemsSourceKind::Workbook, table({}, {{t("Katalog")}}), QStringLiteral("1"), {},
         true, {}, QStringLiteral("Zdrojový soubor neobsahuje požadovaná data.")},
        {"sheet header read as data", ItemsSourceKind::Workbook, table({}, {{t("Katalog")}}), QStringLiteral("1"), {},
         false, {{1, "Katalog", 1}}, {}},
        {"dBase field in other letter case", ItemsSourceKind::DBase, table({"KATALOG", "POCET"}, records),
         QStringLiteral("katalog"), QStringLiteral("Pocet"), true, {{1, "K-1", 2}},
         QStringLiteral("Chyba ve zdrojovém souboru na řádku 2: hodnotu \"x\" nelze konvertovat na počet mj.")},
        {"dBase header box does not apply", ItemsSourceKind::DBase, table({"KATALOG", "POCET"}, records),
         QStringLiteral("KATALOG"), {}, true, {{1, "K-1", 1}, {2, "K-2", 1}}, {}},
        {"dBase key field missing", ItemsSourceKind::DBase, table({"KATALOG", "POCET"}, records),
         QStringLiteral("EAN"), {}, true, {}, QStringLiteral("Sloupec \"EAN\" nebyl ve zdrojovém souboru nalezen.")},
        {"dBase quantity field missing", ItemsSourceKind::DBase, table({"KATALOG"}, {{t("K-1")}}),
         QStringLiteral("KATALOG"), QStringLiteral("MNOZSTVI"), true, {},
         QStringLiteral("Sloupec \"MNOZSTVI\" nebyl ve zdrojovém souboru nalezen.")},
        {"dBase without records", ItemsSourceKind::DBase, table({"KATALOG"}, {}), QStringLiteral("KATALOG"), {}, true,
         {}, QStringLiteral("Zdrojový soubor neobsahuje požadovaná data.")},
    };
    for (const auto& c : cases) {
        ScriptedPort port;
        TItemsImportFileParser parser(port, c.open);
        ItemsImportSettings s = columns(c.kind, c.key, c.quantity);
        s.firstRowIsHeader = c.header;
        EXPECT_EQ(parser.accept(s), c.message.isEmpty()) << c.what;
        EXPECT_EQ(port.texts(Kind::Error), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.what;
        expectRows(parser, c.rows, c.what);
    }
}

TEST(ItemsImportFileParser, CancelKeepsTheSettingsOfBeforeTheDialog) {
    struct View final : ItemsImportFileParserView {
        bool exec(TItemsImportFileParser& parser) override {
            ItemsImportSettings s = parser.settings;
            s.dataFieldKey = QStringLiteral("0");
            EXPECT_FALSE(parser.accept(s));
            s.dataFieldKey = QStringLiteral("1");
            s.firstRowIsHeader = false;
            accepted = parser.accept(s);
            return confirm && accepted;
        }
        bool confirm = false;
        bool accepted = false;
    } view;
    ScriptedPort port;
    TItemsImportFileParser parser(port);
    parser.clipboardText = [] { return QStringLiteral("K-1\nK-2\n"); };
    parser.settings = columns(ItemsSourceKind::Clipboard, QStringLiteral("2"));
    const ItemsImportSettings before = parser.settings;

    EXPECT_FALSE(parser.ShowReaderDialog(view));
    EXPECT_TRUE(view.accepted);
    EXPECT_EQ(parser.settings, before);
    EXPECT_TRUE(parser.rows().empty());

    view.confirm = true;
    EXPECT_TRUE(parser.ShowReaderDialog(view));
    EXPECT_EQ(parser.settings.dataFieldKey, QStringLiteral("1"));
    expectRows(parser, {{1, "K-1", 1}, {2, "K-2", 1}}, "confirmed");
}

} // namespace
} // namespace orv::importing

/*
 * Builds each print module's fixed list of built-in reports, its report type names and file
 * extension, and the user-settings keys that remember its choices. It also proposes names for a
 * copy of a report. The module number decides everything: a number above 100 is an export module
 * that fills spreadsheet templates (".XLS"); any other number uses print definitions (".FRX").
 * Grouped and ungrouped price lists share one layout, and their export variants add one
 * spreadsheet-only row. ProposeCopyNames probes the print folder through ReportFilePath, so its
 * answer depends on which files exist when it is called.
 */
#include "printdialog/Catalogue.h"

#include "core/Paths.h"

#include <QFileInfo>

namespace orv::printdialog {

namespace {

// Every row built here has original set to true, which is what later stops it from being edited,
// renamed or deleted. The type defaults to 1, and the UTF-8 literals are converted to QString
// here.
ReportRow builtIn(const char* nazev, const char* soubor, const char* popis, int type = 1) {
    return ReportRow{true, QString::fromUtf8(nazev), QString::fromUtf8(soubor), QString::fromUtf8(popis),
                     type};
}

// Seven type-1 offer layouts followed by the offer list as type 2. This matches the two names
// ReportTypeNames gives this module, since type = position + 1.
std::vector<ReportRow> offers() {
    return {
        builtIn("Nabídka standardní", "_NABKSP",
                "Nabídka s vyčíslením slevy a případnou poznámkou pod položkou"),
        builtIn("Nabídka standardní bez poznámek", "_NABKS",
                "Nabídka s vyčíslením slevy a skrytou poznámkou pod položkou"),
        builtIn("Nabídka standardní s obrázky", "_NABKSPO",
                "Nabídka s tiskem obrázků, které lze připojit k ceníkovým položkám"),
        builtIn("Nabídka bez tisku slev", "_NABKP", "Nabídka bez slevy a s případnou poznámkou pod položkou"),
        builtIn("Nabídka bez tisku slev a poznámek", "_NABK",
                "Nabídka bez slevy a skrytou poznámkou pod položkou"),
        builtIn("Nabídka bez cen položek", "_NABKPC",
                "Nabídka bez cen položek (tiskne se pouze celková cena nabídky)"),
        builtIn("Nabídka bez cen položek a poznámek", "_NABKC",
                "Nabídka se skrytou poznámkou pod položkou a bez cen položek (tiskne se pouze celková cena "
                "nabídky)"),
        builtIn("Seznam nabídek", "_NABSZ", "Seznam nabídek dle filtru", 2),
    };
}

// The price lists with groups; `comment` adds the spreadsheet-only row.
std::vector<ReportRow> grouped(bool comment) {
    // These description texts are shared by a plain row and its "with note" row. The note row is
    // formed by appending the note sentence to the same text.
    const char* base = "Ceník rozdělený na skladové skupiny obsahuje Popis, Katalog, Cenu bez a s DPH.";
    const char* d4 =
        "Dealerský ceník rozdělený na skladové skupiny obsahuje Popis a max. 4 ceny nadefinované "
        "před tiskem.";
    const char* d6 =
        "Dealerský ceník rozdělený na skladové skupiny obsahuje Popis a max. 6 cen nadefinovaných "
        "před tiskem.";
    // Appending to a QByteArray temporary keeps constData() valid until the full expression ends,
    // which is after builtIn has copied the text into a QString.
    const QByteArray note = " Pod položkou se tiskne Poznámka.";
    std::vector<ReportRow> rows{
        builtIn("Standardní ceník", "_CENSK", base),
        builtIn("Standardní ceník s poznámkou", "_CENSKP", (QByteArray(base) + note).constData()),
    };
    // The comment row is used only by export modules and is placed third, right after the two
    // standard rows.
    if (comment)
        rows.push_back(builtIn("Standardní ceník s pozn. (komentář)", "_CENSKP2",
                               (QByteArray(base) + " Poznámka jako komentář buňky.").constData()));
    rows.push_back(builtIn("Dealerský 4 sloupce", "_CEND4SK", d4));
    rows.push_back(
        builtIn("Dealerský 4 sloupce s poznámkou", "_CEND4SKP", (QByteArray(d4) + note).constData()));
    rows.push_back(builtIn("Dealerský 6 sloupců", "_CEND6SK", d6));
    rows.push_back(
        builtIn("Dealerský 6 sloupců s poznámkou", "_CEND6SKP", (QByteArray(d6) + note).constData()));
    return rows;
}

// Mirrors grouped() with the texts and file names of the price list without groups; the file names
// lack the "SK" part.
std::vector<ReportRow> ungrouped(bool comment) {
    const char* base = "Ceník bez skladových skupin obsahuje Popis, Katalog, Cenu bez a s DPH.";
    const char* d4 =
        "Dealerský ceník bez skladových skupin obsahuje Popis a max. 4 ceny nadefinované před tiskem.";
    const char* d6 =
        "Dealerský ceník bez skladových skupin obsahuje Popis a max. 6 cen nadefinovaných před tiskem.";
    const QByteArray note = " Pod položkou se tiskne Poznámka.";
    std::vector<ReportRow> rows{
        builtIn("Standardní ceník", "_CEN", base),
        builtIn("Standardní ceník s poznámkou", "_CENP", (QByteArray(base) + note).constData()),
    };
    if (comment)
        rows.push_back(builtIn("Standardní ceník s pozn. (komentář)", "_CENP2",
                               (QByteArray(base) + " Poznámka jako komentář.").constData()));
    rows.push_back(builtIn("Dealerský 4 sloupce", "_CEND4", d4));
    rows.push_back(
        builtIn("Dealerský 4 sloupce s poznámkou", "_CEND4P", (QByteArray(d4) + note).constData()));
    rows.push_back(builtIn("Dealerský 6 sloupců", "_CEND6", d6));
    rows.push_back(
        builtIn("Dealerský 6 sloupců s poznámkou", "_CEND6P", (QByteArray(d6) + note).constData()));
    return rows;
}

} // namespace

// With the Module enum this is true only for ModuleExportGrouped (102) and ModuleExportUngrouped
// (103).
bool IsExportModule(int module) {
    return module > 100;
}

QString ReportExtension(int module) {
    return IsExportModule(module) ? QStringLiteral(".XLS") : QStringLiteral(".FRX");
}

// Each export module shares its type name with its print counterpart. An unknown module gets an
// empty list.
QStringList ReportTypeNames(int module) {
    switch (module) {
    case ModuleOffers:
        return {QStringLiteral("Nabídka"), QStringLiteral("Seznam nabídek")};
    case ModulePriceListGrouped:
    case ModuleExportGrouped:
        return {QStringLiteral("Ceník se skupinami")};
    case ModulePriceListUngrouped:
    case ModuleExportUngrouped:
        return {QStringLiteral("Ceník bez skupin")};
    case ModuleAddresses:
        return {QStringLiteral("Seznam adresáře")};
    case ModuleNote:
        return {QStringLiteral("Poznámka")};
    default:
        return {};
    }
}

// Only the export modules get the extra comment row (grouped(true), ungrouped(true)). An unknown
// module has no built-in rows.
std::vector<ReportRow> BuiltInReports(int module) {
    switch (module) {
    case ModuleOffers:
        return offers();
    case ModulePriceListGrouped:
        return grouped(false);
    case ModuleExportGrouped:
        return grouped(true);
    case ModulePriceListUngrouped:
        return ungrouped(false);
    case ModuleExportUngrouped:
        return ungrouped(true);
    case ModuleAddresses:
        return {builtIn("Seznam adresáře", "_ADRSZ", "Jednořádkový seznam adres"),
                builtIn("Adresní karty", "_ADRSZKT", "Detailní seznam adres")};
    case ModuleNote:
        return {builtIn("Poznámka", "_POZN", "Karta poznámky")};
    default:
        return {};
    }
}

// Print modules remember a report and a printer; export modules remember a report and an export
// file but no printer. The grouped and ungrouped price lists share one printer key.
ModuleKeys KeysOfModule(int module) {
    switch (module) {
    case ModuleOffers:
        return {UserKey::OfferPrintForm, UserKey::OfferPrinterIndex, std::nullopt};
    case ModulePriceListGrouped:
        return {UserKey::PriceListGroupedPrintForm, UserKey::PriceListPrinterIndex, std::nullopt};
    case ModulePriceListUngrouped:
        return {UserKey::PriceListUngroupedPrintForm, UserKey::PriceListPrinterIndex, std::nullopt};
    case ModuleAddresses:
        return {UserKey::AddressPrintForm, UserKey::AddressPrinterIndex, std::nullopt};
    case ModuleNote:
        return {UserKey::NotePrintForm, UserKey::NotePrinterIndex, std::nullopt};
    case ModuleExportGrouped:
        return {UserKey::PriceListGroupedExportForm, std::nullopt, UserKey::PriceListGroupedExportFile};
    case ModuleExportUngrouped:
        return {UserKey::PriceListUngroupedExportForm, std::nullopt, UserKey::PriceListUngroupedExportFile};
    default:
        return {};
    }
}

bool IsPlainReportFileName(const QString& name) {
    return IsPlainFileName(name);
}

// The extension comes from the module, so the same soubor names a different file for a print
// module and for an export module.
QString ReportFilePath(const QString& printFolder, const QString& soubor, int module) {
    return fileInFolder(printFolder, soubor + ReportExtension(module));
}

// Example: source "_CENSK[2]" gives base "CENSK". If CENSK[2].FRX exists and CENSK[3].FRX does
// not, the result is file "CENSK[3]" and name "Standardní ceník[3]". The report name is only cut
// at "[", not trimmed or upper-cased.
CopyNames ProposeCopyNames(const ReportRow& source, const QString& printFolder, int module) {
    QString base = source.soubor.trimmed().toUpper();
    if (base.startsWith(QLatin1Char('_')))
        base.remove(0, 1);
    base = base.section(QLatin1Char('['), 0, 0);
    // When every candidate from [2] to [998] exists, the loop ends with n = 999, and that name is
    // proposed without being checked.
    int n = 2;
    for (; n < 999; ++n) {
        const QString name = base + QStringLiteral("[%1]").arg(n);
        if (!QFileInfo::exists(ReportFilePath(printFolder, name, module)))
            break;
    }
    const QString suffix = QStringLiteral("[%1]").arg(n);
    return {base + suffix, source.nazev.section(QLatin1Char('['), 0, 0) + suffix};
}

} // namespace orv::printdialog

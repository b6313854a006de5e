#pragma once

// The report catalogue of a print module: the built-in reports, the user
// reports kept in Sestavy of the shared database, their definition files in
// the print folder and the remembered choices of each module.

#include "core/UserSettings.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orv::printdialog {

// Print modules.
enum Module : int {
    ModuleOffers = 1,
    ModulePriceListGrouped = 2,
    ModulePriceListUngrouped = 3,
    ModuleAddresses = 4,
    ModuleNote = 5,
    ModuleExportGrouped = 102,
    ModuleExportUngrouped = 103,
};

// Export modules fill spreadsheet templates: no printer, page range, print
// or preview.
bool IsExportModule(int module);
// ".FRX", or ".XLS" for export modules.
QString ReportExtension(int module);
// The report types a user report of the module may have, in order (type =
// position + 1).
QStringList ReportTypeNames(int module);

// One row of the catalogue as the dialog shows it.
struct ReportRow {
    bool original = false; // built-in
    QString nazev;
    QString soubor; // definition file name without folder and extension
    QString popis;
    int typSest = 1;

    bool operator==(const ReportRow&) const = default;
};

// The module's built-in rows in their fixed order.
std::vector<ReportRow> BuiltInReports(int module);

// The user settings keys of a module; nothing where the module keeps no
// such choice.
struct ModuleKeys {
    std::optional<UserKey> defaultReport;
    std::optional<UserKey> defaultPrinter;
    std::optional<UserKey> exportFile;
};
ModuleKeys KeysOfModule(int module);

// A user report's file name must name a file directly inside the print
// folder: not empty, no folder separator, no "..", no control characters.
bool IsPlainReportFileName(const QString& name);

// The definition file of a report: print folder + name + extension, with
// the name matched without regard to letter case.
QString ReportFilePath(const QString& printFolder, const QString& soubor, int module);

// The file and report names proposed for a copy of `source`: the file name
// upper-cased and trimmed, without one leading "_" and cut before its first
// "[", followed by "[N]" with the smallest N from 2 on whose file does not
// exist yet (at most 999); the report name likewise.
struct CopyNames {
    QString soubor;
    QString nazev;
};
CopyNames ProposeCopyNames(const ReportRow& source, const QString& printFolder, int module);

} // namespace orv::printdialog

#pragma once

// The EDIT operation of the report program: the editor window on the
// definition the system file names, with the report data for the preview.

#include "printing/SystemInfo.h"

#include <QString>

namespace orv::report {

// Builder mode ([CONFIG] BuilderMode in the program folder's Vaspo.ini, the
// same switch the print dialog reads) lets built-in definitions be saved.
bool ReadBuilderMode(const QString& programFolder);

// Runs the editor until its window closes; the exit code of the program.
// Needs a QApplication with a display.
int RunEditor(const printing::SystemInfo& info, const QString& reportFile);

} // namespace orv::report

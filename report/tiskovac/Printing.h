#pragma once

#include "report/Layout.h"

#include <QString>

class QPrinter;

namespace orv::report {

// Sends pages from..to (1-based, clipped) to a prepared printer.  False with
// a Czech reason in *error.
bool PrintLayout(const LayoutResult& layout, QPrinter& printer, int from, int to, QString* error);

// The printer named by the system file (the default printer when the name is
// empty), with the copies set.  False with the reason when it does not exist.
bool SetUpPrinter(QPrinter& printer, const QString& name, int copies, const LayoutResult& layout,
                  QString* error);

} // namespace orv::report

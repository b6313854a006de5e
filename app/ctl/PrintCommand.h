#pragma once

#include "core/Messages.h"

#include <QString>

namespace orv::ctl {

struct PrintRequest {
    QString dataFolder;
    QString company;
    QString offerNumber; // Doklad
    QString report;      // Soubor; empty: the remembered default, else the first built-in
    QString pdfFile;
    QString reportProgram; // the report program beside orvelanctl
    QString programFolder; // its folder: the built-in definitions in RES/FRMRES
    QString tempFolder;    // the temporary work folder of the data files
};

// `orvelanctl print`: writes one offer as a PDF file through the print
// dialog's data files and the report program, without a display.  0 when
// the PDF was written, 1 on a failure (after its message), 2 for a request
// that lacks something.  Built-in definitions missing from the data
// folder's PRINT/ are installed first, as the program's start-up does.
int runPrint(const PrintRequest& request, MessagePort& port);

} // namespace orv::ctl

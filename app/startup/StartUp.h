#pragma once

#include "app/startup/Program.h"

namespace orv::app {

// Reads Vaspo.ini and settles the data folder with its subfolders, asking
// with the data-folder window when needed.  Done, or ProgramEnds after the
// message.
Outcome ReadConfiguration(Program& program, StartUpWindows& windows);

// Writes DataPath, LastDBName, RunPrgFirst and RunPrgSetup.
bool WriteConfiguration(const Program& program);

// Copies every file matching the pattern ("folder/*.rpo", "folder/*.*") into
// the target folder, overwriting.  A pattern that matches nothing copies
// nothing and succeeds; a missing source folder fails.
bool CopyFolderContent(const QString& sourcePattern, const QString& targetFolder);

// Copies every built-in report definition of the program folder
// ("RES/FRMRES/") that the print folder lacks, names compared without regard
// to case; definitions already there (a builder's edits too) stay as they
// are.  A program folder without definitions installs nothing and succeeds.
// False when a copy fails.  The start-up runs it on every start and
// orvelanctl before it prints, so a data folder copied in by an
// administrator prints without the program having opened it first.
bool InstallMissingReports(const QString& programFolder, const QString& printFolder);

// The start-up sequence: configuration, program lock, shared database
// (installed from the template on first use), version check, log-in,
// sample company on first start, the company database.  Done when the
// program may run, ProgramEnds after the message that ends it.
Outcome StartUp(Program& program, StartUpWindows& windows);

// Saves what the run changed: Vaspo.ini, user settings, window placements,
// the backup counter.  The caller ends the event loop.
void ShutDown(Program& program);

} // namespace orv::app

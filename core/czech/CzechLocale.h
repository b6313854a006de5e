#pragma once

class QCoreApplication;

namespace orv::czech {

// The desktop program and the report program are Czech whatever the workstation is set to: numbers and dates in the Czech
// form, and Qt's own texts (file dialogs, the menu of a text field) in Czech.

// Before the application object exists: Qt's dialogs format dates and sizes with the
// workstation's locale, which Qt reads from the environment once.
void PrepareCzechEnvironment();

// Right after the application object exists.  False when Qt's Czech translation file is
// missing; the program then still works, with those few texts in English.
bool UseCzech(QCoreApplication& app);

} // namespace orv::czech

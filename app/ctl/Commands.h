#pragma once

#include "core/Messages.h"
#include "core/ProgramSettings.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace orv::ctl {

struct CompanyFile {
    QString name; // file name without ".MDB", as the program calls the company
    QString file;
};

// The company databases of a data folder: every "*.MDB" (in any letter case)
// except the shared database, sorted by name.
QList<CompanyFile> companyFiles(const QString& dataFolder);

// `orvelanctl info`: prints the databases found with their versions and the
// companies with their display names.  Returns the exit status.
int runInfo(const QString& dataFolder, std::FILE* out, MessagePort& port);

// `orvelanctl upgrade`: version check and upgrade of the shared database and
// of one company (or of every company when none is named).
int runUpgrade(const QString& dataFolder, const QString& company, MessagePort& port);

// `orvelanctl users`: the users with their rights (never a password).
int runUsers(const QString& dataFolder, std::FILE* out, MessagePort& port);

// `orvelanctl users --grant-admin ID` / `--revoke-admin ID`: gives or takes
// the administrator right (never from the last administrator).  Granting is
// the way back into a data folder whose administrators are gone.
int runSetAdministrator(const QString& dataFolder, qint64 uzivId, bool administrator, MessagePort& port);

// `orvelanctl users --delete ID`: deletes a user after the program's
// question (answered only with --yes); never the last administrator.
int runDeleteUser(const QString& dataFolder, qint64 uzivId, MessagePort& port);

// `orvelanctl passwd`: sets the password of one user; the new password is
// given by the caller (read from standard input without echo).
int runPasswd(const QString& dataFolder, qint64 uzivId, const QString& password, MessagePort& port);

// `orvelanctl offers --data DIR --company NAME`: the company's offers for
// scripts, tab-separated with a header line: number, customer, state text,
// total without and with VAT (two decimals, decimal point).
int runOffers(const QString& dataFolder, const QString& company, std::FILE* out, MessagePort& port);

// `orvelanctl ares ICO [--service URL] [--format json|xml]`: what the
// address card would take from the business register, one labelled value
// per line.  0 found, 1 not found or unreadable, 2 not an IČ, 3 the
// register could not be reached.
int runAres(const QString& ico, const RegisterService& service, std::FILE* out, MessagePort& port);

// `orvelanctl ares-check --data DIR --company NAME [--service URL]`: the
// addresses with an IČ whose name, street, postal code or town differ from
// the register, tab-separated with a header line: ID, IČ, then each of the
// four values as the card has it and as the register has it.  The
// company's register settings apply unless overridden.  0 all checked, 1
// some address could not be checked (told on standard error), 3 the
// register could not be reached.
int runAresCheck(const QString& dataFolder, const QString& company, const std::optional<QString>& serviceUrl,
                 const std::optional<RegisterFormat>& format, std::FILE* out, MessagePort& port);

// `orvelanctl maintain --data DIR`: integrity check, re-index and
// compaction of every database of the data folder with sole use of all of
// them.  Prints the report; 0 when every file is sound, 1 when a file
// failed (it is left untouched), 3 when refused because a database is in use.
int runMaintain(const QString& dataFolder, std::FILE* out, MessagePort& port);

// `orvelanctl backup --data DIR --company NAME [--shared] [--to FOLDER]`:
// the backup archive of the window, written while other workstations keep
// working (the databases are copied as consistent snapshots).  Prints the
// archive's path; 0 when it was written and checked, 1 otherwise.
// `backupFolder` is the standard folder (program folder + "ZALOHY/").
int runBackup(const QString& dataFolder, const QString& company, bool shared, const QString& toFolder,
              const QString& backupFolder, std::FILE* out, MessagePort& port);

// `orvelanctl backups --data DIR [--from FOLDER]`: the archives of the
// folder as the restore window lists them, tab-separated with a header.
int runBackups(const QString& dataFolder, const QString& fromFolder, const QString& backupFolder,
               std::FILE* out, MessagePort& port);

// `orvelanctl restore ARCHIVE --data DIR --company NAME [--shared] [--forms]
// --yes`: replaces the company's database (and the shared database, the
// reports) from the archive, all or nothing.  0 restored, 1 failed or not
// confirmed, 3 refused because a workstation has the data folder open.
int runRestore(const QString& archive, const QString& dataFolder, const QString& company, bool shared,
               bool forms, MessagePort& port);

// `orvelanctl reprice --data DIR --company NAME --sheet S [--group G] --purchase-percent P`: a supplier's
// price change: the purchase prices of a sheet (or one of its groups) grow by P per cent and every
// item is recomputed as its card would, in one transaction, after the program's question (answered
// only with --yes). S and G are names (any letter case) or IDs, G also a group's code; P takes a
// decimal comma or point. Prints how many items were repriced; 0 all done, 3 done except items open
// on another workstation (listed, left alone), 1 refused or failed (nothing changed), 2 bad arguments.
int runReprice(const QString& dataFolder, const QString& company, const QString& sheet, const QString& group,
               const QString& purchasePercent, std::FILE* out, MessagePort& port);

} // namespace orv::ctl

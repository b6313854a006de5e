// orvelanctl: administration of a data folder from the command line, with
// the same logic as the desktop program.  It never asks: what the program
// would ask is an error unless --yes is given.
#include "app/ctl/Commands.h"
#include "app/ctl/ConsolePort.h"
#include "app/ctl/PrintCommand.h"
#include "core/Passwords.h"
#include "core/Paths.h"
#include "core/TempFolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {

// One line from standard input; on a terminal without echo and with a prompt.
QString readPassword() {
    // Prompt and echo control apply only to a terminal; piped input is read with no prompt.
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fputs("Nové heslo: ", stderr);
        std::fflush(stderr);
        // The current mode is saved so it can be restored exactly. Only the ECHO bit is cleared,
        // so line editing behaves as before.
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    int c;
    // Reads up to the first newline or end of input. The newline is not kept, and empty input
    // gives an empty password.
    while ((c = std::getchar()) != EOF && c != '\n')
        line.push_back(static_cast<char>(c));
    if (terminal) {
        // The saved mode is restored before anything else. The newline goes to stderr because the
        // user's Enter was not echoed.
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fputs("\n", stderr);
    }
    // Drops a trailing carriage return from CRLF input, so the password doesn't end in \r.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    QString password = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    // The byte buffer is overwritten once the QString holds the text, so it no longer contains the
    // password; the caller wipes the returned string.
    std::fill(line.begin(), line.end(), '\0');
    return password;
}

// Printed on standard error both for --help and for each malformed invocation caught in main.
void usage() {
    std::fputs(
        "Použití:\n"
        "  orvelanctl info --data SLOŽKA\n"
        "      databáze v datové složce, jejich verze a firmy\n"
        "  orvelanctl upgrade --data SLOŽKA [--company NÁZEV] [--yes]\n"
        "      kontrola verze a převod databází na verzi programu\n"
        "  orvelanctl users --data SLOŽKA\n"
        "      uživatelé a jejich přístupová práva\n"
        "  orvelanctl users --data SLOŽKA --grant-admin ID | --revoke-admin ID\n"
        "      přidělení nebo odebrání práv administrátora (nikdy poslednímu administrátorovi)\n"
        "  orvelanctl users --data SLOŽKA --delete ID [--yes]\n"
        "      vyjmutí uživatele (kromě posledního administrátora)\n"
        "  orvelanctl passwd --data SLOŽKA --user ID\n"
        "      nastavení hesla uživatele; heslo se čte ze standardního vstupu\n"
        "  orvelanctl maintain --data SLOŽKA\n"
        "      kontrola celistvosti, přeindexování a zhuštění všech databází (nikdo je nesmí mít otevřené)\n"
        "  orvelanctl offers --data SLOŽKA --company NÁZEV\n"
        "      nabídky firmy oddělené tabulátory: číslo, odběratel, stav, celkem bez DPH a s DPH\n"
        "  orvelanctl ares IČ [--service ADRESA] [--format json|xml]\n"
        "      údaje subjektu z registru ARES, jak by je převzala adresní karta\n"
        "  orvelanctl ares-check --data SLOŽKA --company NÁZEV [--service ADRESA] [--format json|xml]\n"
        "      adresy, jejichž název, ulice, PSČ nebo místo se liší od registru ARES (obě hodnoty)\n"
        "  orvelanctl backup --data SLOŽKA --company NÁZEV [--shared] [--to SLOŽKA]\n"
        "      záloha firmy (se --shared i společných dat) za provozu; vypíše cestu k záložnímu souboru\n"
        "  orvelanctl backups --data SLOŽKA [--from SLOŽKA]\n"
        "      záložní soubory ve složce (bez --from ve standardní složce ZALOHY programu)\n"
        "  orvelanctl restore SOUBOR --data SLOŽKA --company NÁZEV [--shared] [--forms] --yes\n"
        "      obnova firmy (a globální databáze, upravených formulářů) ze zálohy; vše, nebo nic\n"
        "  orvelanctl print --data SLOŽKA --company NÁZEV --offer ČÍSLO [--report SOUBOR] --pdf SOUBOR\n"
        "      nabídka jako PDF; sestava je výchozí sestava nabídek, jinak první programová\n"
        "  orvelanctl reprice --data SLOŽKA --company NÁZEV --sheet LIST [--group SKUPINA]\n"
        "             --purchase-percent P [--yes]\n"
        "      změna nákupních cen listu (skupiny) o P % a přepočet prodejních cen a hladin\n",
        stderr);
}

} // namespace

// Parses once, then dispatches on the first positional argument. ares is handled before the --data
// check because it needs no data folder, and the argument mistakes found here return 2 before any
// command runs.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvelanctl"));

    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("info | upgrade"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("datová složka"),
                                  QStringLiteral("SLOŽKA"));
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("firma"),
                                     QStringLiteral("NÁZEV"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("ID uživatele"),
                                  QStringLiteral("ID"));
    const QCommandLineOption grantAdmin(
        QStringLiteral("grant-admin"), QStringLiteral("přidělit práva administrátora"), QStringLiteral("ID"));
    const QCommandLineOption revokeAdmin(
        QStringLiteral("revoke-admin"), QStringLiteral("odebrat práva administrátora"), QStringLiteral("ID"));
    const QCommandLineOption deleteUser(QStringLiteral("delete"), QStringLiteral("vyjmout uživatele"),
                                        QStringLiteral("ID"));
    const QCommandLineOption service(QStringLiteral("service"), QStringLiteral("adresa služby registru ARES"),
                                     QStringLiteral("ADRESA"));
    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("formát odpovědi registru"),
                                    QStringLiteral("json|xml"));
    const QCommandLineOption shared(QStringLiteral("shared"), QStringLiteral("také společná data"));
    const QCommandLineOption forms(QStringLiteral("forms"),
                                   QStringLiteral("také upravené tiskové formuláře"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("složka pro zálohy"),
                                QStringLiteral("SLOŽKA"));
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("složka se zálohami"),
                                  QStringLiteral("SLOŽKA"));
    const QCommandLineOption offer(QStringLiteral("offer"), QStringLiteral("číslo nabídky"),
                                   QStringLiteral("ČÍSLO"));
    const QCommandLineOption report(QStringLiteral("report"), QStringLiteral("tisková sestava"),
                                    QStringLiteral("SOUBOR"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), QStringLiteral("výstupní soubor PDF"),
                                 QStringLiteral("SOUBOR"));
    const QCommandLineOption sheet(QStringLiteral("sheet"), QStringLiteral("ceníkový list"),
                                   QStringLiteral("LIST"));
    const QCommandLineOption group(QStringLiteral("group"), QStringLiteral("skupina listu"),
                                   QStringLiteral("SKUPINA"));
    const QCommandLineOption purchasePercent(QStringLiteral("purchase-percent"),
                                             QStringLiteral("změna nákupních cen v %"), QStringLiteral("P"));
    const QCommandLineOption yes(QStringLiteral("yes"), QStringLiteral("na otázky odpovídat Ano"));
    // Help is an ordinary option here, so the parser never prints its own help; usage() is shown
    // instead, with status 0.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("nápověda"));
    parser.addOptions({data,   company,         user, grantAdmin, revokeAdmin, deleteUser, service, format,
                       shared, forms,           to,   from,       offer,       report,     pdf,     sheet,
                       group,  purchasePercent, yes,  help});
    // parse() returns false instead of exiting, so an unknown option or a missing option value is
    // reported with the usage text and status 2.
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s\n", parser.errorText().toUtf8().constData());
        usage();
        return 2;
    }
    const QStringList args = parser.positionalArguments();
    // ares and restore take one extra positional argument, the IČ or the archive, and every other
    // command takes exactly one. For example `restore a.zip` passes, but `info x` gives the usage
    // text and 2.
    const bool aresLookup = !args.isEmpty() && args.first() == QLatin1String("ares");
    const bool restore = !args.isEmpty() && args.first() == QLatin1String("restore");
    if (parser.isSet(help) || args.size() != (aresLookup || restore ? 2 : 1)) {
        usage();
        return parser.isSet(help) ? 0 : 2;
    }
    std::optional<orv::RegisterFormat> registerFormat;
    // Checked in any letter case before the command is known, so a bad value gives 2 even for
    // commands that ignore it. When unset it stays nullopt, so the defaults apply.
    if (parser.isSet(format)) {
        const QString f = parser.value(format).toLower();
        if (f != QLatin1String("json") && f != QLatin1String("xml")) {
            std::fputs("Volba --format má hodnotu json nebo xml.\n", stderr);
            return 2;
        }
        registerFormat = f == QLatin1String("xml") ? orv::RegisterFormat::Xml : orv::RegisterFormat::Json;
    }
    if (aresLookup) {
        // Asks the register only; no data folder is involved.
        orv::ctl::ConsolePort port(false);
        orv::RegisterService registerService;
        // Only options actually given override the RegisterService defaults.
        if (parser.isSet(service))
            registerService.baseUrl = parser.value(service);
        if (registerFormat)
            registerService.format = *registerFormat;
        return orv::ctl::runAres(args.at(1), registerService, stdout, port);
    }
    // Every command from here on needs --data, even one whose other options are wrong.
    if (!parser.isSet(data)) {
        std::fputs("Chybí volba --data SLOŽKA.\n", stderr);
        return 2;
    }
    // All commands below share this port, so --yes applies to all of them. The exit status is the
    // command's return value, not the port's problem count.
    orv::ctl::ConsolePort port(parser.isSet(yes));
    const QString command = args.first();
    if (command == QLatin1String("info"))
        return orv::ctl::runInfo(parser.value(data), stdout, port);
    if (command == QLatin1String("upgrade"))
        return orv::ctl::runUpgrade(parser.value(data), parser.value(company), port);
    if (command == QLatin1String("users")) {
        // Counts the change options: none lists the users, exactly one selects the change, and
        // more than one is rejected below with 2.
        const int changes =
            int(parser.isSet(grantAdmin)) + int(parser.isSet(revokeAdmin)) + int(parser.isSet(deleteUser));
        if (changes == 0)
            return orv::ctl::runUsers(parser.value(data), stdout, port);
        // Picks the first option set, in the order grant, revoke, delete. Because change is a
        // reference, later tests compare addresses to tell which option it is.
        const QCommandLineOption& change = parser.isSet(grantAdmin)    ? grantAdmin
                                           : parser.isSet(revokeAdmin) ? revokeAdmin
                                                                       : deleteUser;
        bool ok = false;
        const qint64 id = parser.value(change).toLongLong(&ok);
        // The ID must be a positive integer; `--delete 0`, `--delete -3` and `--delete abc` all
        // give status 2.
        if (changes > 1 || !ok || id <= 0) {
            std::fputs("Zadejte jednu z voleb --grant-admin, --revoke-admin, --delete s číslem uživatele.\n",
                       stderr);
            return 2;
        }
        if (&change == &deleteUser)
            return orv::ctl::runDeleteUser(parser.value(data), id, port);
        // The only remaining cases are grant and revoke, so the address comparison with grantAdmin
        // yields the flag directly.
        return orv::ctl::runSetAdministrator(parser.value(data), id, &change == &grantAdmin, port);
    }
    if (command == QLatin1String("maintain"))
        return orv::ctl::runMaintain(parser.value(data), stdout, port);
    // An unset --service becomes nullopt so the company's register settings apply, while a given
    // but empty value is still passed as set.
    if (command == QLatin1String("ares-check"))
        return orv::ctl::runAresCheck(parser.value(data), parser.value(company),
                                      parser.isSet(service) ? std::optional(parser.value(service))
                                                            : std::nullopt,
                                      registerFormat, stdout, port);
    // The standard backup folder of the program beside this tool.
    const QString backupFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/ZALOHY/");
    // backup and backups both receive the standard folder; an unset --to or --from arrives as an
    // empty string.
    if (command == QLatin1String("backup"))
        return orv::ctl::runBackup(parser.value(data), parser.value(company), parser.isSet(shared),
                                   parser.value(to), backupFolder, stdout, port);
    if (command == QLatin1String("backups"))
        return orv::ctl::runBackups(parser.value(data), parser.value(from), backupFolder, stdout, port);
    // Matched through the flag computed before, which also ensured that args.at(1), the archive,
    // exists.
    if (restore)
        return orv::ctl::runRestore(args.at(1), parser.value(data), parser.value(company),
                                    parser.isSet(shared), parser.isSet(forms), port);
    if (command == QLatin1String("offers"))
        return orv::ctl::runOffers(parser.value(data), parser.value(company), stdout, port);
    if (command == QLatin1String("print")) {
        orv::ctl::PrintRequest request;
        request.dataFolder = parser.value(data);
        request.company = parser.value(company);
        request.offerNumber = parser.value(offer);
        request.report = parser.value(report);
        request.pdfFile = parser.value(pdf);
        // The report program lies beside orvelanctl, as beside the desktop program.
        request.programFolder = orv::NormaliseFolder(QCoreApplication::applicationDirPath());
        request.reportProgram = request.programFolder + QStringLiteral("tiskovac");
        // The export's data files go to this private temporary folder rather than to the data
        // folder.
        request.tempFolder = orv::PrivateTempFolder();
        return orv::ctl::runPrint(request, port);
    }
    if (command == QLatin1String("reprice"))
        return orv::ctl::runReprice(parser.value(data), parser.value(company), parser.value(sheet),
                                    parser.value(group), parser.value(purchasePercent), stdout, port);
    // The user ID is checked before any password is read, so a bad --user fails with 2 without
    // prompting.
    if (command == QLatin1String("passwd")) {
        bool ok = false;
        const qint64 id = parser.value(user).toLongLong(&ok);
        if (!ok || id <= 0) {
            std::fputs("Chybí volba --user ID (číslo uživatele).\n", stderr);
            return 2;
        }
        QString password = readPassword();
        const int status = orv::ctl::runPasswd(parser.value(data), id, password, port);
        // The password is wiped whatever status runPasswd returned.
        orv::WipeString(password);
        return status;
    }
    // Anything not matched above, including a misspelt command, ends with the usage text and
    // status 2.
    std::fprintf(stderr, "Neznámý příkaz: %s\n", command.toUtf8().constData());
    usage();
    return 2;
}

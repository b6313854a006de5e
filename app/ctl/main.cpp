// orvelanctl: administration of a data folder from the command line, with
// the same logic as the desktop program.  It never asks: what the program
// would ask is an error unless --yes is given.
#include "app/ctl/Commands.h"
#include "app/ctl/ConsolePort.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

void usage() {
    std::fputs("Použití:\n"
               "  orvelanctl info --data SLOŽKA\n"
               "      databáze v datové složce, jejich verze a firmy\n"
               "  orvelanctl upgrade --data SLOŽKA [--company NÁZEV] [--yes]\n"
               "      kontrola verze a převod databází na verzi programu\n",
               stderr);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvelanctl"));

    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("info | upgrade"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("datová složka"), QStringLiteral("SLOŽKA"));
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("firma"), QStringLiteral("NÁZEV"));
    const QCommandLineOption yes(QStringLiteral("yes"), QStringLiteral("na otázky odpovídat Ano"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("nápověda"));
    parser.addOptions({data, company, yes, help});
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s\n", parser.errorText().toUtf8().constData());
        usage();
        return 2;
    }
    const QStringList args = parser.positionalArguments();
    if (parser.isSet(help) || args.size() != 1) {
        usage();
        return parser.isSet(help) ? 0 : 2;
    }
    if (!parser.isSet(data)) {
        std::fputs("Chybí volba --data SLOŽKA.\n", stderr);
        return 2;
    }
    orv::ctl::ConsolePort port(parser.isSet(yes));
    const QString command = args.first();
    if (command == QLatin1String("info"))
        return orv::ctl::runInfo(parser.value(data), stdout, port);
    if (command == QLatin1String("upgrade"))
        return orv::ctl::runUpgrade(parser.value(data), parser.value(company), port);
    std::fprintf(stderr, "Neznámý příkaz: %s\n", command.toUtf8().constData());
    usage();
    return 2;
}

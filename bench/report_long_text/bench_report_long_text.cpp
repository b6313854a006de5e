// An offer whose "Text před položkami" (rich text) runs to 5 000, 10 000 and
// 20 000 lines, printed through the built-in definition "_NABKSP": the text
// spans hundreds of pages and is cut between them.  Then the same with the
// plain-text note of an item.  Times the reading of the data file, the
// layout and the drawing into a PDF, the best of several rounds, and the
// ratio of each doubling of the text (2 is linear).
// Usage: bench_report_long_text [rounds]
#include "core/Messages.h"
#include "bench/raw/NullPort.h"
#include "core/ProgramSettings.h"
#include "core/Session.h"
#include "core/db/Connection.h"
#include "core/schema/Schema.h"
#include "printing/DataSetReader.h"
#include "printing/PrintTables.h"
#include "report/Definition.h"
#include "report/Layout.h"
#include "report/Render.h"
#include "tools/mktemplates/DemoCompany.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace orv;

namespace {

using bench::NullPort;

// Plain text of `lines` lines.
QString plainText(int lines) {
    QString text;
    for (int i = 1; i <= lines; ++i)
        text += QStringLiteral("Poznámka %1: dodání do týdne od objednávky, záruka 24 měsíců.\n").arg(i);
    return text;
}

// Rich text of `lines` paragraphs, as the offer card stores it.
QString longText(int lines) {
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 ");
    for (int i = 1; i <= lines; ++i)
        rtf += QStringLiteral("Podm\\'ednka %1: dod\\'e1n\\'ed do t\\'fddne od objedn\\'e1vky, z\\'e1ruka 24 "
                              "m\\'ecs\\'edc\\'f9.\\par ")
                   .arg(i);
    return rtf + QLatin1Char('}');
}

struct Phases {
    double read = 0, layout = 0, pdf = 0;
    int pages = 0;
    double total() const { return read + layout + pdf; }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    report::EnsureReportFonts();

    QTemporaryDir dir;
    const QString company = dir.filePath(QStringLiteral("DEMO.MDB"));
    {
        schema::CreateEmptyDatabase(company, schema::DatabaseKind::Company);
        db::Connection c;
        c.open(company);
        db::Transaction tx(c);
        demo::FillDemoCompany(c);
        tx.commit();
    }
    NullPort port;
    Session session(port);
    session.agenda.open(company);
    ProgramSettings settings;
    settings.companyName = QStringLiteral("Elektro Koval & syn s.r.o.");
    const printing::OfferTables demo = printing::BuildOfferTables(session, settings, 1);

    const report::DefinitionLoad def =
        report::LoadDefinitionFile(QStringLiteral(ORVELAN_REPORT_DEFINITIONS "/_NABKSP.FRX"));
    if (!def.definition) {
        std::fprintf(stderr, "%s\n", qPrintable(def.error));
        return 1;
    }

    struct Scenario {
        const char* title;
        const char* table; // "header" or "items"
        const char* field;
        QString (*text)(int lines);
    };
    const Scenario scenarios[] = {{"\"Text před položkami\" (rich text)", "header", "TextPred", longText},
                                  {"note of an item (plain text)", "items", "Poznamka", plainText}};
    for (const Scenario& scenario : scenarios) {
        std::printf("Offer with a long %s through _NABKSP (best of %d rounds, ms)\n", scenario.title, rounds);
        std::printf("%7s %6s %9s %9s %9s %9s %8s\n", "lines", "pages", "read", "layout", "pdf", "total",
                    "doubling");
        double previous = 0;
        for (const int lines : {5000, 10000, 20000}) {
            printing::OfferTables tables = demo;
            printing::MemTable& table = std::strcmp(scenario.table, "header") == 0 ? tables.header : tables.items;
            // The first ordinary item carries the note; headings and text rows print none.
            int row = 0;
            while (&table == &tables.items && row + 1 < table.rowCount() &&
                   (table.value(row, QStringLiteral("Nadpisova")).toBool() ||
                    table.value(row, QStringLiteral("Textova")).toBool()))
                ++row;
            table.set(row, QString::fromLatin1(scenario.field), scenario.text(lines));
            const QString dataFile = dir.filePath(QStringLiteral("report"));
            QFile::remove(dataFile);
            auto builder = printing::OfferDataSet(tables);
            if (!builder.SaveToFile(dataFile)) {
                std::fprintf(stderr, "%s\n", qPrintable(builder.lastError()));
                return 1;
            }
            Phases best;
            double bestTotal = 1e300;
            for (int round = 0; round < rounds; ++round) {
                Phases ph;
                QElapsedTimer t;
                t.start();
                const printing::DataSetReadResult read = printing::ReadDataSetFile(dataFile);
                ph.read = t.nsecsElapsed() / 1e6;
                if (!read.dataSet) {
                    std::fprintf(stderr, "%s\n", qPrintable(read.error));
                    return 1;
                }
                t.restart();
                const report::LayoutResult layout = report::LayoutReport(*def.definition, *read.dataSet);
                ph.layout = t.nsecsElapsed() / 1e6;
                t.restart();
                QString error;
                if (!report::ExportPdf(layout, dir.filePath(QStringLiteral("text.pdf")), &error)) {
                    std::fprintf(stderr, "%s\n", qPrintable(error));
                    return 1;
                }
                ph.pdf = t.nsecsElapsed() / 1e6;
                ph.pages = static_cast<int>(layout.pages.size());
                if (ph.total() < bestTotal) {
                    bestTotal = ph.total();
                    best = ph;
                }
            }
            std::printf("%7d %6d %9.1f %9.1f %9.1f %9.1f", lines, best.pages, best.read, best.layout, best.pdf,
                        best.total());
            if (previous > 0)
                std::printf(" %8.2f", best.total() / previous);
            std::printf("\n");
            previous = best.total();
        }
    }
    std::printf("doubling: time of the row / time of the row above (2 is linear)\n");
    return 0;
}

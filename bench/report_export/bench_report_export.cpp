// PDF export of offers of 100, 1 000 and 10 000 items through the built-in
// definition "_NABKSP": the report data file written by the program, read
// back by the report program, laid out and drawn into a PDF, phase by phase.
// Beside it the same table drawn with bare QPdfWriter/QPainter as a careful
// engineer would without a report engine: items in native arrays, one
// pre-built font per column, fixed row height, the column header repeated on
// each page, numbers formatted by QLocale; no wrapping, no conditions, no
// header block.  The best of several rounds counts.  Prints the times, the
// ratio to the bare drawing, and the ratio of 10 000 to 1 000 items.
// Usage: bench_report_export [rounds]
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
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>

using namespace orv;

namespace {

using bench::NullPort;

// The items of a real offer repeated to `count`, numbered so every row differs.
printing::OfferTables scaled(const printing::OfferTables& demo, int count) {
    printing::OfferTables t = demo;
    printing::MemTable items(demo.items.name());
    for (const printing::FieldDef& f : demo.items.fields())
        items.addField(f);
    items.reserve(count);
    const int popis = items.fieldIndex(QStringLiteral("Popis"));
    const int poradi = items.fieldIndex(QStringLiteral("Poradi"));
    for (int i = 0; i < count; ++i) {
        printing::MemTable::Row row = demo.items.rows()[static_cast<std::size_t>(i % demo.items.rowCount())];
        row[static_cast<std::size_t>(popis)] =
            row[static_cast<std::size_t>(popis)].toString() + QStringLiteral(" (%1)").arg(i + 1);
        row[static_cast<std::size_t>(poradi)] = i + 1;
        items.appendRow(std::move(row));
    }
    t.items = std::move(items);
    return t;
}

struct RawItem {
    QString popis;
    QString mj;
    double pocet, cena, sazba, celkemB, celkemS;
};

// The bare drawing of the same item table.
double rawExport(const std::vector<RawItem>& items, const QString& path) {
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QPdfWriter writer(&file);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&writer);
    const double mm = 1200 / 25.4;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(133);
    QFont bold = font;
    bold.setBold(true);
    const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
    const double left = 15 * mm, top = 12 * mm, bottom = (297 - 20) * mm, row = 5 * mm;
    const double x[] = {0, 68, 84, 93, 125, 135, 157, 180};
    const auto cell = [&](int c, double y, const QString& text, bool right) {
        p.drawText(QRectF(left + x[c] * mm, y, (x[c + 1] - x[c]) * mm, row),
                   (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
    };
    const auto header = [&](double y) {
        p.setFont(bold);
        const char* titles[] = {"Popis", "Množství",       "MJ",          "Cena/MJ",
                                "DPH",   "Celkem bez DPH", "Celkem s DPH"};
        for (int c = 0; c < 7; ++c)
            cell(c, y, QString::fromUtf8(titles[c]), c != 0 && c != 2);
        p.setFont(font);
        return y + row;
    };
    double y = header(top);
    for (const RawItem& it : items) {
        if (y + row > bottom) {
            writer.newPage();
            y = header(top);
        }
        cell(0, y, it.popis, false);
        cell(1, y, czech.toString(it.pocet), true);
        cell(2, y, it.mj, false);
        cell(3, y, czech.toString(it.cena, 'f', 2), true);
        cell(4, y, czech.toString(it.sazba) + QStringLiteral(" %"), true);
        cell(5, y, czech.toString(it.celkemB, 'f', 2), true);
        cell(6, y, czech.toString(it.celkemS, 'f', 2), true);
        y += row;
    }
    p.end();
    file.close();
    return timer.nsecsElapsed() / 1e6;
}

struct Phases {
    double write = 0, read = 0, layout = 0, pdf = 0;
    int pages = 0;
    double total() const { return write + read + layout + pdf; }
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
    const QString shared = dir.filePath(QStringLiteral("Global.MDB"));
    {
        schema::CreateEmptyDatabase(company, schema::DatabaseKind::Company);
        schema::CreateEmptyDatabase(shared, schema::DatabaseKind::Shared);
        db::Connection c;
        c.open(company);
        db::Transaction tx(c);
        demo::FillDemoCompany(c);
        tx.commit();
    }
    NullPort port;
    Session session(port);
    session.agenda.open(company);
    session.global.open(shared);
    ProgramSettings settings;
    settings.companyName = QStringLiteral("Elektro Koval & syn s.r.o.");
    const printing::OfferTables demo = printing::BuildOfferTables(session, settings, 1);

    const report::DefinitionLoad def =
        report::LoadDefinitionFile(QStringLiteral(ORVELAN_REPORT_DEFINITIONS "/_NABKSP.FRX"));
    if (!def.definition) {
        std::fprintf(stderr, "%s\n", qPrintable(def.error));
        return 1;
    }

    std::printf("PDF export of an offer through _NABKSP (best of %d rounds, ms)\n", rounds);
    std::printf("%7s %6s %8s %8s %8s %8s %9s %9s %7s\n", "items", "pages", "write", "read", "layout", "pdf",
                "total", "bare pdf", "ratio");
    double total1000 = 0, total10000 = 0;
    for (const int count : {100, 1000, 10000}) {
        const printing::OfferTables tables = scaled(demo, count);
        std::vector<RawItem> raw;
        raw.reserve(static_cast<std::size_t>(count));
        const printing::MemTable& it = tables.items;
        for (int r = 0; r < it.rowCount(); ++r)
            raw.push_back({it.value(r, QStringLiteral("Popis")).toString(),
                           it.value(r, QStringLiteral("MJ")).toString(),
                           it.value(r, QStringLiteral("PocetMJ")).toDouble(),
                           it.value(r, QStringLiteral("PCBDPHMJ")).toDouble(),
                           it.value(r, QStringLiteral("SazbaDPH")).toDouble(),
                           it.value(r, QStringLiteral("PCBDPHPOL")).toDouble(),
                           it.value(r, QStringLiteral("PCSDPHPOL")).toDouble()});
        Phases best{1e18, 1e18, 1e18, 1e18, 0};
        double bestTotal = std::numeric_limits<double>::max();
        double bestRaw = std::numeric_limits<double>::max();
        for (int round = 0; round < rounds; ++round) {
            Phases ph;
            QElapsedTimer t;
            const QString dataFile = dir.filePath(QStringLiteral("report"));
            t.start();
            auto builder = printing::OfferDataSet(tables);
            if (!builder.SaveToFile(dataFile)) {
                std::fprintf(stderr, "%s\n", qPrintable(builder.lastError()));
                return 1;
            }
            ph.write = t.nsecsElapsed() / 1e6;
            t.restart();
            const printing::DataSetReadResult read = printing::ReadDataSetFile(dataFile);
            ph.read = t.nsecsElapsed() / 1e6;
            if (!read.dataSet)
                return 1;
            t.restart();
            const report::LayoutResult layout = report::LayoutReport(*def.definition, *read.dataSet);
            ph.layout = t.nsecsElapsed() / 1e6;
            t.restart();
            QString error;
            if (!report::ExportPdf(layout, dir.filePath(QStringLiteral("ours.pdf")), &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
            ph.pdf = t.nsecsElapsed() / 1e6;
            ph.pages = static_cast<int>(layout.pages.size());
            if (ph.total() < bestTotal) {
                bestTotal = ph.total();
                best = ph;
            }
            bestRaw = std::min(bestRaw, rawExport(raw, dir.filePath(QStringLiteral("raw.pdf"))));
        }
        std::printf("%7d %6d %8.1f %8.1f %8.1f %8.1f %9.1f %9.1f %7.2f\n", count, best.pages, best.write,
                    best.read, best.layout, best.pdf, best.total(), bestRaw, best.total() / bestRaw);
        if (count == 1000)
            total1000 = best.total();
        if (count == 10000)
            total10000 = best.total();
    }
    std::printf("10 000 : 1 000 items = %.2f (linear would be 10)\n", total10000 / total1000);
    return 0;
}

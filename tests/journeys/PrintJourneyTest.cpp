// An offer printed as a person prints it on a workstation without a
// printer: the offer list, "Tisk", "Uložit do PDF…", and the real report
// program writes the PDF.

#include "core/ProgramSettings.h"
#include "printdialog/ModuleData.h"
#include "report/Expression.h"
#include "tests/support/Journey.h"
#include "tests/support/PdfText.h"
#include "ui/PrintService.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

TEST(PrintJourney, AnOfferSavedAsPdfThroughTheReportProgram) {
    Journey journey;
    ASSERT_TRUE(journey.start());
    Session& session = journey.program().session();
    const QString number = QStringLiteral("NB00013");
    const QString customer = QStringLiteral("Elektro Bláha Pardubice s.r.o.");
    const db::ResultSet offer = session.agenda.select(
        QStringLiteral("SELECT AdrNazev, Celkem FROM Nabidky WHERE Doklad = :D"), {{QStringLiteral("D"), number}});
    ASSERT_EQ(offer.rowCount, 1) << "the sample company's offers changed";
    ASSERT_EQ(offer.at(0, 0).toString(), customer);
    // The total as the offer's print shows it: Czech grouping, the currency after it.
    const QString total = report::FormatNumber(offer.at(0, 1).toDouble(), 2) + QLatin1Char(' ') +
                          printdialog::CompanySettings(session).currencySymbol;

    const QString pdf = journey.tempRoot() + QStringLiteral("nabídka NB00013.pdf");
    ui::PrintService* printing = journey.program().printService();
    ASSERT_TRUE(printing);
    QStringList asked;
    printing->choosePdfFile = [&](const QString& suggested) {
        asked << suggested;
        return pdf;
    };

    journey.in(kMainWindow, [](QWidget* main) { press(main, "btnMenuNabidky"); });
    journey.in("TfrmNabidky", [&](QWidget* list) {
        const int doklad = columnTitled(list, "grNabidky", QStringLiteral("Doklad"));
        ASSERT_GE(doklad, 0);
        ASSERT_TRUE(selectRow(list, "grNabidky", doklad, number));
        press(list, "btnTisk");
    });
    journey.in("TfrmTisk", [&](QWidget* print) {
        // The offer's own reports come first; the standard one is current.
        EXPECT_EQ(textOf(print, "lblPopis"),
                  QStringLiteral("Nabídka s vyčíslením slevy a případnou poznámkou pod položkou"));
        journey.port().answer(false); // not marked as sent now
        press(print, "btnUlozitPdf");
    });
    // The dialog closes once the report program has written the file.
    journey.in("TfrmNabidky", [](QWidget* list) { press(list, "btnZavrit"); });
    journey.run();

    EXPECT_EQ(asked.size(), 1);
    ASSERT_TRUE(QFileInfo(pdf).isFile()) << journey.port().shown().join(QLatin1Char('\n')).toStdString();
    const QString text = ReadPdfText(pdf).all;
    EXPECT_TRUE(text.contains(customer)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Celkem k úhradě s DPH ") + total)) << total.toStdString() << "\n"
                                                                                << text.toStdString();
    EXPECT_TRUE(text.contains(number)) << text.toStdString();
    EXPECT_TRUE(journey.port().texts(ScriptedPort::Kind::Error).isEmpty())
        << journey.port().shown().join(QLatin1Char('\n')).toStdString();
}

// The print dialog "Tisk" and the report properties dialog, driven through
// their object names, with a stand-in report program.
#include "core/Session.h"
#include "core/TableStamps.h"
#include "core/schema/CompanyDatabase.h"
#include "printdialog/PrintDialog.h"
#include "printing/DataSetReader.h"
#include "printing/SystemInfo.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"
#include "tests/ui/ModalWindows.h"
#include "ui/NumberEdit.h"
#include "ui/PrintService.h"
#include "ui/TfrmAdresar.h"
#include "ui/TfrmNabidky.h"
#include "ui/TfrmSestVlast.h"
#include "ui/TfrmTisk.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::ui;
using namespace orv::printdialog;
using test::child;
using test::onModal;
using Kind = test::ScriptedPort::Kind;

namespace {

// Each test gets a fresh session on a temporary data folder, with the shared and company databases
// open, an empty .FRX file for every built-in report of the offers module, and a print environment
// of two printers. port is declared before session, so it is built first and the initialiser list
// can hand it to session.
class PrintWindows : public ::testing::Test {
protected:
    PrintWindows() : session(port) {
        session.dataFolder = data.path();
        session.programFolder = data.path();
        // The lock and print folders must exist on disk before use, because the report files below
        // are written straight into printFolder.
        QDir().mkpath(session.lockFolder());
        QDir().mkpath(session.printFolder());
        session.global.open(data.createShared());
        session.companyName = QStringLiteral("DEMO");
        data.createCompany();
        session.tableStamps = InstallTableStamps(session);
        // A company that fails to open records a failure but does not stop construction, so each
        // test still runs and reports its own expectations as well.
        if (OpenCompanyDatabase(session) != Outcome::Done)
            ADD_FAILURE() << "company not opened";
        // Opening a QFile write-only creates it empty, so every row of the built-in catalogue has
        // a file of its soubor name with the .FRX extension in the print folder.
        for (const ReportRow& r : BuiltInReports(ModuleOffers)) {
            QFile f(session.printFolder() + r.soubor + QStringLiteral(".FRX"));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        env.printFolder = session.printFolder();
        env.tempFolder = data.path() + QStringLiteral("tmp/");
        QDir().mkpath(env.tempFolder);
        // The report program's path comes from the STANDIN_REPORT_PROGRAM macro, fixed when the
        // test is compiled.
        env.reportProgram = QStringLiteral(STANDIN_REPORT_PROGRAM);
        // Index 0 of this list is the system default, so the dialog starts on the first printer,
        // and picking index 1 in a test sends the second name to the report program.
        env.printers = QStringList{QStringLiteral("Kancelář"), QStringLiteral("Sklad")};
        env.systemDefaultPrinter = 0;
        // The report program writes its records into this folder, one set per run numbered from 1,
        // which recordedSystem and the file checks read back. The path goes through the
        // environment because the program runs as a separate process.
        record = data.path() + QStringLiteral("recorded/");
        qputenv("STANDIN_RECORD_DIR", record.toUtf8());
        // 400 ms keeps each run going past the check that one test makes 150 ms after pressing
        // Tisk.
        qputenv("STANDIN_SLEEP_MS", "400");
    }
    // Only the sleep time is reset, because one test raises it to 120000 ms and the process
    // environment outlives the fixture. STANDIN_RECORD_DIR is set again by each constructor.
    ~PrintWindows() override { qunsetenv("STANDIN_SLEEP_MS"); }

    // Shows the dialog of the offers module and runs `action` while it is up.
    void show(std::function<void(TfrmTisk&)> action, const QString& filter = {}) {
        // The window lives on this stack frame, so it and its properties window are destroyed when
        // show returns.
        TfrmTisk window(port);
        // Rejecting the dialog when the action left it open ends the modal run, so ShowPrintDialog
        // returns.
        window.onShown = [&](TfrmTisk& w) {
            // Keys reach only the active window.
            QApplication::setActiveWindow(&w);
            action(w);
            if (w.isVisible())
                w.reject();
        };
        // The dataset factory ignores its int argument and gives a builder named "ReportDataset"
        // on each call. Both windows are passed in so the dialog uses these instances and their
        // hooks.
        ShowPrintDialog(
            session, ModuleOffers, filter,
            [](int) { return printing::TMemTable2DotNetBuilder(QStringLiteral("ReportDataset")); },
            {&window, &window.propertiesWindow()}, env);
    }

    // Reads the record of report program run number `call`. A missing or unreadable file records a
    // failure with its read error and returns a default SystemInfo, so the caller's field checks
    // fail instead of using a missing data set.
    printing::SystemInfo recordedSystem(int call) const {
        const auto read =
            printing::ReadDataSetFile(record + QString::number(call) + QStringLiteral(".system"));
        EXPECT_TRUE(read.dataSet) << read.error.toStdString();
        QString error;
        return read.dataSet ? printing::ReadSystemInfo(*read.dataSet, &error).value_or(printing::SystemInfo{})
                            : printing::SystemInfo{};
    }

    test::TempData data;
    test::ScriptedPort port;
    Session session;
    PrintEnvironment env;
    QString record;
};

// Focus and select-all come first, so the typed keys replace the field's text rather than add to
// it, and they pass through the field's own key handling.
void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

TEST_F(PrintWindows, DialogShowsTheCatalogueAndFollowsTheCurrentReport) {
    // ran proves the action was called at all; if the dialog never showed, no expectation inside
    // it could fail.
    bool ran = false;
    show([&](TfrmTisk& w) {
        ran = true;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Tisk"));
        EXPECT_EQ(child<QLabel>(&w, "lblNapoveda")->text(),
                  QStringLiteral(
                      "Vyberte ze seznamu požadovanou tiskovou sestavu a klepněte na Tisk nebo Náhled."));
        auto* list = child<QTableWidget>(&w, "grSestava");
        const std::vector<ReportRow> builtIn = BuiltInReports(ModuleOffers);
        // The catalogue lists the built-in reports in BuiltInReports order, one row each, with the
        // name in column 1.
        ASSERT_EQ(list->rowCount(), static_cast<int>(builtIn.size()));
        for (int r = 0; r < list->rowCount(); ++r)
            EXPECT_EQ(list->item(r, 1)->text(), builtIn[r].nazev);
        auto* popis = child<QLabel>(&w, "lblPopis");
        // The first row is current when the dialog opens, so the description label shows its
        // popis.
        EXPECT_EQ(popis->text(), builtIn[0].popis);
        auto* mail = child<QGroupBox>(&w, "gbPridavneFunkce");
        EXPECT_TRUE(mail->isVisible());
        // The list report: its description, and no e-mail line.
        list->setCurrentCell(7, 1);
        EXPECT_EQ(popis->text(), QStringLiteral("Seznam nabídek dle filtru"));
        EXPECT_FALSE(mail->isVisible());

        auto* printer = child<QComboBox>(&w, "cbxTiskarna");
        // The two entries come from env.printers, and Kancelář is current because
        // systemDefaultPrinter is 0.
        EXPECT_EQ(printer->count(), 2);
        EXPECT_EQ(printer->currentText(), QStringLiteral("Kancelář"));

        // The catalogue buttons come with the box.
        auto* copy = child<QToolButton>(&w, "btnKopie");
        // The catalogue buttons stay hidden until chckUpravit is set.
        EXPECT_FALSE(copy->isVisible());
        child<QCheckBox>(&w, "chckUpravit")->setChecked(true);
        const std::pair<const char*, const char*> captions[] = {
            {"btnKopie", "Vytvořit kopii tiskové sestavy"},
            {"btnEditor", "Upravit tiskovou sestavu v editoru formulářů"},
            {"btnVyjmout", "Vyjmout tiskovou sestavu"},
            {"btnVlastnosti", "Vlastnosti tiskové sestavy"},
            {"btnPridat", "Přidat novou sestavu z disku"}};
        for (const auto& [name, caption] : captions) {
            auto* b = child<QToolButton>(&w, name);
            EXPECT_TRUE(b->isVisible()) << name;
            EXPECT_EQ(b->text(), QString::fromUtf8(caption)) << name;
            // The caption is shown whole, not cut by the dialog's width.
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text())) << name;
        }
        // With a printer the dialog says nothing of its absence.
        EXPECT_FALSE(child<QLabel>(&w, "lblBezTiskarny")->isVisible());
        EXPECT_TRUE(child<QPushButton>(&w, "btnTisk")->isEnabled());

        // Esc closes the dialog.
        QTest::keyClick(&w, Qt::Key_Escape);
        // Esc rejects the dialog here, so the isVisible check in onShown finds it closed and does
        // not reject it a second time.
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_TRUE(ran);
}

TEST_F(PrintWindows, PrintWaitsForTheReportProgramWithTheControlsDisabled) {
    // Both flags are read after show returns, because the timer's lambda and the click both run
    // inside the dialog.
    bool disabledMeanwhile = false;
    bool closedAfter = false;
    show([&](TfrmTisk& w) {
        // Index 1 is Sklad, which the record of run 1 must name as printerName.
        child<QComboBox>(&w, "cbxTiskarna")->setCurrentIndex(1);
        typeInto(child<NumberEdit>(&w, "edtOdStranky"), QStringLiteral("2"));
        typeInto(child<NumberEdit>(&w, "edtDoStranky"), QStringLiteral("5"));
        typeInto(child<NumberEdit>(&w, "edtPocetKopii"), QStringLiteral("3"));
        // Looked at while the report program runs.
        QTimer::singleShot(150, &w, [&] {
            disabledMeanwhile = !child<QTableWidget>(&w, "grSestava")->isEnabled() &&
                                !child<QPushButton>(&w, "btnTisk")->isEnabled() &&
                                !child<QGroupBox>(&w, "gbTiskarna")->isEnabled() &&
                                !child<QGroupBox>(&w, "gbRozsah")->isEnabled() && w.isVisible();
        });
        child<QPushButton>(&w, "btnTisk")->click();
        // The click returns only when the report program has finished, and a finished print closes
        // the dialog.
        closedAfter = !w.isVisible();
    });
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_TRUE(closedAfter);
    // Run 1 is the only run, and the typed 2, 5 and 3 come back as the page range and the number
    // of copies.
    const printing::SystemInfo info = recordedSystem(1);
    EXPECT_EQ(info.operationType, QStringLiteral("PRINT"));
    EXPECT_EQ(info.printerName, QStringLiteral("Sklad"));
    EXPECT_EQ(info.pageRangeFrom, 2);
    EXPECT_EQ(info.pageRangeTo, 5);
    EXPECT_EQ(info.pageCopies, 3);
}

// A report program that does not finish is ended from the dialog, by its
// button or by Esc; the dialog stays, usable again.
TEST_F(PrintWindows, UkoncitTiskEndsAReportProgramThatDoesNotFinish) {
    // The program now runs far longer than the test, so only the stop path can end it.
    qputenv("STANDIN_SLEEP_MS", "120000");
    env.stopGraceMs = 300;
    // One fixture serves both passes, and port.clear() keeps the previous pass from counting
    // toward the single Information message expected below.
    for (const bool byEsc : {false, true}) {
        SCOPED_TRACE(byEsc ? "Esc" : "Ukončit tisk");
        port.clear();
        bool offeredMeanwhile = false;
        bool usableAfter = false;
        show([&](TfrmTisk& w) {
            auto* stop = child<QPushButton>(&w, "btnUkoncitTisk");
            EXPECT_FALSE(stop->isVisible());
            // At 300 ms the run is in progress, so the stop button must be offered. The pass then
            // stops the run by Esc or by the button.
            QTimer::singleShot(300, &w, [&] {
                offeredMeanwhile = stop->isVisible() && stop->isEnabled() &&
                                   stop->text() == QStringLiteral("Ukončit tisk") && w.isVisible();
                if (byEsc)
                    QTest::keyClick(&w, Qt::Key_Escape);
                else
                    stop->click();
            });
            // The click returns once the run has been ended. Esc during a run ends only the run,
            // so the dialog must still be up, with its stop button hidden and its controls enabled
            // again.
            child<QPushButton>(&w, "btnTisk")->click();
            usableAfter = w.isVisible() && !stop->isVisible() && child<QPushButton>(&w, "btnTisk")->isEnabled() &&
                          child<QTableWidget>(&w, "grSestava")->isEnabled();
        });
        EXPECT_TRUE(offeredMeanwhile);
        EXPECT_TRUE(usableAfter);
        // Each pass shows exactly one Information message, the stopped-print text.
        EXPECT_EQ(port.texts(Kind::Information), QStringList{PrintDialog::printStoppedText()});
    }
}

TEST_F(PrintWindows, RefusedPageNumberStopsThePreview) {
    show([&](TfrmTisk& w) {
        child<QCheckBox>(&w, "chckUpravit")->setChecked(true);
        auto* from = child<NumberEdit>(&w, "edtOdStranky");
        from->setFocus();
        from->selectAll();
        QTest::keyClicks(from, QStringLiteral("0"));
        // The refused 0 shows one Warning and runs nothing, and the dialog stays open.
        child<QPushButton>(&w, "btnNahled")->click();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(port.texts(Kind::Warning).size(), 1);
        // Alt+N previews once the number is right; the box keeps the dialog open.
        typeInto(from, QStringLiteral("1"));
        // Alt+N triggers the preview once 1 is in the field. A preview leaves the dialog up,
        // unlike a finished print.
        QTest::keyClick(&w, Qt::Key_N, Qt::AltModifier);
        EXPECT_TRUE(w.isVisible());
    });
    // Only one run took place, and it was the preview, because no record numbered 2 exists.
    EXPECT_FALSE(QFile::exists(record + QStringLiteral("2.args")));
    ASSERT_TRUE(QFile::exists(record + QStringLiteral("1.args")));
    EXPECT_EQ(recordedSystem(1).operationType, QStringLiteral("PREVIEW"));
}

TEST_F(PrintWindows, PropertiesDialogAddsAReportFromDisk) {
    {
        // The scope closes the file before the dialog runs, leaving an empty MOJE.FRX in the print
        // folder.
        QFile f(session.printFolder() + QStringLiteral("MOJE.FRX"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    show([&](TfrmTisk& w) {
        child<QCheckBox>(&w, "chckUpravit")->setChecked(true);
        TfrmSestVlast& props = w.propertiesWindow();
        QString chooserFolder;
        // The file chooser is replaced. It is given the print folder and the .FRX extension and
        // returns moje.frx there in lower case, which the dialog shows as MOJE.
        props.chooseFile = [&](const QString& folder, const QString& extension) {
            chooserFolder = folder;
            EXPECT_EQ(extension, QStringLiteral(".FRX"));
            return folder + QStringLiteral("moje.frx");
        };
        props.onShown = [&](TfrmSestVlast& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Vlastnosti tiskové sestavy"));
            EXPECT_EQ(child<QLabel>(&d, "lblDruh")->text(), QStringLiteral("uživatelská"));
            EXPECT_EQ(child<QLineEdit>(&d, "edtTypSouboru")->text(), QStringLiteral(".FRX"));
            // A name beginning "_" is refused and the dialog stays.
            typeInto(child<QLineEdit>(&d, "edtSoubor"), QStringLiteral("_moje"));
            // The field upper-cases what is typed, so _moje shows as _MOJE.
            EXPECT_EQ(child<QLineEdit>(&d, "edtSoubor")->text(), QStringLiteral("_MOJE"));
            typeInto(child<QLineEdit>(&d, "edtNazev"), QStringLiteral("Moje sestava"));
            child<QPushButton>(&d, "btnOK")->click();
            // OK with that name leaves the dialog open and adds the one Information message
            // checked after show returns.
            EXPECT_TRUE(d.isVisible());
            child<QPushButton>(&d, "btnSoubor")->click();
            EXPECT_EQ(child<QLineEdit>(&d, "edtSoubor")->text(), QStringLiteral("MOJE"));
            // Report type index 1 is stored as TypSest 2, as the database check below shows.
            child<QComboBox>(&d, "cbxTypSestavy")->setCurrentIndex(1);
            child<QPushButton>(&d, "btnOK")->click();
            EXPECT_FALSE(d.isVisible());
        };
        child<QToolButton>(&w, "btnPridat")->click();
        EXPECT_EQ(chooserFolder, session.printFolder());
        auto* list = child<QTableWidget>(&w, "grSestava");
        // Eight built-in rows, 0 to 7, plus the new report, which is appended as row 8 and made
        // current.
        ASSERT_EQ(list->rowCount(), 9);
        EXPECT_EQ(list->item(8, 1)->text(), QStringLiteral("Moje sestava"));
        EXPECT_EQ(list->currentRow(), 8);

        // A built-in report's properties are shown only.
        list->setCurrentCell(0, 1);
        // Its kind label reads programová, and OK, the file field, its button and the type box are
        // all disabled, so reject is the only way out.
        props.onShown = [&](TfrmSestVlast& d) {
            EXPECT_EQ(child<QLabel>(&d, "lblDruh")->text(),
                      QStringLiteral("programová (nelze provádět změny)"));
            EXPECT_FALSE(child<QPushButton>(&d, "btnOK")->isEnabled());
            EXPECT_FALSE(child<QLineEdit>(&d, "edtSoubor")->isEnabled());
            EXPECT_FALSE(child<QPushButton>(&d, "btnSoubor")->isEnabled());
            EXPECT_FALSE(child<QComboBox>(&d, "cbxTypSestavy")->isEnabled());
            d.reject();
        };
        child<QToolButton>(&w, "btnVlastnosti")->click();
    });
    EXPECT_EQ(
        port.texts(Kind::Information),
        QStringList{QStringLiteral("Název souboru uživatelské sestavy nesmí začínat znakem \"_\". Opravte "
                                   "název souboru.")});
    // Sestavy holds a single row, the added report with soubor MOJE and type 2; the built-in
    // reports have no rows there.
    const db::ResultSet rs =
        session.global.select(QStringLiteral("SELECT Nazev, Soubor, TypSest FROM Sestavy"));
    ASSERT_EQ(rs.rowCount, 1);
    EXPECT_EQ(rs.at(0, 1).toString(), QStringLiteral("MOJE"));
    EXPECT_EQ(rs.at(0, 2).toInt(), 2);
}

// With an empty printer list and systemDefaultPrinter at -1 the combo is empty, yet the preview
// still runs and records an empty printer name.
TEST_F(PrintWindows, NoPrinterStillPreviews) {
    env.printers.clear();
    env.systemDefaultPrinter = -1;
    show([&](TfrmTisk& w) {
        EXPECT_EQ(child<QComboBox>(&w, "cbxTiskarna")->count(), 0);
        child<QPushButton>(&w, "btnNahled")->click();
    });
    const printing::SystemInfo info = recordedSystem(1);
    EXPECT_EQ(info.operationType, QStringLiteral("PREVIEW"));
    EXPECT_EQ(info.printerName, QString());
}

// Without a printer the dialog says so and "Uložit do PDF…" gets the report
// out through the report program; cancelling the file dialog does nothing.
TEST_F(PrintWindows, NoPrinterSaysSoAndSavesToPdf) {
    env.printers.clear();
    env.systemDefaultPrinter = -1;
    // chosen has no extension; the export file gets .pdf appended, as the checks below expect.
    const QString chosen = data.path() + QStringLiteral("out/nabídka");
    QDir().mkpath(data.path() + QStringLiteral("out"));
    QStringList suggested;
    show([&](TfrmTisk& w) {
        auto* note = child<QLabel>(&w, "lblBezTiskarny");
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->text(), QStringLiteral("Není nainstalována žádná tiskárna – tiskněte do PDF."));
        EXPECT_FALSE(child<QPushButton>(&w, "btnTisk")->isEnabled());
        auto* pdf = child<QPushButton>(&w, "btnUlozitPdf");
        EXPECT_EQ(pdf->text(), QStringLiteral("Uložit do PDF…"));
        // The PDF button is the default button, so Enter in the dialog presses it.
        EXPECT_TRUE(pdf->isDefault());
        // An empty string from the chooser is a cancel: the dialog stays open and no run starts.
        w.choosePdfFile = [&](const QString& proposal) {
            suggested << proposal;
            return QString();
        };
        pdf->click();
        EXPECT_TRUE(w.isVisible());
        w.choosePdfFile = [&](const QString& proposal) {
            suggested << proposal;
            return chosen;
        };
        // The answer is queued before the click because the question comes during it.
        port.answer(false); // not marked as sent
        pdf->click();
    });
    ASSERT_EQ(suggested.size(), 2);
    // Both clicks were offered a file name, and the first one ends with the report's name and
    // .pdf.
    EXPECT_TRUE(suggested[0].endsWith(QStringLiteral("/Nabídka standardní.pdf"))) << suggested[0].toStdString();
    const printing::SystemInfo info = recordedSystem(1);
    // Run 1 is the export, since the cancelled click ran nothing.
    EXPECT_EQ(info.operationType, QStringLiteral("PDFEXPORT"));
    EXPECT_EQ(info.exportFileName, chosen + QStringLiteral(".pdf"));
    EXPECT_TRUE(QFileInfo::exists(chosen + QStringLiteral(".pdf")));
    EXPECT_FALSE(QFileInfo::exists(record + QStringLiteral("2.system"))) << "the cancelled dialog ran nothing";
}

TEST_F(PrintWindows, TiskInTheListsOpensTheDialogOfTheirModule) {
    // One offer and one address are inserted, so each list has a row to act on.
    session.agenda.execute(
        QStringLiteral("INSERT INTO Nabidky (Doklad, AdrNazev, IDStav) VALUES ('N1', 'Alfa', 1)"));
    session.agenda.execute(QStringLiteral("INSERT INTO Adresar (Nazev) VALUES ('Alfa')"));
    QWidget parent;
    // The print service is parented to a local widget, and its printer list is empty for every
    // dialog it opens.
    PrintService service(session, env.tempFolder, false, &parent);
    service.printers = [] { return SystemPrinterList{}; };
    QStringList shown;
    // The hook collects the catalogue names of each dialog the service opens, then rejects the
    // dialog.
    service.onShown = [&](TfrmTisk& w) {
        auto* list = child<QTableWidget>(&w, "grSestava");
        for (int r = 0; r < list->rowCount(); ++r)
            shown << list->item(r, 1)->text();
        w.reject();
    };

    TfrmNabidky offers(session);
    // The list's btnTisk stays hidden until a print service is set.
    EXPECT_FALSE(child<QPushButton>(&offers, "btnTisk")->isVisible());
    offers.setPrintService(&service);
    // onModal acts once TfrmNabidky is shown modally. Alt+T opens the print dialog and Esc closes
    // the list, so OpenOfferList returns.
    onModal("TfrmNabidky", [&](QWidget* w) {
        QTest::keyClick(w, Qt::Key_T, Qt::AltModifier);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    offers.OpenOfferList();
    QStringList expected;
    for (const ReportRow& r : BuiltInReports(ModuleOffers))
        expected << r.nazev;
    EXPECT_EQ(shown, expected);

    // After saving a new offer the list report is not offered.
    shown.clear();
    // printSavedOffer opens the same dialog without the Seznam nabídek row, and every other row
    // keeps its order.
    service.printSavedOffer(1);
    expected.removeAll(QStringLiteral("Seznam nabídek"));
    EXPECT_EQ(shown, expected);

    shown.clear();
    // The address list offers only its own module's two reports.
    TfrmAdresar addresses(session);
    addresses.setPrintService(&service);
    onModal("TfrmAdresar", [&](QWidget* w) {
        child<QPushButton>(w, "btnTisk")->click();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    addresses.ShowAddressList(addressbook::AddressListMode::Browse, true);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Seznam adresáře"), QStringLiteral("Adresní karty")}));
}

} // namespace

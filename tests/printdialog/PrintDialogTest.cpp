// The print dialog on the sample company: the catalogue with user reports,
// remembered choices, the data files handed to a stand-in report program,
// the user reports' properties and what is left behind when it closes.

#include "printdialog/PrintDialog.h"
#include "printdialog/ModuleData.h"

#include "addressbook/AddressBook.h"
#include "core/ProgramSettings.h"
#include "core/Session.h"
#include "core/UserSettings.h"
#include "offers/OfferList.h"
#include "printing/DataSetReader.h"
#include "printing/SystemInfo.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"
#include "tools/mktemplates/DemoCompany.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <gtest/gtest.h>

#include <deque>
#include <cerrno>
#include <csignal>
#include <memory>

using namespace orv;
using namespace orv::printdialog;
using Kind = test::ScriptedPort::Kind;

namespace {

// The window "Tisk": runs the test's script while "shown".
class ScriptedDialog : public PrintDialogView {
public:
    std::function<void(PrintDialog&)> script;
    void exec(PrintDialog& d) override {
        if (script)
            script(d);
    }
    void closeDialog() override { ++closed; }
    void setReportProgramActive(bool on) override {
        active = on;
        activity.push_back(on);
    }
    void keepResponsive() override {
        ++responsive;
        EXPECT_TRUE(active) << "events taken while the controls were enabled";
        if (whileRunning)
            whileRunning();
    }
    // What the user does while the report program runs.
    std::function<void()> whileRunning;
    int closed = 0;
    int responsive = 0;
    bool active = false;
    std::vector<bool> activity;
};

// The properties dialog: records the form it was opened with and presses
// OK with each scripted entry in turn; Storno when the script runs out.
class ScriptedProperties : public ReportPropertiesView {
public:
    std::deque<std::function<void(ReportProperties&)>> entries;
    std::optional<ReportPropertiesForm> opened;
    bool exec(ReportPropertiesForm& form,
              const std::function<bool(const ReportProperties&)>& check) override {
        opened = form;
        while (!entries.empty()) {
            entries.front()(form.values);
            entries.pop_front();
            if (form.okEnabled && check(form.values))
                return true;
        }
        return false;
    }
};

class PrintDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_template = std::make_unique<test::TempData>();
        s_company = s_template->createCompany();
        db::Connection c;
        c.open(s_company);
        db::Transaction tx(c);
        demo::FillDemoCompany(c);
        tx.commit();
    }
    static void TearDownTestSuite() { s_template.reset(); }

    PrintDialogTest() : session(port) {
        session.dataFolder = data.path();
        session.programFolder = data.path();
        session.companyName = QStringLiteral("DEMO");
        QDir().mkpath(session.lockFolder());
        QDir().mkpath(session.printFolder());
        session.global.open(data.createShared());
        QFile::copy(s_company, data.file(QStringLiteral("DEMO.MDB")));
        session.agenda.open(data.file(QStringLiteral("DEMO.MDB")));
        settings = InstallUserSettings(session);
        session.userSettings = settings;
        EXPECT_EQ(session.loadUserSettings(), Outcome::Done);
        for (int module : {1, 4})
            for (const ReportRow& r : BuiltInReports(module))
                writeFile(session.printFolder() + r.soubor + QStringLiteral(".FRX"), r.soubor.toUtf8());
        env.printFolder = session.printFolder();
        env.tempFolder = data.path() + QStringLiteral("tmp/");
        QDir().mkpath(env.tempFolder);
        env.reportProgram = QStringLiteral(STANDIN_REPORT_PROGRAM);
        env.printers = QStringList{QStringLiteral("Kancelář"), QStringLiteral("Sklad")};
        env.systemDefaultPrinter = 1;
        record = data.path() + QStringLiteral("recorded/");
        qputenv("STANDIN_RECORD_DIR", record.toUtf8());
        qunsetenv("STANDIN_SLEEP_MS");
        qunsetenv("STANDIN_IGNORE_TERM");
        views.dialog = &window;
        views.properties = &properties;
    }

    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    }

    void addUserReport(const QString& nazev, const QString& soubor, int module, int type,
                       bool withFile = true) {
        session.global.execute(QStringLiteral("INSERT INTO Sestavy (Nazev, Soubor, Popis, IDModulu, TypSest) "
                                              "VALUES (:N, :S, :P, :M, :T)"),
                               {{QStringLiteral("N"), nazev},
                                {QStringLiteral("S"), soubor},
                                {QStringLiteral("P"), QStringLiteral("popis ") + nazev},
                                {QStringLiteral("M"), module},
                                {QStringLiteral("T"), type}});
        if (withFile)
            writeFile(session.printFolder() + soubor + QStringLiteral(".FRX"), soubor.toUtf8());
    }

    // The offer list stands on offer `id`, in state `state`, unlocked.
    void standOnOffer(qint64 id, int state) {
        session.agenda.execute(QStringLiteral("UPDATE Nabidky SET IDStav = :S, Zamek = False WHERE ID = :ID"),
                               {{QStringLiteral("S"), state}, {QStringLiteral("ID"), id}});
        offers::OfferListState& list = offers::OfferList(session);
        list.list().requery();
        ASSERT_TRUE(list.list().locate(id));
    }

    std::unique_ptr<PrintDialog> offerDialog(qint64 offerId, const QString& filter = {}) {
        return std::make_unique<PrintDialog>(session, ModuleOffers, filter,
                                             OfferReportData(session, programSettings, offerId), views, env);
    }

    QStringList files(const PrintDialog& d) const {
        QStringList out;
        for (const ReportRow& r : d.rows())
            out << r.soubor;
        return out;
    }

    QStringList sestavy(int module) {
        const db::ResultSet rs = session.global.select(
            QStringLiteral("SELECT Soubor FROM Sestavy WHERE IDModulu = :M ORDER BY ID"),
            {{QStringLiteral("M"), module}});
        QStringList out;
        for (int r = 0; r < rs.rowCount; ++r)
            out << rs.at(r, 0).toString();
        return out;
    }

    // The calls the stand-in recorded: arguments, and the data sets it got.
    struct Call {
        QStringList arguments;
        printing::SystemInfo system;
        printing::DataSet report;
    };
    std::vector<Call> calls() const {
        std::vector<Call> out;
        for (int n = 1; QFileInfo::exists(record + QString::number(n) + QStringLiteral(".args")); ++n) {
            const QString prefix = record + QString::number(n);
            Call c;
            QFile f(prefix + QStringLiteral(".args"));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            c.arguments = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            const printing::DataSetReadResult sys =
                printing::ReadDataSetFile(prefix + QStringLiteral(".system"));
            EXPECT_TRUE(sys.dataSet) << sys.error.toStdString();
            QString error;
            if (sys.dataSet)
                c.system = printing::ReadSystemInfo(*sys.dataSet, &error).value_or(printing::SystemInfo{});
            const printing::DataSetReadResult rep =
                printing::ReadDataSetFile(prefix + QStringLiteral(".report"));
            EXPECT_TRUE(rep.dataSet) << rep.error.toStdString();
            if (rep.dataSet)
                c.report = *rep.dataSet;
            out.push_back(std::move(c));
        }
        return out;
    }

    QStringList tempFolderEntries() const {
        return QDir(env.tempFolder).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    static std::unique_ptr<test::TempData> s_template;
    static QString s_company;
    test::TempData data;
    test::ScriptedPort port;
    Session session;
    std::shared_ptr<UserSettings> settings;
    ProgramSettings programSettings;
    PrintEnvironment env;
    QString record;
    ScriptedDialog window;
    ScriptedProperties properties;
    PrintDialogViews views;
};
std::unique_ptr<test::TempData> PrintDialogTest::s_template;
QString PrintDialogTest::s_company;

const QStringList kOfferBuiltIns{"_NABKSP", "_NABKS",  "_NABKSPO", "_NABKP",
                                 "_NABK",   "_NABKPC", "_NABKC",   "_NABSZ"};

TEST_F(PrintDialogTest, CatalogueIsTheBuiltInRowsThenTheUserRowsOfTheModule) {
    addUserReport(QStringLiteral("Moje nabídka"), QStringLiteral("MOJE"), 1, 1);
    addUserReport(QStringLiteral("Adresy"), QStringLiteral("ADRESY"), 4, 1);
    addUserReport(QStringLiteral("Můj seznam"), QStringLiteral("SEZNAM"), 1, 2);
    {
        auto d = offerDialog(13);
        EXPECT_EQ(files(*d), kOfferBuiltIns + QStringList({"MOJE", "SEZNAM"}));
        EXPECT_FALSE(d->rows()[8].original);
        EXPECT_EQ(d->rows()[8].nazev, QStringLiteral("Moje nabídka"));
        EXPECT_EQ(d->currentRow(), 0);
    }
    {
        // Right after saving an offer only reports on one offer are offered.
        auto d = offerDialog(13, QStringLiteral("TypSest=1"));
        QStringList typeOne = kOfferBuiltIns;
        typeOne.removeAll(QStringLiteral("_NABSZ"));
        EXPECT_EQ(files(*d), typeOne + QStringList({"MOJE"}));
    }
}

TEST_F(PrintDialogTest, DefaultReportAndPrinterAreRememberedPerModule) {
    addUserReport(QStringLiteral("Moje nabídka"), QStringLiteral("MOJE"), 1, 1);
    struct Case {
        const char* stored;  // key 3
        const char* printer; // key 4
        int currentRow;
        int selectedPrinter;
    };
    for (const Case& c : {Case{nullptr, nullptr, 0, 1}, Case{"MOJE", "0", 8, 0}, Case{"_NABKP", "-1", 3, 1},
                          Case{"ZMIZELA", "3", 0, -1}}) {
        SCOPED_TRACE(c.stored ? c.stored : "nothing stored");
        UserSetting& s = settings->settings;
        if (c.stored) {
            s.saveNow(UserKey::OfferPrintForm, QString::fromUtf8(c.stored));
            s.saveNow(UserKey::OfferPrinterIndex, QString::fromUtf8(c.printer));
        }
        auto d = offerDialog(13);
        EXPECT_EQ(d->currentRow(), c.currentRow);
        EXPECT_EQ(d->selectedPrinter(), c.selectedPrinter);
    }
    // A printer the list no longer has: the report program gets no name.
    {
        auto d = offerDialog(13);
        d->editCatalogue = true;
        standOnOffer(13, 3);
        d->preview();
        d->close();
        ASSERT_EQ(calls().size(), 1u);
        EXPECT_EQ(calls()[0].system.printerName, QString());
    }

    // Choices made in the dialog are stored under the module's own keys.
    window.script = [](PrintDialog& d) {
        d.setCurrentRow(1);
        d.setDefaultReport();
        d.setSelectedPrinter(0);
        d.setDefaultPrinter();
    };
    port.clear();
    ASSERT_EQ(ShowPrintDialog(session, ModuleAddresses, {}, AddressReportData(session), views, env),
              Outcome::Closed);
    EXPECT_EQ(port.texts(Kind::Information),
              (QStringList{QStringLiteral("Sestava \"Adresní karty\" byla nastavena jako výchozí."),
                           QStringLiteral(
                               "Tiskárna Kancelář byla nastavena jako výchozí pro tuto tiskovou funkci.")}));
    UserSetting& s = settings->settings;
    EXPECT_EQ(s.loadNow(UserKey::AddressPrintForm), QStringLiteral("_ADRSZKT"));
    EXPECT_EQ(s.loadNow(UserKey::AddressPrinterIndex), QStringLiteral("0"));
    // The offers' choices are not touched.
    EXPECT_EQ(s.loadNow(UserKey::OfferPrintForm), QStringLiteral("ZMIZELA"));
    EXPECT_EQ(s.loadNow(UserKey::OfferPrinterIndex), QStringLiteral("3"));
    window.script = [](PrintDialog& d) { d.setCurrentRow(0); };
    ASSERT_EQ(ShowPrintDialog(session, ModuleAddresses, {}, AddressReportData(session), views, env),
              Outcome::Closed);
    EXPECT_EQ(s.loadNow(UserKey::AddressPrintForm), QStringLiteral("_ADRSZKT")) << "browsing is no choice";
    auto d = std::make_unique<PrintDialog>(session, ModuleAddresses, QString(), AddressReportData(session),
                                           views, env);
    EXPECT_EQ(d->current()->soubor, QStringLiteral("_ADRSZKT"));
    EXPECT_EQ(d->selectedPrinter(), 0);
}

TEST_F(PrintDialogTest, MissingDefinitionIsWarnedAndNothingRuns) {
    addUserReport(QStringLiteral("Ztracená"), QStringLiteral("ZTRACENA"), 1, 1, false);
    // A stored name that leads out of the print folder, to a file that is there.
    writeFile(data.path() + QStringLiteral("VENKU.FRX"), "outside");
    addUserReport(QStringLiteral("Venku"), QStringLiteral("../VENKU"), 1, 1, false);
    QFile::remove(session.printFolder() + QStringLiteral("_NABKS.FRX"));
    standOnOffer(13, 0);
    auto d = offerDialog(13);
    d->setCurrentRow(1);
    d->print();
    d->setCurrentRow(8);
    d->preview();
    d->setCurrentRow(9);
    d->print();
    const QString folder = session.printFolder();
    EXPECT_EQ(port.shown(),
              (QStringList{
                  QStringLiteral("warning: Formulářový soubor ") + folder +
                      QStringLiteral("_NABKS.FRX nebyl nalezen !\n\nProveďte reinstalaci programu."),
                  QStringLiteral("warning: Formulářový soubor ") + folder +
                      QStringLiteral("ZTRACENA.FRX nebyl nalezen !"),
                  QStringLiteral("warning: Název souboru sestavy \"../VENKU\" není platný: musí to být jméno "
                                 "souboru přímo ve složce tiskových sestav."),
              }));
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(d->temporaryFiles().isEmpty());
    EXPECT_EQ(window.closed, 0) << "the dialog stays open";
}

TEST_F(PrintDialogTest, PrintHandsTheOfferToTheReportProgramAndOffersToMarkItSent) {
    standOnOffer(13, 0);
    const QString doklad =
        session.agenda.select(QStringLiteral("SELECT Doklad FROM Nabidky WHERE ID = 13")).at(0, 0).toString();
    port.answer(true); // mark it sent
    qputenv("STANDIN_SLEEP_MS", "300");
    auto d = offerDialog(13);
    d->pageFrom = 2;
    d->pageTo = 5;
    d->copies = 3;
    d->print();
    ASSERT_EQ(calls().size(), 1u);
    const Call c = calls()[0];
    const QStringList& temp = d->temporaryFiles();
    ASSERT_EQ(temp.size(), 2);
    // One argument with the exact parameter text; the file names are GUIDs.
    EXPECT_EQ(c.arguments, QStringList{QStringLiteral("?SYSTEMDATA=") + temp[0] +
                                       QStringLiteral("?SYSTEMDATA ?REPORTDATA=") + temp[1] +
                                       QStringLiteral("?REPORTDATA")});
    for (const QString& f : temp) {
        EXPECT_TRUE(f.startsWith(env.tempFolder));
        EXPECT_TRUE(QUuid::fromString(QFileInfo(f).fileName()).isNull() == false) << f.toStdString();
        EXPECT_TRUE(QFileInfo(f).fileName().startsWith(QLatin1Char('{')));
    }
    EXPECT_EQ(c.system.operationType, QStringLiteral("PRINT"));
    EXPECT_EQ(c.system.reportFileName, session.printFolder() + QStringLiteral("_NABKSP.FRX"));
    EXPECT_EQ(c.system.printerName, QStringLiteral("Sklad"));
    EXPECT_EQ(c.system.pageRangeFrom, 2);
    EXPECT_EQ(c.system.pageRangeTo, 5);
    EXPECT_EQ(c.system.pageCopies, 3);
    EXPECT_EQ(c.system.exportFileName, QString());
    EXPECT_EQ(c.report.name, QStringLiteral("ReportDataset"));
    const printing::MemTable* header = c.report.table(QStringLiteral("mtHlavickaNab"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->value(0, QStringLiteral("Doklad")).toString(), doklad);
    EXPECT_TRUE(c.report.table(QStringLiteral("mtPolozkyNab")));

    // Waited for with the controls disabled, the window kept alive meanwhile.
    EXPECT_EQ(window.activity, (std::vector<bool>{true, false}));
    EXPECT_GT(window.responsive, 0);
    EXPECT_EQ(
        port.texts(Kind::Question),
        QStringList{QStringLiteral("Chcete nabídku %1 označit příznakem \"odeslaná (čekáme na vyjádření "
                                   "odběratele)\" ?")
                        .arg(doklad)});
    EXPECT_EQ(
        session.agenda.select(QStringLiteral("SELECT IDStav FROM Nabidky WHERE ID = 13")).at(0, 0).toInt(),
        1);
    EXPECT_EQ(window.closed, 1);
}

TEST_F(PrintDialogTest, MarkingSentIsOfferedAfterAnOpenOfferOfTypeOneOnly) {
    addUserReport(QStringLiteral("Můj seznam"), QStringLiteral("SEZNAM"), 1, 2);
    struct Case {
        const char* what;
        int state;
        QString report;
        bool preview;
        bool asked;
    };
    for (const Case& c : {Case{"preview of an offer", 2, QStringLiteral("_NABK"), true, true},
                          Case{"already sent", 1, QStringLiteral("_NABKSP"), false, false},
                          Case{"closed", 3, QStringLiteral("_NABKSP"), true, false},
                          Case{"the offer list", 0, QStringLiteral("_NABSZ"), false, false},
                          Case{"a user's offer list", 0, QStringLiteral("SEZNAM"), true, false}}) {
        SCOPED_TRACE(c.what);
        standOnOffer(13, c.state);
        port.clear();
        auto d = offerDialog(13);
        ASSERT_TRUE(d->selectReport(c.report));
        c.preview ? d->preview() : d->print();
        EXPECT_EQ(port.texts(Kind::Question).size(), c.asked ? 1 : 0);
        EXPECT_EQ(port.texts(Kind::Error), QStringList());
    }
    // The list report got the list's tables.
    const std::vector<Call> all = calls();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_TRUE(all[3].report.table(QStringLiteral("mtSeznamNab")));
    EXPECT_TRUE(all[3].report.table(QStringLiteral("mtHlavNab")));
    EXPECT_FALSE(all[3].report.table(QStringLiteral("mtHlavickaNab")));
}

TEST_F(PrintDialogTest, TemporaryFilesAreGoneAfterCloseAlsoAfterAFailedStart) {
    standOnOffer(13, 1);
    window.script = [this](PrintDialog& d) {
        d.editCatalogue = true; // stays open after each print
        d.print();
        d.preview();
        EXPECT_EQ(d.temporaryFiles().size(), 4);
        EXPECT_EQ(tempFolderEntries().size(), 4u);
        // A report program that cannot be started.
        env.reportProgram = data.path() + QStringLiteral("chybi/tiskovac");
    };
    ASSERT_EQ(
        ShowPrintDialog(session, ModuleOffers, {}, OfferReportData(session, programSettings, 13), views, env),
        Outcome::Closed);
    EXPECT_EQ(window.closed, 0);
    EXPECT_TRUE(tempFolderEntries().isEmpty());
    EXPECT_EQ(calls().size(), 2u);

    window.script = [](PrintDialog& d) { d.print(); };
    ASSERT_EQ(
        ShowPrintDialog(session, ModuleOffers, {}, OfferReportData(session, programSettings, 13), views, env),
        Outcome::Closed);
    EXPECT_EQ(port.texts(Kind::Error), QStringList{QStringLiteral("Při spouštění souboru ") +
                                                   env.reportProgram + QStringLiteral(" došlo k chybě.")});
    EXPECT_EQ(window.closed, 1) << "the data files were written, so the dialog closes";
    EXPECT_EQ(window.activity, (std::vector<bool>{true, false, true, false, true, false}));
    EXPECT_TRUE(tempFolderEntries().isEmpty());
}

// A report program that never ends (a planted definition, huge data) is
// ended by the user: asked to end, killed when it ignores that, and the
// dialog stays usable with nothing half-made taken for a result.
TEST_F(PrintDialogTest, UserEndsAReportProgramThatDoesNotFinish) {
    env.stopGraceMs = 300;
    const QString pdf = data.path() + QStringLiteral("nabidka.pdf");
    struct Case {
        const char* what;
        bool ignoresTerm;
        bool toPdf;
    };
    for (const Case& c : {Case{"ends when asked", false, false}, Case{"ignores the request, killed", true, true}}) {
        SCOPED_TRACE(c.what);
        QDir(record).removeRecursively();
        port.clear();
        window.activity.clear();
        window.closed = 0;
        standOnOffer(13, 0);
        qputenv("STANDIN_SLEEP_MS", "120000");
        if (c.ignoresTerm)
            qputenv("STANDIN_IGNORE_TERM", "1");
        else
            qunsetenv("STANDIN_IGNORE_TERM");
        auto d = offerDialog(13);
        // The user presses "Ukončit tisk" once the report program is under way.
        const QString pidFile = record + QStringLiteral("1.pid");
        int requests = 0;
        window.whileRunning = [&] {
            EXPECT_TRUE(d->reportProgramRunning());
            if (QFileInfo::exists(pidFile) && QFileInfo(pidFile).size() > 0 && requests++ == 0)
                d->stopReportProgram();
        };
        QElapsedTimer clock;
        clock.start();
        c.toPdf ? d->printToPdf(pdf) : d->print();
        window.whileRunning = nullptr;
        EXPECT_LT(clock.elapsed(), 60000) << "waited for the report program instead of ending it";
        EXPECT_GT(requests, 0) << "the report program was never seen running";
        EXPECT_FALSE(d->reportProgramRunning());

        QFile pidText(pidFile);
        ASSERT_TRUE(pidText.open(QIODevice::ReadOnly));
        const pid_t pid = static_cast<pid_t>(pidText.readAll().toLongLong());
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(::kill(pid, 0) != 0 && errno == ESRCH) << "the report program still runs";

        EXPECT_EQ(port.shown(), QStringList{QStringLiteral("information: ") + PrintDialog::printStoppedText()});
        EXPECT_EQ(window.activity, (std::vector<bool>{true, false}));
        EXPECT_EQ(window.closed, 0) << "the dialog stays for another try";
        EXPECT_FALSE(QFileInfo::exists(pdf)) << "the stopped program's PDF is no result";
        EXPECT_EQ(session.agenda.select(QStringLiteral("SELECT IDStav FROM Nabidky WHERE ID = 13")).at(0, 0).toInt(),
                  0)
            << "a stopped print is not a sent offer";

        // Usable again: the next print runs to its end.
        qunsetenv("STANDIN_SLEEP_MS");
        port.clear();
        port.answer(false); // not marked sent
        c.toPdf ? d->printToPdf(pdf) : d->print();
        EXPECT_EQ(calls().size(), 2u);
        EXPECT_TRUE(port.texts(Kind::Information).isEmpty()) << port.shown().join('\n').toStdString();
        EXPECT_EQ(window.closed, 1);
        if (c.toPdf) {
            EXPECT_TRUE(QFileInfo(pdf).isFile());
        }
        QFile::remove(pdf);
    }
}

TEST_F(PrintDialogTest, DataFileThatCannotBeWrittenStopsThePrint) {
    // The temporary work folder is a file: nothing can be written inside it.
    env.tempFolder = data.path() + QStringLiteral("blocked/");
    writeFile(data.path() + QStringLiteral("blocked"), "x");
    auto d = offerDialog(13);
    d->print();
    ASSERT_EQ(port.texts(Kind::Error).size(), 1);
    EXPECT_TRUE(port.texts(Kind::Error)[0].startsWith(QStringLiteral("Při exportu do dočasného souboru ") +
                                                      env.tempFolder))
        << port.texts(Kind::Error)[0].toStdString();
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(window.closed, 0);
}

TEST_F(PrintDialogTest, CopyOfABuiltInReportIsNumberedAndStoredAsAUserReport) {
    writeFile(session.printFolder() + QStringLiteral("NABKSP[2].FRX"), "older copy");
    port.answer(false); // do not edit the copy now
    window.script = [this](PrintDialog& d) {
        properties.entries.push_back([](ReportProperties&) {});
        EXPECT_EQ(d.EditReportProperties(true, false), Outcome::Saved);
        ASSERT_TRUE(properties.opened);
        EXPECT_EQ(properties.opened->values.soubor, QStringLiteral("NABKSP[3]"));
        EXPECT_EQ(properties.opened->values.nazev, QStringLiteral("Nabídka standardní[3]"));
        EXPECT_FALSE(properties.opened->typeEnabled);
        EXPECT_FALSE(properties.opened->fileChooserEnabled);
        EXPECT_TRUE(properties.opened->fileEditable);
        EXPECT_EQ(d.current()->soubor, QStringLiteral("NABKSP[3]"));
        EXPECT_FALSE(d.current()->original);
    };
    ASSERT_EQ(
        ShowPrintDialog(session, ModuleOffers, {}, OfferReportData(session, programSettings, 13), views, env),
        Outcome::Closed);
    EXPECT_EQ(port.texts(Kind::Question),
              QStringList{QStringLiteral("Chcete zkopírovanou sestavu upravit pomocí editoru formulářů ?")});
    EXPECT_EQ(test::fileBytes(session.printFolder() + QStringLiteral("NABKSP[3].FRX")),
              QByteArray("_NABKSP"));
    EXPECT_EQ(sestavy(1), QStringList{QStringLiteral("NABKSP[3]")});

    // Copying onto an existing file asks first; No goes back to the dialog.
    port.clear();
    port.answer(false); // do not overwrite NABKSP[2]
    port.answer(true);  // overwrite NABKSP[3]
    port.answer(true);  // edit it: the stand-in is started with EDIT
    window.script = [this](PrintDialog& d) {
        properties.entries.push_back([](ReportProperties& p) { p.soubor = QStringLiteral("NABKSP[2]"); });
        properties.entries.push_back([](ReportProperties& p) { p.soubor = QStringLiteral("nabksp[3]"); });
        ASSERT_TRUE(d.selectReport(QStringLiteral("_NABK")));
        EXPECT_EQ(d.EditReportProperties(true, false), Outcome::Saved);
    };
    ASSERT_EQ(
        ShowPrintDialog(session, ModuleOffers, {}, OfferReportData(session, programSettings, 13), views, env),
        Outcome::Closed);
    const QString folder = session.printFolder();
    EXPECT_EQ(
        port.texts(Kind::Question),
        (QStringList{QStringLiteral("Soubor ") + folder +
                         QStringLiteral("NABKSP[2].FRX již existuje, opravdu ho chcete přepsat ?"),
                     QStringLiteral("Soubor ") + folder +
                         QStringLiteral("NABKSP[3].FRX již existuje, opravdu ho chcete přepsat ?"),
                     QStringLiteral("Chcete zkopírovanou sestavu upravit pomocí editoru formulářů ?")}));
    EXPECT_EQ(test::fileBytes(folder + QStringLiteral("NABKSP[2].FRX")), QByteArray("older copy"));
    EXPECT_EQ(test::fileBytes(folder + QStringLiteral("NABKSP[3].FRX")), QByteArray("_NABK"));
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].system.operationType, QStringLiteral("EDIT"));
    EXPECT_EQ(calls()[0].system.reportFileName, folder + QStringLiteral("NABKSP[3].FRX"));
    EXPECT_EQ(sestavy(1), (QStringList{QStringLiteral("NABKSP[3]"), QStringLiteral("NABKSP[3]")}));
}

TEST_F(PrintDialogTest, PropertiesRefuseBadEntriesInOrder) {
    addUserReport(QStringLiteral("Moje"), QStringLiteral("MOJE"), 1, 1);
    window.script = [this](PrintDialog& d) {
        using P = ReportProperties;
        for (auto f : std::initializer_list<std::function<void(P&)>>{
                 [](P& p) {
                     p = P{QStringLiteral("Nová"), {}, QStringLiteral("  "), 1};
                 },
                 [](P& p) { p.soubor = QStringLiteral("_NOVA"); },
                 [](P& p) {
                     p = P{QStringLiteral(" "), {}, QStringLiteral("NOVA"), 1};
                 },
                 [](P& p) {
                     p = P{QStringLiteral("Nová"), {}, QStringLiteral("../NOVA"), 1};
                 },
                 [](P& p) { p.soubor = QStringLiteral("nova"); }, // no such file yet
                 [this](P& p) {
                     writeFile(session.printFolder() + QStringLiteral("NOVA.frx"), "nova");
                     p.soubor = QStringLiteral("nova");
                 }})
            properties.entries.push_back(f);
        EXPECT_EQ(d.EditReportProperties(false, true), Outcome::Saved);
        EXPECT_TRUE(properties.opened->typeEnabled);
        EXPECT_EQ(properties.opened->typeNames,
                  (QStringList{QStringLiteral("Nabídka"), QStringLiteral("Seznam nabídek")}));
        EXPECT_EQ(d.current()->soubor, QStringLiteral("NOVA"));
        EXPECT_EQ(d.current()->typSest, 2);

        // The properties of a built-in report cannot be confirmed.
        d.setCurrentRow(0);
        properties.entries.push_back([](P& p) { p.nazev = QStringLiteral("Přejmenovaná"); });
        EXPECT_EQ(d.EditReportProperties(false, false), Outcome::Cancelled);
        EXPECT_FALSE(properties.opened->okEnabled);
        EXPECT_TRUE(properties.opened->builtIn);
        EXPECT_EQ(d.rows()[0].nazev, QStringLiteral("Nabídka standardní"));

        // A user report takes its new name and description; its file stays.
        ASSERT_TRUE(d.selectReport(QStringLiteral("MOJE")));
        properties.entries.push_back([](P& p) {
            p.nazev = QStringLiteral("Moje upravená");
            p.popis = QStringLiteral("jiný popis");
        });
        EXPECT_EQ(d.EditReportProperties(false, false), Outcome::Saved);
        EXPECT_FALSE(properties.opened->fileEditable);
        EXPECT_EQ(d.current()->nazev, QStringLiteral("Moje upravená"));
    };
    ASSERT_EQ(
        ShowPrintDialog(session, ModuleOffers, {}, OfferReportData(session, programSettings, 13), views, env),
        Outcome::Closed);
    const QString folder = session.printFolder();
    EXPECT_EQ(
        port.texts(Kind::Information),
        (QStringList{
            QStringLiteral("Musíte zadat název souboru."),
            QStringLiteral(
                "Název souboru uživatelské sestavy nesmí začínat znakem \"_\". Opravte název souboru."),
            QStringLiteral("Musíte zadat název sestavy."),
            QStringLiteral("Název souboru nesmí obsahovat složku ani \"..\": sestava musí ležet přímo ve "
                           "složce tiskových sestav ") +
                folder + QLatin1Char('.'),
            QStringLiteral("Soubor ") + folder +
                QStringLiteral("NOVA.FRX neexistuje! Zadejte existující název souboru.")}));
    const db::ResultSet rs = session.global.select(
        QStringLiteral("SELECT Nazev, Soubor, Popis, TypSest FROM Sestavy WHERE IDModulu = 1 ORDER BY ID"));
    ASSERT_EQ(rs.rowCount, 2);
    EXPECT_EQ(rs.at(0, 0).toString(), QStringLiteral("Moje upravená"));
    EXPECT_EQ(rs.at(0, 2).toString(), QStringLiteral("jiný popis"));
    EXPECT_EQ(rs.at(1, 1).toString(), QStringLiteral("NOVA"));
    EXPECT_EQ(rs.at(1, 3).toInt(), 2);
}

TEST_F(PrintDialogTest, DeletingAUserReportKeepsItsFileAndTheCatalogueIsWrittenOnlyWhenChanged) {
    addUserReport(QStringLiteral("První"), QStringLiteral("PRVNI"), 1, 1);
    addUserReport(QStringLiteral("Druhá"), QStringLiteral("DRUHA"), 1, 1);
    addUserReport(QStringLiteral("Adresy"), QStringLiteral("ADRESY"), 4, 1);
    const auto ids = [this] {
        const db::ResultSet rs = session.global.select(QStringLiteral("SELECT ID FROM Sestavy ORDER BY ID"));
        QList<qint64> out;
        for (int r = 0; r < rs.rowCount; ++r)
            out << rs.at(r, 0).toInt();
        return out;
    };
    const QList<qint64> before = ids();
    // Looking, printing and refusals change nothing: the rows keep their keys.
    port.answer(false); // not marked sent
    window.script = [](PrintDialog& d) {
        d.setCurrentRow(0);
        d.removeReport(); // built-in
        d.editCatalogue = true;
        d.preview();
        ASSERT_TRUE(d.selectReport(QStringLiteral("DRUHA")));
        d.removeReport(); // answered No
    };
    standOnOffer(13, 0);
    ASSERT_EQ(
        ShowPrintDialog(session, ModuleOffers, {}, OfferReportData(session, programSettings, 13), views, env),
        Outcome::Closed);
    EXPECT_EQ(ids(), before);
    EXPECT_EQ(port.texts(Kind::Information),
              QStringList{QStringLiteral("Tato sestava je součástí programu a nelze ji smazat.")});

    port.clear();
    port.answer(true);
    window.script = [](PrintDialog& d) {
        ASSERT_TRUE(d.selectReport(QStringLiteral("PRVNI")));
        d.removeReport();
        EXPECT_TRUE(d.catalogueChanged());
        EXPECT_EQ(d.current()->soubor, QStringLiteral("DRUHA"));
    };
    ASSERT_EQ(
        ShowPrintDialog(session, ModuleOffers, {}, OfferReportData(session, programSettings, 13), views, env),
        Outcome::Closed);
    EXPECT_EQ(port.texts(Kind::Question),
              QStringList{QStringLiteral("Opravdu chcete vyjmout tiskovou sestavu ?")});
    EXPECT_EQ(sestavy(1), QStringList{QStringLiteral("DRUHA")});
    EXPECT_EQ(sestavy(4), QStringList{QStringLiteral("ADRESY")}) << "other modules untouched";
    EXPECT_TRUE(QFileInfo::exists(session.printFolder() + QStringLiteral("PRVNI.FRX")));
}

TEST_F(PrintDialogTest, BuiltInReportsAreEditedOnlyInBuilderMode) {
    auto d = offerDialog(13);
    d->editReport();
    EXPECT_EQ(port.texts(Kind::Information),
              QStringList{
                  QStringLiteral("Tato sestava je součástí programu a nelze ji editovat přímo - můžete však "
                                 "vytvořit kopii sestavy (tlačítkem \"Vytvořit kopii tiskové sestavy\") a tu "
                                 "potom libovolně upravovat.")});
    EXPECT_TRUE(calls().empty());
    env.builderMode = true;
    auto builder = offerDialog(13);
    builder->editReport();
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].system.operationType, QStringLiteral("EDIT"));
    EXPECT_EQ(window.closed, 0) << "editing leaves the dialog open";
}

TEST_F(PrintDialogTest, AddressListPrintsTheMarkedAddressesOrAll) {
    // The list as its window shows it.
    addressbook::AddressBook& book = addressbook::AddressBookOf(session);
    book.addresses().setSql(QStringLiteral("SELECT * FROM Adresar ORDER BY Nazev"));
    book.addresses().open();
    auto d = std::make_unique<PrintDialog>(session, ModuleAddresses, QString(), AddressReportData(session),
                                           views, env);
    EXPECT_EQ(files(*d), (QStringList{"_ADRSZ", "_ADRSZKT"}));
    d->editCatalogue = true;
    d->preview();
    const qint64 first = book.addresses().field(0, QStringLiteral("ID")).toInt();
    const qint64 third = book.addresses().field(2, QStringLiteral("ID")).toInt();
    book.setMarked(third, true);
    book.setMarked(first, true);
    d->print();
    const std::vector<Call> got = calls();
    ASSERT_EQ(got.size(), 2u);
    const printing::MemTable* all = got[0].report.table(QStringLiteral("mtSeznamAdres"));
    const printing::MemTable* marked = got[1].report.table(QStringLiteral("mtSeznamAdres"));
    ASSERT_TRUE(all && marked);
    EXPECT_EQ(all->rowCount(), book.addresses().rowCount());
    ASSERT_EQ(marked->rowCount(), 2);
    EXPECT_EQ(marked->value(0, QStringLiteral("ID")).toLongLong(), first);
    EXPECT_EQ(marked->value(1, QStringLiteral("ID")).toLongLong(), third);
    EXPECT_TRUE(port.texts(Kind::Question).isEmpty());
}

} // namespace

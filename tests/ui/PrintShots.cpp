// Screenshots of the print dialog on the sample company: the offer reports
// with a user report, the catalogue buttons, the report properties, and the
// dialog without a printer.  A
// developer's program, not a test; run it under Xvfb:
//   xvfb-run -a build/tests/print_shots build/bin/Res OUTPUT_FOLDER [PROGRAM_FOLDER]
// With the folder of a built report program it then presses "Náhled" on the
// first offer with the built-in definitions, so the preview window can be
// photographed from outside (import -window root).
#include "core/ProgramSettings.h"
#include "core/Session.h"
#include "core/UserSettings.h"
#include "printdialog/Catalogue.h"
#include "printdialog/ModuleData.h"
#include "ui/CzechLocale.h"
#include "ui/PrintService.h"
#include "ui/QtMessagePort.h"
#include "ui/TfrmSestVlast.h"
#include "ui/TfrmTisk.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

using namespace orv;

// Sets up a temporary company session from two resource files, then opens the offer print dialog
// twice through PrintService and saves widget grabs of it. In the first pass, timers chained
// inside onShown grab the dialog, turn on editing, select row 8 and grab again, then open the
// properties window and grab it. After that the run either closes everything or, when a program
// folder is given, selects row 0 and presses preview. The second pass swaps in an empty printer
// list and grabs the dialog once before rejecting it. Each grab saves a PNG in the output folder
// and prints its path.
int main(int argc, char** argv) {
    // Both the resource and output folders are required; with fewer arguments the program exits
    // with code 2.
    if (argc < 3) {
        std::fprintf(stderr, "usage: print_shots RES_FOLDER OUTPUT_FOLDER [PROGRAM_FOLDER]\n");
        return 2;
    }
    ui::PrepareCzechEnvironment();
    QApplication app(argc, argv);
    ui::UseCzech(app);
    const QString res = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    const QString out = QString::fromLocal8Bit(argv[2]) + QLatin1Char('/');
    QDir().mkpath(out);
    // The temporary folder, with both databases and all report files, is deleted when main
    // returns.
    QTemporaryDir dir;
    const QString data = dir.path() + QLatin1Char('/');
    QFile::copy(res + QStringLiteral("0003.res"), data + QStringLiteral("DEMO.MDB"));
    QFile::copy(res + QStringLiteral("0002.res"), data + QStringLiteral("Global.MDB"));

    ui::QtMessagePort port;
    Session session(port);
    session.dataFolder = data;
    const QString programFolder = argc > 3 ? QString::fromLocal8Bit(argv[3]) + QLatin1Char('/') : QString();
    // Without a program folder, the temporary data folder also serves as the program folder.
    session.programFolder = programFolder.isEmpty() ? data : programFolder;
    session.companyName = QStringLiteral("DEMO");
    // The print folder must exist before the loop below writes report files into it.
    QDir().mkpath(session.printFolder());
    session.global.open(data + QStringLiteral("Global.MDB"));
    session.agenda.open(data + QStringLiteral("DEMO.MDB"));
    // Program settings are built from the user settings, so these two steps must run in this
    // order.
    session.userSettings = InstallUserSettings(session);
    session.programSettings = InstallProgramSettings(session, session.userSettings);
    session.loadUserSettings();
    LoadProgramSettings(*session.programSettings);
    // Each built-in offer report gets its FRX from the program's Res/FRMRES folder. If there is no
    // program folder or the copy fails, an empty file with the same name is created instead.
    for (const printdialog::ReportRow& r : printdialog::BuiltInReports(printdialog::ModuleOffers)) {
        const QString installed =
            programFolder + QStringLiteral("Res/FRMRES/") + r.soubor + QStringLiteral(".FRX");
        if (programFolder.isEmpty() ||
            !QFile::copy(installed, session.printFolder() + r.soubor + QStringLiteral(".FRX"))) {
            QFile f(session.printFolder() + r.soubor + QStringLiteral(".FRX"));
            f.open(QIODevice::WriteOnly);
        }
    }
    // This adds one user report row, with module 1 and type 1, to the global database next to the
    // built-in ones.
    session.global.execute(
        QStringLiteral("INSERT INTO Sestavy (Nazev, Soubor, Popis, IDModulu, TypSest) VALUES "
                       "('Nabídka pro stavby[2]', 'NABKSP[2]', 'Kopie standardní nabídky "
                       "s logem stavební divize', 1, 1)"));

    // The lowest offer ID is used; at(0, 0) needs at least one offer in the database.
    const qint64 offerId =
        session.agenda.select(QStringLiteral("SELECT ID FROM Nabidky ORDER BY ID")).at(0, 0).toInt();
    ui::PrintService service(session, data + QStringLiteral("tmp/"), false, nullptr);
    // The fixed list makes the dialog show the same two printer names on any machine.
    service.printers = [] {
        return ui::SystemPrinterList{
            {QStringLiteral("Kancelář HP LaserJet"), QStringLiteral("Sklad Brother")}, 0};
    };
    const auto grab = [&](QWidget& w, const char* name) {
        w.grab().save(out + QLatin1String(name));
        std::printf("%s\n", qPrintable(out + QLatin1String(name)));
    };
    service.onShown = [&](ui::TfrmTisk& w) {
        w.activateWindow();
        // The 200 ms delay lets the dialog lay out and paint before it is grabbed; the later grabs
        // use the same delay.
        QTimer::singleShot(200, &w, [&] {
            grab(w, "print_dialog.png");
            w.findChild<QCheckBox*>(QStringLiteral("chckUpravit"))->setChecked(true);
            w.findChild<QTableWidget*>(QStringLiteral("grSestava"))->setCurrentCell(8, 1);
            QTimer::singleShot(200, &w, [&] {
                grab(w, "print_dialog_edit.png");
                ui::TfrmSestVlast& props = w.propertiesWindow();
                // The handler is installed before btnVlastnosti is clicked, so it is already in
                // place when the properties window appears.
                props.onShown = [&](ui::TfrmSestVlast& d) {
                    QTimer::singleShot(200, &d, [&] {
                        grab(d, "report_properties.png");
                        d.reject();
                        if (programFolder.isEmpty()) {
                            w.reject();
                            return;
                        }
                        w.findChild<QCheckBox*>(QStringLiteral("chckUpravit"))->setChecked(false);
                        w.findChild<QTableWidget*>(QStringLiteral("grSestava"))->setCurrentCell(0, 1);
                        // The dialog is not rejected on this path; it stays open under the
                        // preview.
                        w.findChild<QPushButton*>(QStringLiteral("btnNahled"))->click();
                    });
                };
                w.findChild<QToolButton*>(QStringLiteral("btnVlastnosti"))->click();
            });
        });
    };
    service.printOffers(offerId);

    // The same dialog on a workstation without a printer.
    service.printers = [] { return ui::SystemPrinterList{}; };
    // Replacing the handler means the second pass grabs once and then closes.
    service.onShown = [&](ui::TfrmTisk& w) {
        w.activateWindow();
        QTimer::singleShot(200, &w, [&] {
            grab(w, "print_dialog_no_printer.png");
            w.reject();
        });
    };
    service.printOffers(offerId);
    return 0;
}

// Screenshots of the business-register lookup: the address card before and
// after a verification, the verification dialog, the busy window of a
// register that does not answer and the message after its timeout, and the
// register's program settings.  The register is a loopback server.  A
// developer's program, not a test; run it under Xvfb:
//   xvfb-run -a build/tests/ares_shots OUTPUT_FOLDER
#include "core/ProgramSettings.h"
#include "core/Session.h"
#include "core/TableStamps.h"
#include "core/schema/CompanyDatabase.h"
#include "tests/support/RegisterServer.h"
#include "tests/support/TempData.h"
#include "ui/CzechLocale.h"
#include "ui/QtMessagePort.h"
#include "ui/TfrmAdresar.h"
#include "ui/TfrmNastaveni.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace orv;

namespace {

// Output folder with a trailing slash. It is set in main before any screenshot is taken, so each
// file name is appended to it directly.
QString g_out;
// Counts screenshots that could not be written. A nonzero count makes main return 1.
int g_failures = 0;

// Renders the widget with grab() and writes it to g_out plus the name. The format comes from the
// file extension. On success it prints the path; on failure it reports to stderr and bumps
// g_failures.
void save(QWidget* w, const char* name) {
    const QString file = g_out + QLatin1String(name);
    if (!w->grab().save(file)) {
        std::fprintf(stderr, "not saved: %s\n", qPrintable(file));
        ++g_failures;
    } else {
        std::printf("%s\n", qPrintable(file));
    }
}

// Acts once the predicate finds its window.
void when(std::function<QWidget*()> find, std::function<void(QWidget*)> act) {
    // An unparented timer polls every 20 ms until the predicate returns a visible window. If that
    // window never appears, it keeps polling.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, find, act] {
        if (QWidget* w = find(); w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            // The 150 ms delay gives the window time to paint before act grabs or drives it.
            QTimer::singleShot(150, [w, act] { act(w); }); // let it paint
        }
    });
    timer->start();
}

// Only the current active modal widget is checked, by objectName. A window hidden under another
// modal dialog is not found until it is on top again.
std::function<QWidget*()> modalNamed(const char* name) {
    return [name] {
        QWidget* w = QApplication::activeModalWidget();
        return w && w->objectName() == QLatin1String(name) ? w : nullptr;
    };
}

// Returns null unless the active modal widget is a QMessageBox, so it fits as a predicate for
// when.
QWidget* messageBox() {
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

// The register's JSON answer for ICO 27074358, the same ICO as the address row inserted in main.
const QByteArray kRegister = R"({"ico":"27074358","obchodniJmeno":"Elektro Šťastný s.r.o.","dic":"CZ27074358",
  "sidlo":{"nazevObce":"Brno","nazevCastiObce":"Zábrdovice","nazevUlice":"Křenová","cisloDomovni":1208,
           "cisloOrientacni":67,"cisloOrientacniPismeno":"a","psc":60200}})";

} // namespace

int main(int argc, char** argv) {
    // A missing folder argument exits with 2, which keeps it apart from the 1 returned for
    // failures.
    if (argc < 2) {
        std::fprintf(stderr, "usage: ares_shots OUTPUT_FOLDER\n");
        return 2;
    }
    ui::PrepareCzechEnvironment();
    QApplication app(argc, argv);
    ui::UseCzech(app);
    g_out = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    QDir().mkpath(g_out);

    test::RegisterServer server;
    // Only this ICO is answered. Every other request gets the Silent reply, so the later lookup of
    // 47114983 waits until it times out.
    server.serve(test::RegisterServer::jsonTarget(QStringLiteral("27074358")), {200, kRegister});
    test::RegisterServer::Reply silent;
    silent.mode = test::RegisterServer::Reply::Mode::Silent;
    server.otherwise(silent);

    test::TempData data;
    ui::QtMessagePort port;
    Session session(port);
    session.dataFolder = data.path();
    session.companyName = QStringLiteral("DEMO");
    QDir().mkpath(session.lockFolder());
    session.global.open(data.createShared());
    data.createCompany();
    session.tableStamps = InstallTableStamps(session);
    // If the company database does not open, the program exits with 1 before taking any
    // screenshot.
    if (OpenCompanyDatabase(session) != Outcome::Done)
        return 1;
    auto settings = std::make_shared<ProgramSettingsHost>(session, nullptr);
    // Points the register lookup at the loopback server, in JSON format.
    settings->values().registerService = {server.baseUrl(), RegisterFormat::Json, 3};
    session.programSettings = settings;
    session.agenda.execute(QStringLiteral(
        "INSERT INTO Adresar (Nazev, Ulice, Psc, Misto, ICO, Telefon) VALUES ('Elektro Šťastný s.r.o.', "
        "'Křenová 67', '602 00', 'Brno', '27074358', '+420 545 123 456')"));

    ui::TfrmAdresar list(session);
    port.setOwner(&list);
    // The watcher chain is registered before ShowAddressList, because that call runs a modal loop.
    // The timers fire inside that loop.
    when(modalNamed("TfrmAdresar"), [](QWidget* w) {
        when(modalNamed("TfrmAdrKart"), [](QWidget* card) {
            save(card, "ares-1-karta-pred-overenim.png");
            when(modalNamed("TfrmAresOvereni"), [card](QWidget* dialog) {
                save(dialog, "ares-2-overeni.png");
                QTest::keyClick(dialog, Qt::Key_Return);
                QTimer::singleShot(300, [card] {
                    save(card, "ares-3-karta-po-overeni.png");
                    // A register that never answers: the busy window, then the message.
                    card->findChild<QLineEdit*>(QStringLiteral("edtICO"))
                        ->setText(QStringLiteral("47114983"));
                    card->findChild<QLineEdit*>(QStringLiteral("edtNazev"))->setText(QString());
                    // Both watchers are set up before the click, since the lookup's busy window
                    // and message box come up while the click is still being handled.
                    when(modalNamed("TfrmWorking"), [](QWidget* busy) { save(busy, "ares-4-cekani.png"); });
                    when(messageBox, [card](QWidget* box) {
                        save(box, "ares-5-bez-odpovedi.png");
                        // Dismisses the timeout message. After 300 ms the card is shot again and
                        // closed with reject.
                        static_cast<QDialog*>(box)->accept();
                        QTimer::singleShot(300, [card] {
                            save(card, "ares-6-karta-s-icem.png");
                            static_cast<QDialog*>(card)->reject();
                        });
                    });
                    QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("btnICO")),
                                      Qt::LeftButton);
                });
            });
            QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("btnICO")), Qt::LeftButton);
        });
        // Alt+O opens the address card. The list closes itself with done(2) 100 ms after the key
        // click returns.
        QTest::keyClick(w, Qt::Key_O, Qt::AltModifier);
        QTimer::singleShot(100, w, [w] { static_cast<QDialog*>(w)->done(2); });
    });
    list.ShowAddressList(addressbook::AddressListMode::Browse, true);

    // The settings window runs only after the address list's modal loop has returned.
    ui::TfrmNastaveni window(port);
    ProgramSettingsForm form;
    // The form starts from the session's values, including the loopback register service, with
    // only the company name replaced.
    form.values = settings->values();
    form.values.companyName = QStringLiteral("Orvelan Demo s.r.o.");
    when(modalNamed("TfrmNastaveni"), [](QWidget* w) {
        auto* pages = w->findChild<QTabWidget*>();
        // Switches to the tsCisRady page before the grab, which follows 200 ms later.
        pages->setCurrentWidget(w->findChild<QWidget*>(QStringLiteral("tsCisRady")));
        QTimer::singleShot(200, w, [w] {
            save(w, "ares-7-nastaveni.png");
            static_cast<QDialog*>(w)->reject();
        });
    });
    window.showSettings(form);
    // Exit status 0 only if every screenshot was saved.
    return g_failures == 0 ? 0 : 1;
}

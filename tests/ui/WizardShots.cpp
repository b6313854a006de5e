// Screenshots of the repricing and bulk setting wizards over a small price list: the welcome page of
// each, the settings pages with values chosen, the filter page, and the working page mid-pass. A
// developer's program, not a test; run it under Xvfb:
//   xvfb-run -a build/tests/wizard_shots OUTPUT_FOLDER
#include "core/Session.h"
#include "core/TableStamps.h"
#include "core/schema/CompanyDatabase.h"
#include "core/schema/Schema.h"
#include "pricelist/Repricing.h"
#include "pricelist/Sheets.h"
#include "ui/BulkWizardWindows.h"
#include "ui/CzechLocale.h"
#include "ui/QtMessagePort.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace orv;

namespace {

// Messages are recorded, never shown: the shots must not wait for a click.
class QuietPort : public MessagePort {
public:
    // Each message goes to standard output with a prefix naming its kind, so the console log shows
    // what the wizards reported while the shots were taken.
    void information(const QString& t) override { std::printf("information: %s\n", qPrintable(t)); }
    void warning(const QString& t) override { std::printf("warning: %s\n", qPrintable(t)); }
    void error(const QString& t) override { std::printf("error: %s\n", qPrintable(t)); }
    // Every question is answered yes, so any confirmation the wizard asks for lets the pass go on
    // without a dialog.
    bool question(const QString&) override { return true; }
    void informationWindow(const QString& h, const QStringList&) override {
        std::printf("window: %s\n", qPrintable(h));
    }
    // The busy indicator is dropped entirely, so no extra window covers the wizard in the grabs.
    void showBusy(const QString&, bool) override {}
    void hideBusy() override {}
};

// The output folder with a trailing slash. main sets it before any wizard opens, and shot builds
// each file name from it.
QString g_out;

// processEvents runs first so that layout and repaint from the clicks and typing just before are
// applied. Without it the grab could show the page as it was before those changes. The file is
// g_out plus the name plus ".png", and its path is printed.
void shot(QWidget* w, const char* name) {
    QApplication::processEvents();
    const QString file = g_out + QLatin1String(name) + QStringLiteral(".png");
    w->grab().save(file);
    std::printf("%s\n", qPrintable(file));
}

// Looks the widget up by objectName among all descendants of w. The callers use the result at
// once, so each name passed must exist in that dialog.
template <typename T> T* child(QWidget* w, const char* name) {
    return w->findChild<T*>(QLatin1String(name));
}

// This must be armed before the call that opens the dialog. The dialog's modal loop then keeps
// dispatching this 20 ms timer, and the action runs inside that loop. The timer stops before the
// action because the action's own processEvents calls would otherwise let it fire again and start
// the script a second time. The timer has no parent, so deleteLater is what frees it.
void whenModal(const char* name, std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, name, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && modal->objectName() == QLatin1String(name)) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

// selectAll makes the typed text replace the field's current value instead of adding to it. The
// final Tab moves focus off the field, so whatever the dialog does when editing ends runs before
// the next step.
void type(QWidget* w, const char* field, const QString& text) {
    auto* e = child<QLineEdit>(w, field);
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Tab);
}

} // namespace

// With no folder argument it exits with 2. It exits with 1 if the company database cannot be
// opened, and with 0 after both wizards have run.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: wizard_shots OUTPUT_FOLDER\n");
        return 2;
    }
    // The Czech environment is prepared before the QApplication exists and applied to it right
    // after. This is also why the typed decimals below use a comma.
    ui::PrepareCzechEnvironment();
    QApplication app(argc, argv);
    ui::UseCzech(app);
    g_out = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    QDir().mkpath(g_out);
    // The temporary folder, and the database in it, is removed when main returns, so every run
    // starts from an empty company.
    QTemporaryDir dir;
    const QString data = dir.path() + QLatin1Char('/');
    schema::CreateEmptyDatabase(data + QStringLiteral("DEMO.MDB"), schema::DatabaseKind::Company);

    QuietPort port;
    Session session(port);
    session.dataFolder = data;
    session.companyName = QStringLiteral("DEMO");
    // The lock folder is created up front so that opening the database finds it.
    QDir().mkpath(session.lockFolder());
    InstallTableStamps(session);
    pricelist::InstallPriceList(session);
    if (OpenCompanyDatabase(session) != Outcome::Done)
        return 1;
    {
        // All inserts share one transaction that is committed once. Each INSERT … SELECT adds one
        // item to every group in Skupiny, so the list holds 20000 items per group. Purchase prices
        // cycle through 10 to 59: for example, i = 73 gives 10 + 73 % 50 = 33.
        db::Transaction tx(session.agenda);
        for (int i = 0; i < 20000; ++i)
            session.agenda.execute(
                QStringLiteral("INSERT INTO Zasoby (Sklad, Skupina, Popis, NakCena, SazbaDPH, "
                               "Prepocitat, Marze) SELECT Sklad, ID, :P, :N, 21, True, 25 FROM "
                               "Skupiny"),
                {{QStringLiteral("P"), QStringLiteral("Šroub M%1").arg(i)},
                 {QStringLiteral("N"), 10.0 + i % 50}});
        tx.commit();
    }

    // One dialog object serves as both the repricing and the bulk setting service. It has no
    // parent window and reports through the same quiet port.
    ui::BulkWizardDialogs wizards(nullptr, port);
    pricelist::BulkWizardServices services;
    services.repricing = &wizards;
    services.bulkSet = &wizards;

    whenModal("TfrmPreceneni", [](QWidget* w) {
        w->resize(680, 500);
        // The welcome page is shot with this box already ticked.
        child<QCheckBox>(w, "chckNastavit")->click();
        shot(w, "preceneni_0_uvod");
        child<QPushButton>(w, "btnDalsi")->click();
        child<QCheckBox>(w, "chckNakCena")->click();
        child<QComboBox>(w, "cbxNakCena")->setCurrentIndex(2);
        // The value uses the Czech decimal comma, matching the locale set at startup.
        type(w, "curNakCena", QStringLiteral("1,04"));
        child<QCheckBox>(w, "chckProdCena")->click();
        child<QComboBox>(w, "cbxProdCena")->setCurrentIndex(1);
        type(w, "curProdCena", QStringLiteral("10"));
        child<QCheckBox>(w, "chckZaok")->click();
        child<QComboBox>(w, "cbxZaok")->setCurrentIndex(1);
        shot(w, "preceneni_1_nastaveni");
        child<QPushButton>(w, "btnDalsi")->click();
        child<QCheckBox>(w, "chckVse")->click();
        child<QCheckBox>(w, "chckSazba")->click();
        type(w, "curSazba", QStringLiteral("21"));
        shot(w, "preceneni_2_filtr");
        child<QPushButton>(w, "btnDalsi")->click();
        shot(w, "preceneni_3_spusteni");
        // The poll is parented to the dialog, so it is freed with it. It is started before the
        // click that starts the pass, and with interval 0 it checks the progress bar on every turn
        // of the event loop. It takes the mid-pass shot once, when the bar first reaches 6000, and
        // then stops.
        auto* poll = new QTimer(w);
        poll->setInterval(0);
        QObject::connect(poll, &QTimer::timeout, w, [w, poll] {
            auto* bar = child<QProgressBar>(w, "pbPrubeh");
            if (bar->value() < 6000)
                return;
            poll->stop();
            shot(w, "preceneni_4_prace");
        });
        poll->start();
        child<QPushButton>(w, "btnDalsi")->click();
    });
    // The repricing dialog opens inside this call, which is why whenModal was armed just above. An
    // empty scope is passed here.
    pricelist::StartRepricing(session, services, {});

    // The bulk setting wizard runs on three marked items, with ids 1, 2 and 3.
    pricelist::PassScope marked;
    marked.kind = pricelist::BulkScope::MarkedItems;
    marked.ids = {1, 2, 3};
    whenModal("TfrmNastavText", [](QWidget* w) {
        w->resize(680, 500);
        shot(w, "nastaveni_0_uvod");
        child<QPushButton>(w, "btnDalsi")->click();
        child<QCheckBox>(w, "chckTextMJ")->click();
        type(w, "edtTextMJ", QStringLiteral("ks"));
        child<QCheckBox>(w, "chckDostupnost")->click();
        child<QComboBox>(w, "cbxDostupnost")->setCurrentIndex(1);
        child<QCheckBox>(w, "chckIdentif")->click();
        child<QComboBox>(w, "cbxIdentif")->setCurrentIndex(1);
        shot(w, "nastaveni_1_nastaveni");
        // After the settings page is shot, Storno closes the wizard, so no values are written.
        child<QPushButton>(w, "btnStorno")->click();
    });
    pricelist::StartBulkSet(session, services, marked);
    return 0;
}

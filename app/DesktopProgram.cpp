/*
 * Builds the desktop program as one object whose Parts struct owns the main window, the message
 * port, the program state and the long-lived list windows. Parts are built in member order, so
 * each part can take references to those declared before it. The constructor hooks session and
 * settings callbacks to the main window and windows, then wires the buttons and the "Ostatní" menu
 * once. start() shows a splash while StartUp runs, then makes the print service from settings the
 * start-up settled and shows the main window. run() adds the Qt event loop and turns a failed
 * start into exit code 1.
 */
#include "app/DesktopProgram.h"

#include "app/startup/StartUp.h"
#include "backup/BackupWindow.h"
#include "core/Login.h"
#include "pricelist/ItemCard.h"
#include "pricelist/PriceLevels.h"
#include "pricelist/Repricing.h"
#include "pricelist/Sheets.h"
#include "ui/BackupWindows.h"
#include "ui/Command.h"
#include "ui/OfferDialogs.h"
#include "ui/PriceLevelWindows.h"
#include "ui/PrintService.h"
#include "ui/QtMessagePort.h"
#include "ui/TemplateWindows.h"
#include "ui/TfrmAbout.h"
#include "ui/TfrmAdresar.h"
#include "ui/TfrmMain.h"
#include "ui/TfrmNabidkaKart.h"
#include "ui/TfrmNabidky.h"
#include "ui/TfrmNastaveni.h"
#include "ui/TfrmSeznamFirem.h"
#include "ui/TfrmSplash.h"
#include "ui/TfrmUzivatele.h"
#include "ui/TfrmVyberLocNet.h"
#include "ui/TfrmZasoby.h"
#include "ui/WindowRules.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QScreen>
#include <QToolButton>

#include <optional>

namespace orv::app {

namespace {

// The data-folder question of the first start.
class DataFolderWindow : public StartUpWindows {
public:
    // Keeps a reference to the port, so the port must outlive this object; in Parts it is declared
    // before dataFolderWindow, which keeps that order.
    explicit DataFolderWindow(MessagePort& port) : m_port(port) {}
    // The dialog runs modally on the stack; closing or cancelling it gives nullopt, otherwise the
    // choice carries whether the local folder was taken and the network folder the dialog holds.
    std::optional<DataFolderChoice> chooseDataFolder(const QString& localFolder) override {
        ui::TfrmVyberLocNet window(localFolder, m_port);
        if (window.exec() != QDialog::Accepted)
            return std::nullopt;
        return DataFolderChoice{window.localChosen(), window.networkFolder()};
    }

private:
    MessagePort& m_port;
};

// The port of the run: the given one, or message boxes over the main window.
MessagePort& portFor(const DesktopEnvironment& environment, std::unique_ptr<ui::QtMessagePort>& own,
                     ui::TfrmMain& mainWindow) {
    // A port from the environment, such as a scripted one, wins and `own` stays empty.
    if (environment.port)
        return *environment.port;
    // The port made here is stored in Parts::ownPort, which keeps it alive for the run; it takes
    // the main window's address, which is valid because mainWindow is declared first in Parts.
    own = std::make_unique<ui::QtMessagePort>(&mainWindow);
    return *own;
}

// Qt makes the menu the parent of the new action; the object name gives each command a fixed
// handle independent of its caption.
QAction* addCommand(QMenu* menu, const char* objectName, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(objectName));
    return action;
}

} // namespace

// Members in the order they must be built; they are destroyed in reverse.
struct DesktopProgram::Parts {
    // Initialisers run in declaration order: port binds to the environment's port or to *ownPort,
    // installed runs its set-up between program and the windows, and offerCard's services point at
    // priceList and addressList, which are declared earlier and already built.
    explicit Parts(const DesktopEnvironment& environment)
        : ownPort(), port(portFor(environment, ownPort, mainWindow)), program(port),
          installed(program, environment.programFolder),
          priceList(program.session, program.session.userSettings.get(), &mainWindow),
          addressList(program.session, program.session.userSettings.get(), &mainWindow),
          offerList(program.session, program.session.userSettings.get(), &mainWindow),
          offerDialogs(port, &mainWindow),
          offerCard(program.session,
                    ui::StandardOfferCardServices(program.session, &priceList, &addressList, &mainWindow),
                    &mainWindow),
          companyWindows(program.session, port, &mainWindow), dataFolderWindow(port),
          levelDialogs(&mainWindow, port), backupWindows(port, &mainWindow),
          backupEnvironment(program.session) {}

    // What the windows bound to the session need before they are made.
    struct Installed {
        // Holds no data; its constructor only runs the set-up at its place in the member order,
        // before any window bound to the session is constructed.
        Installed(Program& program, const QString& programFolder) {
            pricelist::InstallPriceList(program.session);
            program.session.programFolder = programFolder;
        }
    };

    // Declared first so portFor and every window below can take its address, and destroyed after
    // all of them.
    ui::TfrmMain mainWindow;
    // Stays empty when the environment supplied a port.
    std::unique_ptr<ui::QtMessagePort> ownPort;
    // The single port of the run; refers either to the environment's port or to *ownPort.
    MessagePort& port;
    Program program;
    Installed installed;
    // Created before the start-up, so the settings loaded there reach them.
    ui::TfrmZasoby priceList;
    ui::TfrmAdresar addressList;
    ui::TfrmNabidky offerList;
    ui::QtOfferDialogs offerDialogs;
    ui::QtOfferCard offerCard;
    ui::CompanyListWindows companyWindows;
    DataFolderWindow dataFolderWindow;
    ui::PriceLevelDialogs levelDialogs;
    ui::BackupWindows backupWindows;
    backup::BackupEnvironment backupEnvironment;
    // Exists only while start() runs StartUp; program.logIn dereferences it, so it must be set
    // whenever logIn is called.
    std::unique_ptr<ui::TfrmSplash> splash;
    // The print dialog needs the temporary work folder and BuilderMode, which
    // the start-up settles; it is made there.
    std::unique_ptr<ui::PrintService> printService;
};

// The lambdas installed here capture this or references into *d, so none of them may be invoked
// after this object is destroyed.
DesktopProgram::DesktopProgram(DesktopEnvironment environment) : d(std::make_unique<Parts>(environment)) {
    Program& program = d->program;
    Session& session = program.session;
    ui::TfrmMain& mainWindow = d->mainWindow;

    // The settings host calls these hooks to update the main window's company label and logo and
    // to refresh the price list's purchase-price columns.
    ProgramSettingsHost& settings = *session.programSettings;
    settings.setCompanyLabel = [&mainWindow](const QString& name) { mainWindow.setCompanyName(name); };
    settings.showLogo = [&mainWindow](const QByteArray& bytes) {
        mainWindow.setLogo(ui::TfrmNastaveni::decodeLogo(bytes));
    };
    // Reads settings.values() on every call, so each item card gets the settings current at that
    // moment rather than those at construction.
    d->priceList.itemCardSettings = [&settings] {
        return pricelist::ItemCardSettingsFrom(settings.values());
    };
    settings.applyPurchasePriceVisibility = [this] { d->priceList.purchasePricesChanged(); };

    offers::OfferViews offerViews;
    offerViews.card = &d->offerCard;
    offerViews.dialogs = &d->offerDialogs;
    // printService is null until start() has succeeded, so a print request arriving before then
    // does nothing.
    offerViews.printNewOffer = [this](qint64 offerId) {
        if (d->printService)
            d->printService->printSavedOffer(offerId);
    };
    // The views struct is handed over by value; its pointers target offerCard and offerDialogs,
    // which live as long as the Parts.
    d->offerList.setOfferViews(offerViews);

    // Uses the splash as the login surface; see the splash member for when that is valid.
    program.logIn = [this] { return LogIn(d->program.session, *d->splash); };
    session.setUserNameLabel = [&mainWindow](const QString& name) { mainWindow.setUserName(name); };

    // The company list's shut-down request runs the same ShutDown as closing the main window.
    d->companyWindows.onShutDown = [this] { ShutDown(d->program); };
    program.showCompanyList = [this] { return ShowCompanyList(d->program.session, d->companyWindows); };

    // A restore that was interrupted last time is undone before anything opens the files.
    program.settleDataFolder = [this] {
        // The folder is copied first; without a staging area nothing is done. If sole use of the
        // folder cannot be held, recovery is skipped and the staging stays for a later start; the
        // information appears only when a recovery actually ran.
        const QString data = d->program.session.dataFolder;
        if (!backup::StagingPresent(data))
            return;
        backup::SoleUse sole;
        if (sole.acquire(data, {}, d->port) != backup::SoleUse::Result::Held)
            return;
        if (backup::RecoverInterruptedRestore(data, d->port))
            d->port.information(
                QStringLiteral("Obnova dat ze zálohy byla minule přerušena - všechna data zůstala ve "
                               "stavu před obnovou."));
    };

    // Backup and restore; a completed restore ends the program at once, so the
    // next start opens the restored files.
    d->backupEnvironment.sequence = &program.backupCounter;
    // Writes the configuration and then quits without running the main window's shut-down hook, so
    // ShutDown is not called on this path.
    d->backupEnvironment.endProgram = [this] {
        WriteConfiguration(d->program);
        d->mainWindow.quitWithoutShutDown();
    };

    // Runs last, after every member of Parts exists and the callbacks above are set.
    wireMenu();
    // Wrapped by ui::guarded with the port, as the menu handlers are.
    mainWindow.onShutDown = ui::guarded(d->port, [this] { ShutDown(d->program); });
}

DesktopProgram::~DesktopProgram() = default;

// The splash is created before StartUp because logIn needs it, and reset right after whether or
// not start-up succeeded.
bool DesktopProgram::start() {
    Program& program = d->program;
    d->splash = std::make_unique<ui::TfrmSplash>(program.session.programVersion);
    d->splash->showNow();
    const bool started = StartUp(program, d->dataFolderWindow) == Outcome::Done;
    d->splash.reset();
    // On failure the print service is never made, so printService() stays null.
    if (!started)
        return false;
    // The standard backup folder is only known once start-up has run.
    d->backupEnvironment.standardFolder = program.backupFolder;
    // Made only now because it needs tempFolder and builderMode, which StartUp settled; the offer
    // and address lists receive the same pointer.
    d->printService = std::make_unique<ui::PrintService>(program.session, program.tempFolder,
                                                         program.config.builderMode, &d->mainWindow);
    d->offerList.setPrintService(d->printService.get());
    d->addressList.setPrintService(d->printService.get());

    ui::TfrmMain& mainWindow = d->mainWindow;
    mainWindow.setProgramVersion(program.session.programVersion);
    // The display name is preferred; an empty one falls back to the company name.
    const QString company = program.session.companyDisplayName.isEmpty() ? program.session.companyName
                                                                         : program.session.companyDisplayName;
    mainWindow.setCompanyName(company);
    // Without a window manager a maximise request is not honoured; cover the screen anyway.
    mainWindow.setGeometry(QApplication::primaryScreen()->availableGeometry());
    // Follows the explicit geometry so the window covers the screen either way.
    mainWindow.showMaximized();
    return true;
}

// A failed start gives exit code 1 without entering the event loop; otherwise the loop's own exit
// code is returned.
int DesktopProgram::run() {
    if (!start())
        return 1;
    return QApplication::exec();
}

// Buttons are looked up by object name on the main window; each handler is wrapped by ui::guarded
// with the run's port.
void DesktopProgram::wireMenu() {
    ui::TfrmMain& mainWindow = d->mainWindow;
    MessagePort& port = d->port;
    Session& session = d->program.session;

    // Opens the price list in Browse mode and the Normal phase.
    ui::connectOnce(mainWindow.button(QStringLiteral("btnMenuCenik")), ui::guarded(port, [this] {
                        d->priceList.ShowPriceList(pricelist::PriceListMode::Browse, true,
                                                   pricelist::PriceListPhase::Normal);
                    }));
    ui::connectOnce(mainWindow.button(QStringLiteral("btnMenuAdresar")), ui::guarded(port, [this] {
                        d->addressList.ShowAddressList(addressbook::AddressListMode::Browse, true);
                    }));
    ui::connectOnce(mainWindow.button(QStringLiteral("btnMenuNabidky")),
                    ui::guarded(port, [this] { d->offerList.OpenOfferList(); }));
    {
        // Help opens once its subsystem arrives.
        QToolButton* b = mainWindow.button(QStringLiteral("btnMenuNapoveda"));
        // Disabled, with " (připravuje se)" appended to its existing tooltip.
        b->setEnabled(false);
        b->setToolTip(b->toolTip() + QStringLiteral(" (připravuje se)"));
    }

    // "Ostatní", in the order the user knows it.
    QMenu* other = mainWindow.otherMenu();
    QObject::connect(addCommand(other, "acNastaveni", QStringLiteral("Nastavení programu")),
                     &QAction::triggered, &mainWindow, ui::guarded(port, [this, &session] {
                         // A fresh settings window is built on each trigger and destroyed when the
                         // handler returns.
                         ui::TfrmNastaveni window(d->port, &d->mainWindow);
                         // Captures the window by reference; valid because ShowProgramSettings
                         // runs while the window is still in scope. Gives the chosen template's
                         // code, or nullopt when none was chosen.
                         window.chooseTemplate = [&session, &window]() -> std::optional<QString> {
                             const std::optional<ui::ChosenTemplate> t = ui::SelectTemplate(session, &window);
                             return t ? std::optional<QString>(t->code) : std::nullopt;
                         };
                         ShowProgramSettings(*session.programSettings, window);
                     }));
    QObject::connect(addCommand(other, "acSeznamUzivatelu", QStringLiteral("Seznam uživatelů")),
                     &QAction::triggered, &mainWindow, ui::guarded(port, [this, &session] {
                         // The user list is shown with the main window as parent.
                         ui::TfrmUzivatele::ShowUsers(session, &d->mainWindow);
                     }));
    {
        // The import opens once its subsystem arrives.
        QAction* import = addCommand(other, "acImportDat", QStringLiteral("Import dat"));
        import->setEnabled(false);
        import->setToolTip(QStringLiteral("připravuje se"));
    }

    // Price groups and levels; repricing and bulk setting over the price list, a sheet, a group or a VAT
    // rate.
    QMenu* operations = other->addMenu(QStringLiteral("Operace s ceníkem"));
    // The submenu gets an object name so it can be found like the commands.
    operations->setObjectName(QStringLiteral("pmOperaceCenik"));
    QObject::connect(
        addCommand(operations, "acSeznamCenovychSkupin", QStringLiteral("Seznam cenových skupin")),
        &QAction::triggered, &mainWindow, ui::guarded(port, [this, &session] {
            // Opens the price-group list in Browse mode.
            pricelist::ShowPriceGroups(session, d->levelDialogs.views(),
                                       pricelist::PriceGroupListMode::Browse, 0);
        }));
    QObject::connect(
        addCommand(operations, "acSeznamCenovychHladin", QStringLiteral("Seznam cenových hladin")),
        &QAction::triggered, &mainWindow, ui::guarded(port, [this, &session] {
            // Opens the price-level list in Browse mode.
            pricelist::ShowPriceLevels(session, d->levelDialogs.views(),
                                       pricelist::PriceLevelListMode::Browse, {}, true);
        }));
    operations->addSeparator();
    QObject::connect(
        addCommand(operations, "acPreceneni", QStringLiteral("Přecenění nákupních a prodejních cen")),
        &QAction::triggered, &mainWindow, ui::guarded(port, [this, &session] {
            // Repricing and bulk setting both run through the price list's bulk wizard services.
            pricelist::StartRepricing(session, d->priceList.bulkWizardServices(), {});
        }));
    QObject::connect(addCommand(operations, "acHromadneNastaveni",
                                QStringLiteral("Hromadné nastavení údajů na položkách")),
                     &QAction::triggered, &mainWindow, ui::guarded(port, [this, &session] {
                         pricelist::StartBulkSet(session, d->priceList.bulkWizardServices(), {});
                     }));

    QMenu* backupMenu = other->addMenu(QStringLiteral("Zálohování"));
    backupMenu->setObjectName(QStringLiteral("pmZalohovani"));
    QObject::connect(addCommand(backupMenu, "acVytvoreniZalohy", QStringLiteral("Vytvoření zálohy")),
                     &QAction::triggered, &mainWindow, ui::guarded(port, [this] {
                         // Creation and restore share one window function and differ only in its
                         // mode.
                         backup::OpenBackupWindow(d->backupEnvironment, d->backupWindows,
                                                  backup::BackupWindowMode::Backup);
                     }));
    QObject::connect(addCommand(backupMenu, "acObnoveniZalohy", QStringLiteral("Obnovení dat ze zálohy")),
                     &QAction::triggered, &mainWindow, ui::guarded(port, [this] {
                         backup::OpenBackupWindow(d->backupEnvironment, d->backupWindows,
                                                  backup::BackupWindowMode::Restore);
                     }));

    // Not wrapped by ui::guarded; the same lambda serves the menu command and a double-click on
    // the version label.
    auto showAbout = [this] {
        ui::TfrmAbout about(d->program.session.programVersion, &d->mainWindow);
        about.exec();
    };
    QObject::connect(addCommand(other, "acOAplikaci", QStringLiteral("O aplikaci...")), &QAction::triggered,
                     &mainWindow, showAbout);
    mainWindow.onVersionLabelDoubleClick = showAbout;

    // The company list; the busy window and every other window of the
    // previous company are closed by then (all of them are modal).
    auto showCompanies = ui::guarded(port, [this] {
        // When the company list reports that the program ends, the main window quits without its
        // shut-down hook.
        const Outcome result = ShowCompanyList(d->program.session, d->companyWindows);
        if (result == Outcome::ProgramEnds)
            d->mainWindow.quitWithoutShutDown();
    });
    other->addSeparator();
    QObject::connect(addCommand(other, "acSeznamFirem", QStringLiteral("Seznam firem")), &QAction::triggered,
                     &mainWindow, showCompanies);
    mainWindow.onCompanyLabelDoubleClick = showCompanies;

    // Ctrl+Q switches the display of purchase prices and profit.  The working
    // windows carry their own Ctrl+Q; this one serves the main window.
    auto* purchasePrices = new QAction(&mainWindow);
    purchasePrices->setObjectName(QStringLiteral("acSHNC"));
    purchasePrices->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    purchasePrices->setShortcutContext(Qt::WindowShortcut);
    mainWindow.addAction(purchasePrices);
    QObject::connect(purchasePrices, &QAction::triggered, &mainWindow, ui::guarded(port, [this, &session] {
                         // Sets the display through the session, then has the price list redraw
                         // its purchase-price columns.
                         SetPurchasePriceVisibility(session, true);
                         d->priceList.purchasePricesChanged();
                     }));
}

// These accessors return references into Parts, valid for the lifetime of this object.
Program& DesktopProgram::program() {
    return d->program;
}
Session& DesktopProgram::session() {
    return d->program.session;
}
MessagePort& DesktopProgram::port() {
    return d->port;
}
ui::TfrmMain& DesktopProgram::mainWindow() {
    return d->mainWindow;
}
ui::TfrmZasoby& DesktopProgram::priceList() {
    return d->priceList;
}
ui::TfrmAdresar& DesktopProgram::addressList() {
    return d->addressList;
}
ui::TfrmNabidky& DesktopProgram::offerList() {
    return d->offerList;
}
// Null before start() has succeeded and after a failed start.
ui::PrintService* DesktopProgram::printService() {
    return d->printService.get();
}

} // namespace orv::app

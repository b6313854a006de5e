// ProgramEntry: the desktop program.  Shows the splash window, runs the
// start-up sequence, and hands over to the main window until "Konec".
#include "app/startup/StartUp.h"
#include "backup/BackupWindow.h"
#include "pricelist/ItemCard.h"
#include "pricelist/Sheets.h"
#include "ui/BackupWindows.h"
#include "ui/Command.h"
#include "ui/CzechLocale.h"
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
#include <QDebug>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QScreen>
#include <QToolButton>

namespace {

using namespace orv;

// Every window command catches its own errors and shows them (ui/Command.h).
// An exception that still got this far has crossed Qt's event dispatch,
// which Qt does not support: its state may already be wrong, so this only
// logs it for the support, shows no dialog and expects nothing of Qt
// afterwards.
class Application : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const db::DbError& e) {
            qCritical().noquote() << "error escaped a window command:" << e.text();
        } catch (const std::exception& e) {
            qCritical().noquote() << "error escaped a window command:" << e.what();
        } catch (...) {
            qCritical() << "unknown error escaped a window command";
        }
        return false;
    }
};

class DialogWindows : public app::StartUpWindows {
public:
    explicit DialogWindows(MessagePort& port) : m_port(port) {}
    std::optional<app::DataFolderChoice> chooseDataFolder(const QString& localFolder) override {
        ui::TfrmVyberLocNet window(localFolder, m_port);
        if (window.exec() != QDialog::Accepted)
            return std::nullopt;
        return app::DataFolderChoice{window.localChosen(), window.networkFolder()};
    }

private:
    MessagePort& m_port;
};

} // namespace

int main(int argc, char** argv) {
    ui::PrepareCzechEnvironment();
    Application qapp(argc, argv);
    if (!ui::UseCzech(qapp))
        qWarning("Qt's Czech translation was not found; file dialogs stay in English");
    ui::setProgramNames();
    ui::installMinimiseRule(qapp);

    ui::TfrmMain mainWindow;
    ui::QtMessagePort port(&mainWindow);
    app::Program program(port);
    pricelist::InstallPriceList(program.session);
    program.session.programFolder = QApplication::applicationDirPath() + QLatin1Char('/');
    ProgramSettingsHost& settings = *program.session.programSettings;
    settings.setCompanyLabel = [&mainWindow](const QString& name) { mainWindow.setCompanyName(name); };
    settings.showLogo = [&mainWindow](const QByteArray& bytes) {
        mainWindow.setLogo(ui::TfrmNastaveni::decodeLogo(bytes));
    };
    // Created before the start-up, so the settings loaded there reach it.
    ui::TfrmZasoby priceList(program.session, program.session.userSettings.get(), &mainWindow);
    priceList.itemCardSettings = [&settings] { return pricelist::ItemCardSettingsFrom(settings.values()); };
    settings.applyPurchasePriceVisibility = [&priceList] { priceList.purchasePricesChanged(); };
    ui::TfrmAdresar addressList(program.session, program.session.userSettings.get(), &mainWindow);
    ui::TfrmNabidky offerList(program.session, program.session.userSettings.get(), &mainWindow);
    ui::QtOfferDialogs offerDialogs(port, &mainWindow);
    ui::QtOfferCard offerCard(
        program.session,
        ui::StandardOfferCardServices(program.session, &priceList, &addressList, &mainWindow), &mainWindow);
    offers::OfferViews offerViews;
    offerViews.card = &offerCard;
    offerViews.dialogs = &offerDialogs;
    // The print dialog needs the temporary work folder and BuilderMode, which
    // the start-up settles; it is made there.
    std::unique_ptr<ui::PrintService> printService;
    offerViews.printNewOffer = [&printService](qint64 offerId) {
        if (printService)
            printService->printSavedOffer(offerId);
    };
    offerList.setOfferViews(offerViews);

    auto splash = std::make_unique<ui::TfrmSplash>(app::programVersion());
    splash->showNow();
    program.logIn = [&program, &splash] { return LogIn(program.session, *splash); };
    program.session.setUserNameLabel = [&mainWindow](const QString& name) { mainWindow.setUserName(name); };

    ui::CompanyListWindows companyWindows(program.session, port, &mainWindow);
    companyWindows.onShutDown = [&program] { app::ShutDown(program); };
    program.showCompanyList = [&program, &companyWindows] {
        return ShowCompanyList(program.session, companyWindows);
    };

    // A restore that was interrupted last time is undone before anything opens the files.
    program.settleDataFolder = [&program, &port] {
        const QString data = program.session.dataFolder;
        if (!QFileInfo::exists(backup::StagingFolder(data)))
            return;
        backup::SoleUse sole;
        if (sole.acquire(data, {}, port) != backup::SoleUse::Result::Held)
            return;
        if (backup::RecoverInterruptedRestore(data))
            port.information(
                QStringLiteral("Obnova dat ze zálohy byla minule přerušena - všechna data zůstala ve "
                               "stavu před obnovou."));
    };

    DialogWindows windows(port);
    if (app::StartUp(program, windows) != 0)
        return 1;
    splash.reset();
    printService = std::make_unique<ui::PrintService>(program.session, program.tempFolder,
                                                      program.config.builderMode, &mainWindow);
    offerList.setPrintService(printService.get());
    addressList.setPrintService(printService.get());

    mainWindow.setProgramVersion(program.session.programVersion);
    const QString company = program.session.companyDisplayName.isEmpty() ? program.session.companyName
                                                                         : program.session.companyDisplayName;
    mainWindow.setCompanyName(company);
    ui::connectOnce(mainWindow.button(QStringLiteral("btnMenuCenik")),
                    ui::guarded(port, [&priceList] { priceList.ShowPriceList(0, true, 0); }));
    ui::connectOnce(mainWindow.button(QStringLiteral("btnMenuAdresar")),
                    ui::guarded(port, [&addressList] { addressList.ShowAddressList(0, true); }));
    ui::connectOnce(mainWindow.button(QStringLiteral("btnMenuNabidky")),
                    ui::guarded(port, [&offerList] { offerList.OpenOfferList(); }));
    {
        // Help opens once its subsystem arrives.
        QToolButton* b = mainWindow.button(QStringLiteral("btnMenuNapoveda"));
        b->setEnabled(false);
        b->setToolTip(b->toolTip() + QStringLiteral(" (připravuje se)"));
    }
    // Repricing and bulk setting (over the price list, a sheet, a group or a VAT rate); levels and groups.
    ui::PriceLevelDialogs levelDialogs(&mainWindow, port);
    QMenu* priceListOperations = mainWindow.otherMenu()->addMenu(QStringLiteral("Operace s ceníkem"));
    priceListOperations->setObjectName(QStringLiteral("pmOperaceCenik"));
    QAction* reprice = priceListOperations->addAction(QStringLiteral("Přecenění nákupních a prodejních cen"));
    reprice->setObjectName(QStringLiteral("acPreceneni"));
    QObject::connect(reprice, &QAction::triggered, &mainWindow, ui::guarded(port, [&program, &priceList] {
                         pricelist::StartRepricing(program.session, priceList.bulkWizardServices(), {});
                     }));
    QAction* bulkSet = priceListOperations->addAction(QStringLiteral("Hromadné nastavení údajů na položkách"));
    bulkSet->setObjectName(QStringLiteral("acHromadneNastaveni"));
    QObject::connect(bulkSet, &QAction::triggered, &mainWindow, ui::guarded(port, [&program, &priceList] {
                         pricelist::StartBulkSet(program.session, priceList.bulkWizardServices(), {});
                     }));
    priceListOperations->addSeparator();
    QAction* priceGroups = priceListOperations->addAction(QStringLiteral("Seznam cenových skupin"));
    priceGroups->setObjectName(QStringLiteral("acSeznamCenovychSkupin"));
    QObject::connect(priceGroups, &QAction::triggered, &mainWindow,
                     ui::guarded(port, [&program, &levelDialogs] {
                         pricelist::ShowPriceGroups(program.session, levelDialogs.views(), false, 0);
                     }));
    QAction* priceLevels = priceListOperations->addAction(QStringLiteral("Seznam cenových hladin"));
    priceLevels->setObjectName(QStringLiteral("acSeznamCenovychHladin"));
    QObject::connect(priceLevels, &QAction::triggered, &mainWindow,
                     ui::guarded(port, [&program, &levelDialogs] {
                         pricelist::ShowPriceLevels(program.session, levelDialogs.views(), false, {}, true);
                     }));
    QAction* settingsAction = mainWindow.otherMenu()->addAction(QStringLiteral("Nastavení programu"));
    settingsAction->setObjectName(QStringLiteral("acNastaveni"));
    QObject::connect(
        settingsAction, &QAction::triggered, &mainWindow, ui::guarded(port, [&mainWindow, &program, &port] {
            ui::TfrmNastaveni window(port, &mainWindow);
            window.chooseTemplate = [&program, &window]() -> std::optional<QString> {
                const std::optional<ui::ChosenTemplate> t = ui::SelectTemplate(program.session, &window);
                return t ? std::optional<QString>(t->code) : std::nullopt;
            };
            ShowProgramSettings(*program.session.programSettings, window);
        }));
    QAction* users = mainWindow.otherMenu()->addAction(QStringLiteral("Seznam uživatelů"));
    users->setObjectName(QStringLiteral("acSeznamUzivatelu"));
    QObject::connect(users, &QAction::triggered, &mainWindow, ui::guarded(port, [&mainWindow, &program] {
                         ui::TfrmUzivatele::ShowUsers(program.session, &mainWindow);
                     }));

    // Ctrl+Q switches the display of purchase prices and profit.
    auto* purchasePrices = new QAction(&mainWindow);
    purchasePrices->setObjectName(QStringLiteral("acSHNC"));
    purchasePrices->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // The working windows carry their own Ctrl+Q; this one serves the main window.
    purchasePrices->setShortcutContext(Qt::WindowShortcut);
    mainWindow.addAction(purchasePrices);
    QObject::connect(purchasePrices, &QAction::triggered, &mainWindow,
                     ui::guarded(port, [&program, &priceList] {
                         SetPurchasePriceVisibility(program.session, true);
                         priceList.purchasePricesChanged();
                     }));

    // Backup and restore; a completed restore ends the program at once, so the
    // next start opens the restored files.
    ui::BackupWindows backupWindows(port, &mainWindow);
    backup::BackupEnvironment backupEnvironment(program.session);
    backupEnvironment.standardFolder = program.backupFolder;
    backupEnvironment.sequence = &program.backupCounter;
    backupEnvironment.endProgram = [&program, &mainWindow] {
        app::WriteConfiguration(program);
        mainWindow.quitWithoutShutDown();
    };
    QMenu* backupMenu = mainWindow.otherMenu()->addMenu(QStringLiteral("Zálohování"));
    backupMenu->setObjectName(QStringLiteral("pmZalohovani"));
    QAction* createBackup = backupMenu->addAction(QStringLiteral("Vytvoření zálohy"));
    createBackup->setObjectName(QStringLiteral("acVytvoreniZalohy"));
    QObject::connect(createBackup, &QAction::triggered, &mainWindow,
                     ui::guarded(port, [&backupEnvironment, &backupWindows] {
                         backup::OpenBackupWindow(backupEnvironment, backupWindows, false);
                     }));
    QAction* restoreBackup = backupMenu->addAction(QStringLiteral("Obnovení dat ze zálohy"));
    restoreBackup->setObjectName(QStringLiteral("acObnoveniZalohy"));
    QObject::connect(restoreBackup, &QAction::triggered, &mainWindow,
                     ui::guarded(port, [&backupEnvironment, &backupWindows] {
                         backup::OpenBackupWindow(backupEnvironment, backupWindows, true);
                     }));

    auto showAbout = [&mainWindow, &program] {
        ui::TfrmAbout about(program.session.programVersion, &mainWindow);
        about.exec();
    };
    QAction* about = mainWindow.otherMenu()->addAction(QStringLiteral("O aplikaci..."));
    about->setObjectName(QStringLiteral("acOAplikaci"));
    QObject::connect(about, &QAction::triggered, &mainWindow, showAbout);
    mainWindow.onVersionLabelDoubleClick = showAbout;
    // The company list; the busy window and every other window of the
    // previous company are closed by then (all of them are modal).
    auto showCompanies = ui::guarded(port, [&program, &companyWindows, &mainWindow] {
        const int result = ShowCompanyList(program.session, companyWindows);
        if (result == kCompanyListProgramEnds)
            mainWindow.quitWithoutShutDown();
    });
    mainWindow.otherMenu()->addSeparator();
    QAction* companies = mainWindow.otherMenu()->addAction(QStringLiteral("Seznam firem"));
    companies->setObjectName(QStringLiteral("acSeznamFirem"));
    QObject::connect(companies, &QAction::triggered, &mainWindow, showCompanies);
    mainWindow.onCompanyLabelDoubleClick = showCompanies;

    mainWindow.onShutDown = ui::guarded(port, [&program] { app::ShutDown(program); });

    // Without a window manager a maximise request is not honoured; cover the screen anyway.
    mainWindow.setGeometry(QApplication::primaryScreen()->availableGeometry());
    mainWindow.showMaximized();
    return QApplication::exec();
}

// Every window and dialog opens within a 1366×768 laptop screen, less a
// panel: at most 1300 × 700 pixels, and can be made no larger than that.
#include "core/Session.h"
#include "core/UserCard.h"
#include "core/schema/CompanyDatabase.h"
#include "offers/EditOffer.h"
#include "pricelist/Sheets.h"
#include "pricing/PriceListItem.h"
#include "tests/support/OpenedCompany.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"
#include "ui/IdentifierWindows.h"
#include "ui/ItemFilterWindows.h"
#include "ui/PriceLevelWindows.h"
#include "ui/PriceListDialogs.h"
#include "ui/TfrmAbout.h"
#include "ui/TfrmDetailUzivatele.h"
#include "ui/TfrmInformace.h"
#include "ui/TfrmKartaZasoby.h"
#include "ui/TfrmMain.h"
#include "ui/TfrmNabidkaKart.h"
#include "ui/TfrmNastaveni.h"
#include "ui/TfrmSplash.h"
#include "ui/TfrmUzivatele.h"
#include "ui/TfrmVyberLocNet.h"
#include "ui/TfrmWorking.h"
#include "ui/TfrmZasoby.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace orv;
using namespace orv::pricelist;
using namespace orv::ui;

namespace {

constexpr QSize kLargest(1300, 700);

// The size a window opens with: what it was resized to, or its size hint;
// never below what its layout needs.
QSize openingSize(QWidget& w) {
    const QSize wanted = w.testAttribute(Qt::WA_Resized) ? w.size() : w.sizeHint();
    return wanted.expandedTo(w.minimumSizeHint()).expandedTo(w.minimumSize());
}

// A company DEMO opened with the price list, over which the windows are made.
class WindowSizes : public ::testing::Test, protected test::OpenedCompany {
protected:
    WindowSizes()
        : OpenedCompany(test::CompanyOptions().withShared()
                            .withInstall([](Session& s) { InstallPriceList(s); })) {
    }

};

TEST_F(WindowSizes, EveryWindowFitsALaptopScreen) {

    struct Case {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
    };
    const Case cases[] = {
        {"TfrmMain", [] { return std::make_unique<TfrmMain>(); }},
        {"TfrmSplash", [] { return std::make_unique<TfrmSplash>(QStringLiteral("2.04")); }},
        {"TfrmAbout", [] { return std::make_unique<TfrmAbout>(QStringLiteral("2.04")); }},
        {"TfrmInformace",
         [] {
             auto w = std::make_unique<TfrmInformace>();
             w->setContent(QStringLiteral("Kontrola databáze"), QStringList(40, QStringLiteral("nález")));
             return w;
         }},
        {"TfrmWorking", [] { return std::make_unique<TfrmWorking>(); }},
        {"TfrmVyberLocNet", [&] { return std::make_unique<TfrmVyberLocNet>(data.path(), port); }},
        {"TfrmNastaveni", [&] { return std::make_unique<TfrmNastaveni>(port); }},
        {"TfrmUzivatele", [&] { return std::make_unique<TfrmUzivatele>(session); }},
        {"TfrmDetailUzivatele", [&] { return std::make_unique<TfrmDetailUzivatele>(session); }},
        {"TfrmPrefiltrNabidky", [&] { return std::make_unique<TfrmPrefiltrNabidky>(session, QString()); }},
        {"TfrmZasoby", [&] { return std::make_unique<TfrmZasoby>(session); }},
        {"TfrmKartaZasoby", [] { return std::make_unique<TfrmKartaZasoby>(); }},
        {"TfrmCenaCenHlad",
         [&] { return std::make_unique<TfrmCenaCenHlad>(pricing::ItemLevelRow{}, 21.0, port); }},
        {"TfrmKartaSkladu", [&] { return std::make_unique<TfrmKartaSkladu>(port); }},
        {"TfrmKartaSkupiny", [&] { return std::make_unique<TfrmKartaSkupiny>(port); }},
        {"TfrmSklady", [&] { return std::make_unique<TfrmSklady>(port); }},
        {"TfrmSklSkupiny", [&] { return std::make_unique<TfrmSklSkupiny>(port); }},
        {"TfrmPresunZkopiruj", [&] { return std::make_unique<TfrmPresunZkopiruj>(port); }},
        {"TfrmCenHlad", [&] { return std::make_unique<TfrmCenHlad>(port); }},
        {"TfrmCenHladDetail", [&] { return std::make_unique<TfrmCenHladDetail>(port); }},
        {"TfrmCenSkup", [&] { return std::make_unique<TfrmCenSkup>(port); }},
        {"TfrmCenSkupDetail", [&] { return std::make_unique<TfrmCenSkupDetail>(port); }},
        {"TfrmVyberDealerCeny", [&] { return std::make_unique<TfrmVyberDealerCeny>(port); }},
        {"TfrmEditorIdentif", [&] { return std::make_unique<TfrmEditorIdentif>(port); }},
        {"TfrmSezIdentif", [&] { return std::make_unique<TfrmSezIdentif>(port); }},
        {"TfrmIdentifDetail", [&] { return std::make_unique<TfrmIdentifDetail>(port); }},
        {"TfrmRozpisIdentif", [&] { return std::make_unique<TfrmRozpisIdentif>(port, true); }},
        {"TfrmZasobyFiltr", [&] { return std::make_unique<TfrmZasobyFiltr>(port); }},
        {"TfrmVyberFiltru", [&] { return std::make_unique<TfrmVyberFiltru>(port); }},
        {"TfrmVyberFiltruDetail", [&] { return std::make_unique<TfrmVyberFiltruDetail>(port); }},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<QWidget> w = c.make();
        w->ensurePolished();
        const QSize opening = openingSize(*w);
        const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
        EXPECT_TRUE(opening.width() <= kLargest.width() && opening.height() <= kLargest.height())
            << c.name << " opens at " << opening.width() << "×" << opening.height();
        EXPECT_TRUE(least.width() <= kLargest.width() && least.height() <= kLargest.height())
            << c.name << " needs at least " << least.width() << "×" << least.height();
    }
}

// The offer card also fits a 1024×768 screen less a panel and the title bar, and
// whatever its size, the height the header leaves goes to the item grid.
TEST_F(WindowSizes, OfferCardFitsASmallScreenAndGivesTheItemsTheRoom) {
    const QSize smallScreen(1000, 680);
    offers::OfferWorkingCopy copy = offers::EmptyOffer(session);
    for (int i = 1; i <= 40; ++i) {
        offers::OfferItemRow item;
        item.Popis = QStringLiteral("Položka %1").arg(i);
        item.Poradi = i;
        copy.items.push_back(item);
    }
    // Every service there, so every command shows as in the program.
    OfferCardServices services;
    services.pickPriceListItems = [] { return std::vector<qint64>{}; };
    services.endPicks = [] {};
    services.pickAddress = [] { return std::optional<qint64>{}; };
    services.showAddress = [](qint64) {};
    services.pickTemplate = [] { return std::optional<offers::TemplateTexts>{}; };
    services.pickLevel = [](const QString&) { return std::optional<QString>{}; };
    TfrmNabidkaKart card(session, services);
    bool measured = false;
    card.beforeShow = [&] {
        QTimer::singleShot(0, &card, [&] {
            measured = true;
            const QSize least = card.minimumSizeHint().expandedTo(card.minimumSize());
            EXPECT_TRUE(least.width() <= smallScreen.width() && least.height() <= smallScreen.height())
                << "needs at least " << least.width() << "×" << least.height();
            auto* grid = card.findChild<QTableView*>(QStringLiteral("grPolozky"));
            for (const QSize& size : {kLargest, smallScreen}) {
                card.resize(size);
                QApplication::processEvents();
                const int rows = grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
                EXPECT_GE(rows, 12) << "at " << size.width() << "×" << size.height();
            }
            card.reject();
        });
    };
    card.run(copy);
    EXPECT_TRUE(measured);
}

} // namespace

#include "ui/GridLayout.h"
#include "core/GridColumns.h"
#include "core/Session.h"
#include "core/UserSettings.h"
#include "offers/Grids.h"
#include "pricelist/Grids.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace orv;
using namespace orv::offers;
using namespace orv::pricelist;
using namespace orv::ui;

namespace {

class GridLayoutFixture : public ::testing::Test {
protected:
    GridLayoutFixture() : session(port) {
        session.global.open(data.createShared());
        session.agenda.open(data.createCompany());
        settings = nextRun();
    }

    // Each run of the program starts with fresh stores read from the files.
    std::shared_ptr<UserSettings> nextRun() {
        auto s = std::make_shared<UserSettings>(session);
        s->profile = [] { return QStringLiteral("ANNA"); };
        return s;
    }

    // A view whose model has the fields in its own order, with columns that
    // are not part of the grid.
    std::unique_ptr<QTableView> makeView(const QStringList& modelFields) {
        auto model = new QStandardItemModel(2, static_cast<int>(modelFields.size()));
        for (int i = 0; i < modelFields.size(); ++i)
            model->setHeaderData(i, Qt::Horizontal, modelFields[i], FieldNameRole);
        auto view = std::make_unique<QTableView>();
        model->setParent(view.get());
        view->setModel(model);
        view->resize(900, 300);
        view->show();
        return view;
    }

    // The visible sections in display order as "field:width".
    static QStringList shown(const QTableView& view) {
        QStringList out;
        const QHeaderView* h = view.horizontalHeader();
        for (int v = 0; v < h->count(); ++v) {
            const int logical = h->logicalIndex(v);
            if (!h->isSectionHidden(logical))
                out << SectionFieldName(view.model(), logical) + QLatin1Char(':') +
                           QString::number(h->sectionSize(logical));
        }
        return out;
    }

    static QString titleOf(const QTableView& view, const QString& field) {
        for (int i = 0; i < view.model()->columnCount(); ++i)
            if (SectionFieldName(view.model(), i) == field)
                return view.model()->headerData(i, Qt::Horizontal).toString();
        return {};
    }

    static QString sortedField(const QTableView& view) {
        const int section = view.horizontalHeader()->sortIndicatorSection();
        return section < 0 || section >= view.model()->columnCount()
                   ? QString()
                   : SectionFieldName(view.model(), section);
    }

    test::ScriptedPort port;
    test::TempData data;
    Session session;
    std::shared_ptr<UserSettings> settings;
};

const QStringList kGroupFields{QStringLiteral("ID"), QStringLiteral("Kod"), QStringLiteral("Sklad"),
                               QStringLiteral("Nazev")};

TEST_F(GridLayoutFixture, AProfileWithoutLayoutShowsTheDefaultColumns) {
    LoadUserSettings(*settings);
    auto view = makeView(kGroupFields);
    ApplyGridLayout(view.get(), PriceGroupsGrid(), *settings);
    EXPECT_EQ(shown(*view), (QStringList{QStringLiteral("Nazev:120"), QStringLiteral("Kod:64")}));
    EXPECT_EQ(titleOf(*view, QStringLiteral("Nazev")), QStringLiteral("Název"));
    EXPECT_EQ(titleOf(*view, QStringLiteral("Kod")), QStringLiteral("Kód"));
    EXPECT_TRUE(view->horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(sortedField(*view), QStringLiteral("Nazev"));
    EXPECT_EQ(view->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST_F(GridLayoutFixture, ARearrangedGridComesBackInTheNextRun) {
    LoadUserSettings(*settings);
    QStringList fields{QStringLiteral("ID")};
    for (const GridColumn& c : OfferItemsGrid().columns)
        fields << c.fieldName;
    fields << QStringLiteral("I") << QStringLiteral("N") << QStringLiteral("C");
    auto view = makeView(fields);
    ApplyGridLayout(view.get(), OfferItemsGrid(), *settings);
    ASSERT_EQ(shown(*view).mid(0, 5),
              (QStringList{QStringLiteral("C:16"), QStringLiteral("N:16"), QStringLiteral("I:16"),
                           QStringLiteral("Popis:261"), QStringLiteral("Katalog:124")}));

    // The user drags Počet before Popis and widens Katalog.
    QHeaderView* h = view->horizontalHeader();
    const int pocet = static_cast<int>(fields.indexOf(QStringLiteral("PocetMJ")));
    h->moveSection(h->visualIndex(pocet), 3);
    h->resizeSection(static_cast<int>(fields.indexOf(QStringLiteral("Katalog"))), 200);
    const QStringList arranged = shown(*view);
    StoreGridLayout(view.get(), OfferItemsGrid(), *settings);
    ASSERT_TRUE(SaveUserSettings(*settings));

    // The fixed columns are not part of what is stored.
    const ColumnLayout stored = DecodeColumnLayout(settings->memo.stored(MemoKey::OfferItemsGrid));
    ASSERT_EQ(stored.size(), OfferItemsGrid().columns.size());
    EXPECT_EQ(stored.front(), (LayoutEntry{QStringLiteral("PocetMJ"), 80}));

    auto run = nextRun();
    LoadUserSettings(*run);
    auto again = makeView(fields);
    ApplyGridLayout(again.get(), OfferItemsGrid(), *run);
    EXPECT_EQ(shown(*again), arranged);
    EXPECT_EQ(shown(*again).mid(3, 3), (QStringList{QStringLiteral("PocetMJ:80"), QStringLiteral("Popis:261"),
                                                    QStringLiteral("Katalog:200")}));
    // The offer items grid has no sort column.
    EXPECT_FALSE(again->horizontalHeader()->isSortIndicatorShown());
}

TEST_F(GridLayoutFixture, StoredLayoutsAndSortFields) {
    struct Case {
        const char* name;
        ColumnLayout layout;
        const char* sortField;
        QStringList expected;
        const char* sorted;
    };
    const Case cases[] = {
        {"layout names a column that is gone",
         {{QStringLiteral("Zruseno"), 50}, {QStringLiteral("kod"), 90}},
         "kod",
         {QStringLiteral("Kod:90"), QStringLiteral("Nazev:120")},
         "Kod"},
        {"sort field names no column",
         {},
         "SKLAD",
         {QStringLiteral("Nazev:120"), QStringLiteral("Kod:64")},
         ""},
        {"unreadable layout, empty sort field",
         {},
         "",
         {QStringLiteral("Nazev:120"), QStringLiteral("Kod:64")},
         "Nazev"},
    };
    for (const Case& c : cases) {
        LoadUserSettings(*settings);
        KeepGridLayout(*settings, PriceGroupsGrid(), c.layout);
        if (c.layout.empty())
            settings->memo.setText(MemoKey::PriceGroupsGrid, QStringLiteral("Nazev=120"));
        settings->settings.setText(UserKey::PriceGroupsSortField, QString::fromUtf8(c.sortField));
        auto view = makeView(kGroupFields);
        ApplyGridLayout(view.get(), PriceGroupsGrid(), *settings);
        EXPECT_EQ(shown(*view), c.expected) << c.name;
        EXPECT_EQ(sortedField(*view), QString::fromUtf8(c.sorted)) << c.name;
        EXPECT_EQ(settings->settings.stored(UserKey::PriceGroupsSortField),
                  QString::fromUtf8(c.sorted).toUpper())
            << c.name;
    }
}

TEST_F(GridLayoutFixture, ApplyingAgainShowsColumnsHiddenBefore) {
    LoadUserSettings(*settings);
    auto view = makeView(kGroupFields);
    view->horizontalHeader()->setSectionHidden(3, true); // Nazev
    ApplyGridLayout(view.get(), PriceGroupsGrid(), *settings);
    EXPECT_EQ(shown(*view), (QStringList{QStringLiteral("Nazev:120"), QStringLiteral("Kod:64")}));
}

TEST_F(GridLayoutFixture, WindowPlacementsRoundTrip) {
    struct Case {
        QRect geometry;
        bool maximised;
    };
    const Case cases[] = {{QRect(40, 30, 640, 480), false}, {QRect(100, 80, 700, 500), true}};
    for (const Case& c : cases) {
        auto first = nextRun();
        QWidget window;
        BindWindowPlacement(*first, PlacedWindow::OfferList, &window);
        LoadWindowPlacements(*first);
        window.setWindowState(Qt::WindowNoState);
        window.setGeometry(c.geometry);
        window.show();
        if (c.maximised)
            window.showMaximized();
        ASSERT_TRUE(SaveWindowPlacements(*first));

        auto second = nextRun();
        QWidget reopened;
        BindWindowPlacement(*second, PlacedWindow::OfferList, &reopened);
        LoadWindowPlacements(*second);
        reopened.show();
        EXPECT_EQ(reopened.isMaximized(), c.maximised);
        const Placement p = CurrentWindowPlacement(&reopened);
        EXPECT_EQ(p.width, c.geometry.width());
        EXPECT_EQ(p.height, c.geometry.height());
        EXPECT_EQ(p.left, c.geometry.x());
        EXPECT_EQ(p.top, c.geometry.y());
    }
}

TEST_F(GridLayoutFixture, AWindowWithoutStoredPlacementOpensMaximised) {
    QWidget window;
    BindWindowPlacement(*settings, PlacedWindow::PriceList, &window);
    LoadWindowPlacements(*settings);
    window.show();
    EXPECT_TRUE(window.isMaximized());
}

} // namespace

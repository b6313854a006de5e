// Items added to a new offer from a customer's workbook of catalogue numbers
// and quantities, saved and read back.

#include "core/UserSettings.h"
#include "core/db/Connection.h"
#include "offers/EditOffer.h"
#include "offers/Offer.h"
#include "tests/support/Journey.h"

#include <QComboBox>
#include <QTableView>

#include <map>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

QString popisOf(Session& session, const char* katalog) {
    const db::ResultSet rs = session.agenda.select(QStringLiteral("SELECT Popis FROM Zasoby WHERE Katalog = :K"),
                                                   {{QStringLiteral("K"), QString::fromLatin1(katalog)}});
    return rs.rowCount == 1 ? rs.at(0, 0).toString() : QString();
}

qint64 lastOfferId(Session& session) {
    return session.agenda.select(QStringLiteral("SELECT MAX(ID) FROM Nabidky")).at(0, 0).toInt();
}

} // namespace

TEST(KeyListJourney, ItemsComeFromAWorkbookOfCatalogueNumbersWithTheirQuantities) {
    Journey journey;
    ASSERT_TRUE(journey.start());
    Session& session = journey.program().session();
    // The workbook names these catalogue numbers, and one the price list lacks.
    const std::map<QString, double> wanted = {
        {popisOf(session, "101001"), 3}, {popisOf(session, "101002"), 2.5}, {popisOf(session, "102001"), 1}};
    ASSERT_EQ(wanted.size(), 3u);
    ASSERT_FALSE(wanted.contains(QString())) << "the sample company's catalogue numbers changed";
    const qint64 before = lastOfferId(session);
    const QString workbook = QStringLiteral(ORV_IMPORT_FIXTURES "/keys.xlsx");

    journey.in(kMainWindow, [](QWidget* main) { press(main, "btnMenuNabidky"); });
    journey.in("TfrmNabidky", [](QWidget* list) { press(list, "btnPridat"); });
    journey.in("TfrmNabidkaKart", [](QWidget* card) { trigger(card, "actPridatPodleKlicu"); });
    journey.in("TfrmItemsImportFileParser", [&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Hromadné přidání položek z ceníku"));
        dialog->findChild<QComboBox*>(QStringLiteral("cbxFileFormat"))->setCurrentIndex(0);
        dialog->findChild<QComboBox*>(QStringLiteral("cbxKeyField"))->setCurrentIndex(0);
        type(dialog, "edtFileName", workbook);
        type(dialog, "cbxDataFieldKey", QStringLiteral("1"));
        press(dialog, "chckUseDefaultPocetMJ");
    });
    journey.in("TfrmItemsImportFileParser", [](QWidget* dialog) {
        type(dialog, "cbxDataFieldPocetMJ", QStringLiteral("2"));
        press(dialog, "btnOK");
    });
    journey.in("TfrmNabidkaKart", [&](QWidget* card) {
        EXPECT_EQ(card->findChild<QTableView*>(QStringLiteral("grPolozky"))->model()->rowCount(), 3);
        press(card, "btnOK");
    });
    // The print dialog follows the save of a new offer; not now.
    journey.in("TfrmTisk", [](QWidget* print) { press(print, "btnZavrit"); });
    journey.in("TfrmNabidky", [](QWidget* list) { press(list, "btnZavrit"); });
    journey.run();

    EXPECT_TRUE(journey.port().texts(ScriptedPort::Kind::Error).isEmpty())
        << journey.port().shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(journey.port().shown().join(QLatin1Char('\n')).contains(QStringLiteral(
        "záznam č. 5 - podle spojovacího klíče \"X-NENI\" nebyla nalezena žádná položka v ceníku")))
        << journey.port().shown().join(QLatin1Char('\n')).toStdString();

    const qint64 id = lastOfferId(session);
    ASSERT_GT(id, before) << "no offer was saved";
    offers::OfferWorkingCopy saved;
    ASSERT_TRUE(offers::LoadOffer(session, id, false, saved));
    std::map<QString, double> quantities;
    for (const offers::OfferItemRow& row : saved.items)
        quantities[row.Popis] = row.price.PocetMJ;
    EXPECT_EQ(quantities, wanted);

    // The reader's choices are there for the next time.
    session.userSettings->settings.load();
    EXPECT_EQ(session.userSettings->settings.text(UserKey::ItemsImportFileName), workbook);
    EXPECT_EQ(session.userSettings->settings.text(UserKey::ItemsImportDataFieldPocetMJ), QStringLiteral("2"));
}

#include "tests/offers/Fixture.h"

#include "core/ActionHistory.h"
#include "core/DocumentLinks.h"
#include "core/db/OleDate.h"

#include <QFile>

namespace orv::test {
namespace {

using Kind = ScriptedPort::Kind;

class EditOfferTest : public OfferFixture {};

TEST_F(EditOfferTest, NewOfferIsSavedWholeWithTheNextNumberAndItsHistory) {
    settings().historyLevel = HistoryLevel::Detailed;
    card.edit = [](OfferWorkingCopy& c) {
        c.header.Popis = QStringLiteral("Okna Brno");
        c.header.Nadpis.clear();
        c.items = {PricedItem(QStringLiteral("Okno"), 80, 100, 3, 21),
                   PricedItem(QStringLiteral("Parapet"), 33.3333, 49.99, 7, 15)};
        c.renumber();
        c.recalculateTotals();
    };
    ASSERT_TRUE(EditOffer(session, OfferEditMode::New, views));

    // What the card was given.
    EXPECT_TRUE(card.seen.automaticNumber);
    EXPECT_EQ(card.seen.header.IDStav, 0);
    EXPECT_EQ(card.seen.header.DatVystaveni, QDate::currentDate());
    EXPECT_EQ(card.seen.header.Nadpis, QStringLiteral("Nabídka"));
    EXPECT_TRUE(card.seen.header.CenHladAdr);
    EXPECT_FALSE(card.seen.readOnly);

    const qint64 id = scalar(QStringLiteral("SELECT ID FROM Nabidky"));
    const QString n = QString::number(id);
    EXPECT_EQ(list().currentId(), id);
    EXPECT_EQ(text(QStringLiteral("SELECT Doklad FROM Nabidky")), QStringLiteral("NB00001"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Cislo FROM CisRady")), 2);
    EXPECT_EQ(text(QStringLiteral("SELECT Nadpis FROM Nabidky")), QStringLiteral("Nabídka"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT VytvorID FROM Nabidky")), 7);
    EXPECT_EQ(scalar(QStringLiteral("SELECT UpravID FROM Nabidky")), 7);
    EXPECT_EQ(text(QStringLiteral("SELECT Vytvoril FROM Nabidky")), QStringLiteral("Novák"));
    EXPECT_TRUE(isNull(QStringLiteral("SELECT DatVyrizeni FROM Nabidky")));
    // Totals as the pricing library computes them (NabZaok 1 from the settings).
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT Celkem FROM Nabidky")), 765);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT CelkemBDPH FROM Nabidky")), 650);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT Zisk FROM Nabidky")), 176.6);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT CelkemNC FROM Nabidky")), 473.33);
    EXPECT_EQ(count(QStringLiteral("NabPolozky"), QStringLiteral("CisloNab = ") + n), 2);
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(Poradi || ':' || Popis) FROM NabPolozky")),
              QStringLiteral("1:Okno,2:Parapet"));

    // One history entry with both snapshots.
    EXPECT_EQ(count(QStringLiteral("Akce"), QStringLiteral("ObjectID = ") + n +
                                                QStringLiteral(" AND ObjectType = 0 AND ActionType = 0")),
              1);
    EXPECT_EQ(text(QStringLiteral("SELECT Description FROM Akce")),
              QStringLiteral("Stav: rozpracovaná (zatím neodeslaná), Celkem s DPH: 765.42 Kč"));
    const auto items = ReadSnapshot(text(QStringLiteral("SELECT ActionData2 FROM Akce")));
    ASSERT_TRUE(items);
    EXPECT_EQ(items->name, QStringLiteral("NabPolozky"));
    ASSERT_EQ(items->rows.size(), 2u);
    EXPECT_EQ(items->rows[1][items->columns.indexOf(QStringLiteral("Popis"))].toString(),
              QStringLiteral("Parapet"));
    const auto header = ReadSnapshot(text(QStringLiteral("SELECT ActionData1 FROM Akce")));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->rows.at(0)[header->columns.indexOf(QStringLiteral("Doklad"))].toString(),
              QStringLiteral("NB00001"));
    EXPECT_TRUE(port.shown().isEmpty()) << port.shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(port.busyVisible());
}

TEST_F(EditOfferTest, HistoryFollowsTheLevel) {
    struct Case {
        HistoryLevel level;
        int rows;
        bool snapshots;
    } cases[] = {
        {HistoryLevel::Off, 0, false}, {HistoryLevel::Basic, 1, false}, {HistoryLevel::Detailed, 1, true}};
    for (const Case& c : cases) {
        session.agenda.execute(QStringLiteral("DELETE FROM Akce"));
        settings().historyLevel = c.level;
        const qint64 id = storeOffer(QStringLiteral("x"), {PricedItem(QStringLiteral("a"), 1, 2, 1, 21)});
        const QString where = QStringLiteral("ObjectID = ") + QString::number(id);
        EXPECT_EQ(count(QStringLiteral("Akce"), where), c.rows) << int(c.level);
        if (c.rows) {
            EXPECT_EQ(text(QStringLiteral("SELECT ActionData1 <> '' FROM Akce")), c.snapshots ? "1" : "0")
                << int(c.level);
        }
    }
}

TEST_F(EditOfferTest, EverySaveCanBeSeenAgainInTheHistory) {
    settings().historyLevel = HistoryLevel::Detailed;
    const qint64 id =
        storeOffer(QStringLiteral("první"), {PricedItem(QStringLiteral("Okno"), 80, 100, 3, 21)});
    const QString n = QString::number(id);
    // The header and the items as stored after each save.
    std::vector<std::pair<QString, QString>> saved;
    const auto capture = [&] {
        saved.emplace_back(
            SnapshotText(
                SnapshotOf(QStringLiteral("Nabidky"),
                           session.agenda.select(QStringLiteral("SELECT * FROM Nabidky WHERE ID = ") + n))),
            SnapshotText(SnapshotOf(
                QStringLiteral("NabPolozky"),
                session.agenda.select(QStringLiteral("SELECT * FROM NabPolozky WHERE CisloNab = ") + n +
                                      QStringLiteral(" ORDER BY Poradi ASC")))));
    };
    capture();
    const std::vector<std::function<void(OfferWorkingCopy&)>> edits = {
        [](OfferWorkingCopy& c) {
            c.header.Popis = QStringLiteral("druhá");
            c.items.push_back(PricedItem(QStringLiteral("Parapet\r\ns poznámkou"), 33.3333, 49.99, 7, 15));
            c.renumber();
            c.recalculateTotals();
        },
        [](OfferWorkingCopy& c) {
            c.header.Popis = QStringLiteral("třetí");
            c.header.IDStav = 1;
            c.items.erase(c.items.begin());
            c.renumber();
            c.recalculateTotals();
        },
    };
    for (const auto& edit : edits) {
        makeCurrent(id);
        card.edit = edit;
        ASSERT_TRUE(EditOffer(session, OfferEditMode::Existing, views));
        capture();
    }
    ASSERT_NE(saved[1], saved[2]);

    THistoryAction history(session.agenda);
    history.OpenList(HistoryObject::Offer, id);
    ASSERT_EQ(history.actions().size(), 3u);
    const HistoryAction types[] = {HistoryAction::Created, HistoryAction::Changed, HistoryAction::Changed};
    for (std::size_t i = 0; i < 3; ++i) {
        const HistoryListRow& action = history.actions()[i];
        EXPECT_EQ(action.action, types[i]) << i;
        EXPECT_EQ(action.userName, QStringLiteral("Novák")) << i;
        EXPECT_LE(qAbs(action.when.secsTo(QDateTime::currentDateTime())), 60) << i;
        const HistorySnapshot snapshot = history.LoadSnapshot(action.id);
        ASSERT_TRUE(snapshot.header && snapshot.items) << i;
        EXPECT_EQ(SnapshotText(*snapshot.header), saved[i].first) << i;
        EXPECT_EQ(SnapshotText(*snapshot.items), saved[i].second) << i;
    }
    EXPECT_TRUE(history.actions()[2].description.startsWith(QStringLiteral("Stav: ") + OfferStateText(1)));

    // A save at the basic level is listed without a state to show.
    settings().historyLevel = HistoryLevel::Basic;
    makeCurrent(id);
    card.edit = [](OfferWorkingCopy& c) { c.header.Popis = QStringLiteral("čtvrtá"); };
    ASSERT_TRUE(EditOffer(session, OfferEditMode::Existing, views));
    history.OpenList(HistoryObject::Offer, id);
    ASSERT_EQ(history.actions().size(), 4u);
    const HistorySnapshot basic = history.LoadSnapshot(history.actions()[3].id);
    EXPECT_FALSE(basic.header);
    EXPECT_FALSE(basic.items);
}

TEST_F(EditOfferTest, ExistingOfferSavesChangesAndLogsThem) {
    const qint64 id = storeOffer(QStringLiteral("před"), {PricedItem(QStringLiteral("a"), 1, 2, 1, 21)});
    const QString doklad = text(QStringLiteral("SELECT Doklad FROM Nabidky"));
    makeCurrent(id);
    session.currentUser.uzivId = 9;
    card.edit = [](OfferWorkingCopy& c) { c.header.Popis = QStringLiteral("po"); };
    ASSERT_TRUE(EditOffer(session, OfferEditMode::Existing, views));
    EXPECT_EQ(card.seen.id, id);
    EXPECT_TRUE(card.seen.existingNumber);
    EXPECT_FALSE(card.seen.automaticNumber);
    EXPECT_EQ(text(QStringLiteral("SELECT Popis FROM Nabidky")), QStringLiteral("po"));
    EXPECT_EQ(text(QStringLiteral("SELECT Doklad FROM Nabidky")), doklad);
    EXPECT_EQ(scalar(QStringLiteral("SELECT VytvorID FROM Nabidky")), 7);
    EXPECT_EQ(scalar(QStringLiteral("SELECT UpravID FROM Nabidky")), 9);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Cislo FROM CisRady")), 2)
        << "no number taken for an existing offer";
    EXPECT_EQ(count(QStringLiteral("Akce"), QStringLiteral("ActionType = 1")), 1);
    // The lock is gone once the card has closed.
    EXPECT_FALSE(IsLockedByOther(lockPath(id)));
}

TEST_F(EditOfferTest, ALockSetFromTheListWhileTheCardIsOpenStays) {
    const qint64 id = storeOffer(QStringLiteral("x"), {});
    makeCurrent(id);
    card.edit = [&](OfferWorkingCopy& c) {
        c.header.Popis = QStringLiteral("změna");
        // Another workstation locks the offer from its list meanwhile.
        ASSERT_TRUE(
            WriteOnOtherStation(session.agenda.file(), {QStringLiteral("UPDATE Nabidky SET Zamek = 1")}));
    };
    ASSERT_TRUE(EditOffer(session, OfferEditMode::Existing, views));
    EXPECT_EQ(text(QStringLiteral("SELECT Popis FROM Nabidky")), QStringLiteral("změna"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Zamek FROM Nabidky")), 1);
}

TEST_F(EditOfferTest, RemovingOneItemDeletesExactlyThatRow) {
    const qint64 id = storeOffer(QStringLiteral("x"), {PricedItem(QStringLiteral("a"), 1, 2, 1, 21),
                                                       PricedItem(QStringLiteral("b"), 1, 3, 1, 21),
                                                       PricedItem(QStringLiteral("c"), 1, 4, 1, 21)});
    const std::vector<qint64> before = ids(QStringLiteral("SELECT ID FROM NabPolozky ORDER BY Poradi"));
    makeCurrent(id);
    card.edit = [](OfferWorkingCopy& c) {
        c.items.erase(c.items.begin() + 1);
        c.renumber();
    };
    ASSERT_TRUE(EditOffer(session, OfferEditMode::Existing, views));
    EXPECT_EQ(ids(QStringLiteral("SELECT ID FROM NabPolozky ORDER BY Poradi")),
              (std::vector<qint64>{before[0], before[2]}));
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(Poradi || ':' || Popis) FROM NabPolozky")),
              QStringLiteral("1:a,2:c"));
}

TEST_F(EditOfferTest, CopyGetsNewRowsNumberAndDateAndCopiesSharedDocuments) {
    const qint64 source = storeOffer(
        QStringLiteral("zdroj"),
        {PricedItem(QStringLiteral("a"), 1, 2, 1, 21), PricedItem(QStringLiteral("b"), 1, 3, 2, 15)}, 3);
    // A shared document of the source offer and a link to a file elsewhere.
    const QString folder = DocumentFolder(session, DocumentOwner::Offer, static_cast<int>(source));
    QDir().mkpath(folder);
    {
        QFile f(folder + QStringLiteral("výkres.pdf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PDF");
    }
    session.agenda.execute(
        QStringLiteral("INSERT INTO DokumentyNab (CisloNab, Popis, Soubor) VALUES (:C, :P, :S)"),
        {{QStringLiteral("C"), source},
         {QStringLiteral("P"), QStringLiteral("Výkres")},
         {QStringLiteral("S"), QStringLiteral("%sdilena_slozka%výkres.pdf")}});
    session.agenda.execute(
        QStringLiteral("INSERT INTO DokumentyNab (CisloNab, Popis, Soubor) VALUES (:C, :P, :S)"),
        {{QStringLiteral("C"), source},
         {QStringLiteral("P"), QStringLiteral("Ceník")},
         {QStringLiteral("S"), QStringLiteral("/srv/cenik.pdf")}});
    session.agenda.execute(QStringLiteral("UPDATE Nabidky SET DatPlatnosti = :D"),
                           {{QStringLiteral("D"), QDate(2026, 3, 1)}});
    const QStringList sourceBefore = offerRows(source);
    makeCurrent(source);

    ASSERT_TRUE(EditOffer(session, OfferEditMode::Copy, views));
    EXPECT_EQ(card.seen.id, 0);
    EXPECT_TRUE(card.seen.automaticNumber);
    EXPECT_FALSE(card.seen.header.DatPlatnosti.isValid());
    ASSERT_EQ(card.seen.documents.size(), 2u);
    EXPECT_EQ(card.seen.documents[0].Popis, QStringLiteral("Ceník")) << "ordered by description";
    EXPECT_FALSE(card.seen.documents[0].CopyFile);
    EXPECT_TRUE(card.seen.documents[1].CopyFile);
    EXPECT_EQ(card.seen.documents[1].File, folder + QStringLiteral("výkres.pdf"));

    const qint64 copy = scalar(QStringLiteral("SELECT max(ID) FROM Nabidky"));
    ASSERT_NE(copy, source);
    const QString where = QStringLiteral(" WHERE ID = ") + QString::number(copy);
    EXPECT_EQ(scalar(QStringLiteral("SELECT IDStav FROM Nabidky") + where), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT Doklad FROM Nabidky") + where), QStringLiteral("NB00002"));
    EXPECT_EQ(session.agenda.select(QStringLiteral("SELECT DatVystaveni FROM Nabidky") + where)
                  .at(0, 0)
                  .toDateTime()
                  .date(),
              QDate::currentDate());
    EXPECT_TRUE(isNull(QStringLiteral("SELECT DatVyrizeni FROM Nabidky") + where));
    EXPECT_TRUE(isNull(QStringLiteral("SELECT DatPlatnosti FROM Nabidky") + where));
    const std::vector<qint64> newItems =
        ids(QStringLiteral("SELECT ID FROM NabPolozky WHERE CisloNab = ") + QString::number(copy));
    const std::vector<qint64> oldItems =
        ids(QStringLiteral("SELECT ID FROM NabPolozky WHERE CisloNab = ") + QString::number(source));
    ASSERT_EQ(newItems.size(), 2u);
    for (qint64 i : newItems)
        EXPECT_TRUE(std::find(oldItems.begin(), oldItems.end(), i) == oldItems.end());

    // The shared document was copied into the copy's own folder and linked there.
    const QString copyFolder = DocumentFolder(session, DocumentOwner::Offer, static_cast<int>(copy));
    EXPECT_TRUE(QFile::exists(copyFolder + QStringLiteral("výkres.pdf")));
    EXPECT_EQ(text(QStringLiteral("SELECT Soubor FROM DokumentyNab WHERE Popis = 'Výkres' AND CisloNab = ") +
                   QString::number(copy)),
              QStringLiteral("%SDILENA_SLOZKA%výkres.pdf"));
    EXPECT_EQ(text(QStringLiteral("SELECT Soubor FROM DokumentyNab WHERE Popis = 'Ceník' AND CisloNab = ") +
                   QString::number(copy)),
              QStringLiteral("/srv/cenik.pdf"));
    EXPECT_EQ(offerRows(source), sourceBefore);
    EXPECT_TRUE(port.shown().isEmpty()) << port.shown().join(QLatin1Char('\n')).toStdString();
}

TEST_F(EditOfferTest, ACopyRefusesSharedLinksThatLeaveTheSourceFolder) {
    // Planted in the shared database and folder by whoever can write there.
    TempData home;
    const QString secret = home.path() + QStringLiteral("id_rsa");
    {
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("klíč");
    }
    const qint64 source = storeOffer(QStringLiteral("zdroj"), {});
    const QString folder = DocumentFolder(session, DocumentOwner::Offer, static_cast<int>(source));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(secret, folder + QStringLiteral("odkaz.pdf")));
    const QString upwards = QStringLiteral("%SDILENA_SLOZKA%") +
                            QStringLiteral("../").repeated(QDir::cleanPath(folder).count(QLatin1Char('/'))) +
                            secret.mid(1);
    for (const QString& link : {upwards, QStringLiteral("%SDILENA_SLOZKA%odkaz.pdf")})
        session.agenda.execute(
            QStringLiteral("INSERT INTO DokumentyNab (CisloNab, Popis, Soubor) VALUES (:C, :P, :S)"),
            {{QStringLiteral("C"), source}, {QStringLiteral("P"), link}, {QStringLiteral("S"), link}});
    makeCurrent(source);

    ASSERT_TRUE(EditOffer(session, OfferEditMode::Copy, views));
    ASSERT_EQ(card.seen.documents.size(), 2u);
    for (const OfferDocumentRow& d : card.seen.documents) {
        EXPECT_FALSE(d.CopyFile);
        EXPECT_EQ(d.File, d.Popis) << "kept as stored";
    }
    const QStringList errors = port.texts(Kind::Error);
    ASSERT_EQ(errors.size(), 2) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Odkaz na dokument \"%SDILENA_SLOZKA%../")));
    EXPECT_TRUE(errors[1].contains(QStringLiteral("neleží ve sdílené složce")));
    const qint64 copy = scalar(QStringLiteral("SELECT max(ID) FROM Nabidky"));
    ASSERT_NE(copy, source);
    const QString copyFolder = DocumentFolder(session, DocumentOwner::Offer, static_cast<int>(copy));
    EXPECT_TRUE(QDir(copyFolder).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
    EXPECT_EQ(fileBytes(secret), QByteArray("klíč"));
}

TEST_F(EditOfferTest, AFailedDocumentCopyKeepsTheSourceLink) {
    const qint64 id = storeOffer(QStringLiteral("x"), {});
    makeCurrent(id);
    const QString missing = data.path() + QStringLiteral("chybí.pdf");
    card.edit = [&](OfferWorkingCopy& c) {
        c.documents.push_back({-1, QStringLiteral("Chybí"), missing, true});
    };
    ASSERT_TRUE(EditOffer(session, OfferEditMode::Existing, views));
    EXPECT_EQ(text(QStringLiteral("SELECT Soubor FROM DokumentyNab")), missing);
    EXPECT_EQ(
        port.texts(Kind::Error),
        QStringList{QStringLiteral("Odkaz na dokument %1 již není platný (soubor fyzicky neexistuje) - nelze "
                                   "ho proto zkopírovat do sdílené složky.")
                        .arg(missing)});
}

TEST_F(EditOfferTest, SettlementDateFollowsTheState) {
    struct Case {
        const char* what;
        int fromState;
        int toState;
        QDate date;
        std::optional<bool> answer; // the question, when it is asked
        bool saved;
        std::optional<QDate> stored; // nullopt = NULL
    } cases[] = {
        {"settled, no date, No", 0, 4, {}, false, false, std::nullopt},
        {"settled, no date, Yes", 0, 5, {}, true, true, QDate::currentDate()},
        {"settled with a date", 0, 3, QDate(2026, 4, 2), {}, true, QDate(2026, 4, 2)},
        {"back to an open state", 3, 1, QDate(2026, 4, 2), {}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        const qint64 id = storeOffer(QStringLiteral("x"), {}, c.fromState);
        const QStringList before = offerRows(id);
        makeCurrent(id);
        card.edit = [&](OfferWorkingCopy& w) {
            w.header.IDStav = c.toState;
            w.header.DatVyrizeni = c.date;
        };
        if (c.answer)
            port.answer(*c.answer);
        EXPECT_EQ(EditOffer(session, OfferEditMode::Existing, views), c.saved) << c.what;
        EXPECT_EQ(port.texts(Kind::Question).size(), c.answer ? 1 : 0) << c.what;
        const QString sql =
            QStringLiteral("SELECT DatVyrizeni FROM Nabidky WHERE ID = ") + QString::number(id);
        if (!c.saved)
            EXPECT_EQ(offerRows(id), before) << c.what;
        else if (c.stored)
            EXPECT_EQ(session.agenda.select(sql).at(0, 0).toDateTime().date(), *c.stored) << c.what;
        else
            EXPECT_TRUE(isNull(sql)) << c.what;
        port.clear();
    }
}

TEST_F(EditOfferTest, CardRefusesOkWithoutANumberOrForAnUnlinkedCustomer) {
    const qint64 id = storeOffer(QStringLiteral("x"), {});
    makeCurrent(id);
    card.edit = [](OfferWorkingCopy& c) { c.header.Doklad = QStringLiteral("  "); };
    EXPECT_FALSE(EditOffer(session, OfferEditMode::Existing, views));
    EXPECT_EQ(port.texts(Kind::Information), QStringList{QStringLiteral("Musíte vyplnit číslo dokladu.")});

    port.clear();
    card.edit = [](OfferWorkingCopy& c) { c.header.AdrNazev = QStringLiteral("Ručně psaná firma"); };
    port.answer(false);
    EXPECT_FALSE(EditOffer(session, OfferEditMode::New, views));
    EXPECT_EQ(count(QStringLiteral("Nabidky")), 1);
    EXPECT_EQ(port.texts(Kind::Question).size(), 1);
}

TEST_F(EditOfferTest, AFailingItemWriteLeavesTheStoredOfferAsItWas) {
    const qint64 id = storeOffer(QStringLiteral("x"), {PricedItem(QStringLiteral("a"), 1, 2, 1, 21),
                                                       PricedItem(QStringLiteral("b"), 1, 3, 1, 21)});
    settings().historyLevel = HistoryLevel::Detailed;
    const QStringList before = offerRows(id);
    const qint64 history = count(QStringLiteral("Akce"));
    rawSql("CREATE TRIGGER refuse BEFORE INSERT ON NabPolozky WHEN NEW.Popis = 'VADNÁ' "
           "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    makeCurrent(id);
    card.edit = [](OfferWorkingCopy& c) {
        c.header.Popis = QStringLiteral("změněno");
        c.items[0].Popis = QStringLiteral("změněno");
        c.items.erase(c.items.begin() + 1);
        c.items.push_back(PricedItem(QStringLiteral("VADNÁ"), 1, 1, 1, 21));
        c.documents.push_back({-1, QStringLiteral("d"), QStringLiteral("/x"), false});
        c.renumber();
    };
    EXPECT_FALSE(EditOffer(session, OfferEditMode::Existing, views));
    EXPECT_EQ(offerRows(id), before);
    EXPECT_EQ(count(QStringLiteral("Akce")), history);
    const QStringList errors = port.texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(
        QStringLiteral("Při ukládání záznamu do \"NabPolozky\" došlo k chybě: metoda \"Execute\" selhala.")));
    EXPECT_FALSE(IsLockedByOther(lockPath(id)));
    EXPECT_FALSE(port.busyVisible());

    // A new offer consumes its number even when its save fails, and leaves nothing else.
    port.clear();
    card.edit = [](OfferWorkingCopy& c) { c.items = {PricedItem(QStringLiteral("VADNÁ"), 1, 1, 1, 21)}; };
    const qint64 next = scalar(QStringLiteral("SELECT Cislo FROM CisRady"));
    EXPECT_FALSE(EditOffer(session, OfferEditMode::New, views));
    EXPECT_EQ(count(QStringLiteral("Nabidky")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Cislo FROM CisRady")), next + 1);
}

TEST_F(EditOfferTest, AnyRefusedStatementLeavesTheWholeOfferAsItWas) {
    struct Case {
        const char* trigger;
        const char* table;
    } cases[] = {
        {"CREATE TRIGGER refuse BEFORE UPDATE ON Nabidky BEGIN SELECT RAISE(ABORT, 'x'); END", "Nabidky"},
        {"CREATE TRIGGER refuse BEFORE DELETE ON NabPolozky BEGIN SELECT RAISE(ABORT, 'x'); END",
         "NabPolozky"},
        {"CREATE TRIGGER refuse BEFORE INSERT ON DokumentyNab BEGIN SELECT RAISE(ABORT, 'x'); END",
         "DokumentyNab"},
    };
    for (const Case& c : cases) {
        const qint64 id = storeOffer(QStringLiteral("x"), {PricedItem(QStringLiteral("a"), 1, 2, 1, 21),
                                                           PricedItem(QStringLiteral("b"), 1, 3, 1, 21)});
        const QStringList before = offerRows(id);
        rawSql(c.trigger);
        makeCurrent(id);
        card.edit = [](OfferWorkingCopy& w) {
            w.header.Popis = QStringLiteral("změněno");
            w.items.pop_back();
            w.documents.push_back({-1, QStringLiteral("d"), QStringLiteral("/x"), false});
        };
        port.clear();
        EXPECT_FALSE(EditOffer(session, OfferEditMode::Existing, views)) << c.table;
        EXPECT_EQ(offerRows(id), before) << c.table;
        const QStringList errors = port.texts(Kind::Error);
        ASSERT_EQ(errors.size(), 1) << c.table;
        EXPECT_TRUE(
            errors[0].startsWith(QStringLiteral("Při ukládání záznamu do \"%1\" došlo k chybě: metoda "
                                                "\"Execute\" selhala.")
                                     .arg(QLatin1String(c.table))))
            << errors[0].toStdString();
        rawSql("DROP TRIGGER refuse");
    }
}

TEST_F(EditOfferTest, ASecondActivationWhileOneRunsDoesNothing) {
    bool inner = true;
    card.edit = [&](OfferWorkingCopy&) { inner = EditOffer(session, OfferEditMode::New, views); };
    card.pressOk = false;
    EXPECT_FALSE(EditOffer(session, OfferEditMode::New, views));
    EXPECT_FALSE(inner);
    EXPECT_EQ(card.shown, 1);
}

TEST_F(EditOfferTest, OfferHeldByAnotherWorkstationOpensReadOnly) {
    const qint64 id = storeOffer(QStringLiteral("x"), {});
    const QStringList before = offerRows(id);
    LockHolder other(lockPath(id));
    ASSERT_TRUE(other.ready());
    makeCurrent(id);
    card.edit = [](OfferWorkingCopy& c) { c.header.Popis = QStringLiteral("změna"); };
    EXPECT_FALSE(EditOffer(session, OfferEditMode::Existing, views));
    EXPECT_EQ(card.shown, 1);
    EXPECT_TRUE(card.seen.readOnly);
    EXPECT_EQ(
        port.texts(Kind::Information),
        QStringList{QStringLiteral("Záznam je právě používán jiným uživatelem. Případné změny nebude možné "
                                   "uložit!")});
    EXPECT_EQ(offerRows(id), before);
    EXPECT_TRUE(IsLockedByOther(lockPath(id))) << "the other workstation's lock is left alone";
}

TEST_F(EditOfferTest, ReadOnlyCasesAndRefusals) {
    const qint64 id = storeOffer(QStringLiteral("x"), {});
    session.agenda.execute(QStringLiteral("UPDATE Nabidky SET Zamek = 1"));
    struct Case {
        const char* what;
        OfferEditMode mode;
        AccessLevel level;
        bool cardShown;
        bool readOnly;
        QStringList messages;
    } cases[] = {
        {"locked offer",
         OfferEditMode::Existing,
         AccessLevel::FullAccess,
         true,
         true,
         {QStringLiteral("information: Doklad je uzamčený, případné změny nebude možné uložit!")}},
        {"read-only right",
         OfferEditMode::Existing,
         AccessLevel::ReadOnly,
         true,
         true,
         {QStringLiteral("information: Záznam je k dispozici pouze pro čtení, provedené změny nebude možné "
                         "uložit.")}},
        {"no access",
         OfferEditMode::Existing,
         AccessLevel::NoAccess,
         false,
         false,
         {QStringLiteral("information: Litujeme, ale pro tuto funkci nemáte potřebná přístupová práva.")}},
        {"new with read-only right",
         OfferEditMode::New,
         AccessLevel::ReadOnly,
         false,
         false,
         {QStringLiteral("information: Litujeme, ale pro tuto funkci nemáte potřebná přístupová práva.")}},
        {"copy of a locked offer starts unlocked",
         OfferEditMode::Copy,
         AccessLevel::NoDelete,
         true,
         false,
         {}},
    };
    for (const Case& c : cases) {
        session.currentUser.levels[static_cast<int>(Module::Offers)] = c.level;
        card = ScriptedCard{};
        card.pressOk = false;
        makeCurrent(id);
        port.clear();
        EXPECT_FALSE(EditOffer(session, c.mode, views)) << c.what;
        EXPECT_EQ(card.shown == 1, c.cardShown) << c.what;
        if (c.cardShown) {
            EXPECT_EQ(card.seen.readOnly, c.readOnly) << c.what;
            EXPECT_FALSE(c.mode == OfferEditMode::Copy && card.seen.lockFlag) << c.what;
        }
        EXPECT_EQ(port.shown(), c.messages) << c.what;
    }
}

// A card whose OK is pressed whatever state it shows it in: the logic, not
// the disabled button, is what keeps a read-only offer from being saved.
struct ForcedOkCard : OfferCardView {
    int checks = 0;
    bool checked = true;
    bool exec(OfferWorkingCopy& copy) override {
        copy.header.Popis = QStringLiteral("změna");
        copy.modified = true;
        ++checks;
        checked = copy.check && copy.check(copy);
        return checked;
    }
};

TEST_F(EditOfferTest, AReadOnlyOfferIsNotSavedEvenWhenItsOkIsPressed) {
    const qint64 id = storeOffer(QStringLiteral("x"), {});
    struct Case {
        const char* what;
        bool lockFlag;
        AccessLevel level;
        bool heldElsewhere;
    };
    const Case cases[] = {
        {"locked offer", true, AccessLevel::FullAccess, false},
        {"read-only right", false, AccessLevel::ReadOnly, false},
        {"held by another workstation", false, AccessLevel::FullAccess, true},
    };
    for (const Case& c : cases) {
        session.agenda.execute(QStringLiteral("UPDATE Nabidky SET Zamek = ") +
                               QString::number(c.lockFlag ? 1 : 0));
        session.currentUser.levels[static_cast<int>(Module::Offers)] = c.level;
        const QStringList before = offerRows(id);
        std::optional<LockHolder> other;
        if (c.heldElsewhere) {
            other.emplace(lockPath(id));
            ASSERT_TRUE(other->ready()) << c.what;
        }
        ForcedOkCard forced;
        views.card = &forced;
        makeCurrent(id);
        port.clear();
        EXPECT_FALSE(EditOffer(session, OfferEditMode::Existing, views)) << c.what;
        EXPECT_EQ(forced.checks, 1) << c.what;
        EXPECT_FALSE(forced.checked) << c.what;
        EXPECT_EQ(offerRows(id), before) << c.what;
        ASSERT_FALSE(port.shown().isEmpty()) << c.what;
        EXPECT_EQ(port.shown().back(), QStringLiteral("information: ") + readOnlyText()) << c.what;
        EXPECT_EQ(port.unansweredQuestions(), 0) << c.what << ": refused before the card's questions";
    }
    views.card = &card;

    // The save itself refuses a read-only copy, whoever calls it.
    session.agenda.execute(QStringLiteral("UPDATE Nabidky SET Zamek = 0"));
    session.currentUser.levels[static_cast<int>(Module::Offers)] = AccessLevel::FullAccess;
    OfferWorkingCopy copy = EmptyOffer(session);
    ASSERT_TRUE(LoadOffer(session, id, false, copy));
    const QStringList before = offerRows(id);
    copy.readOnly = true;
    copy.header.Popis = QStringLiteral("změna");
    port.clear();
    EXPECT_FALSE(SaveOffer(session, copy, false).saved);
    EXPECT_EQ(offerRows(id), before);
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("information: ") + readOnlyText()});
    copy.readOnly = false;
    EXPECT_TRUE(SaveOffer(session, copy, false).saved) << "the same copy saves once it may";
    EXPECT_NE(offerRows(id), before);
}

TEST_F(EditOfferTest, VanishedOfferIsReported) {
    const qint64 id = storeOffer(QStringLiteral("x"), {});
    makeCurrent(id);
    ASSERT_TRUE(WriteOnOtherStation(session.agenda.file(), {QStringLiteral("DELETE FROM Nabidky")}));
    EXPECT_FALSE(EditOffer(session, OfferEditMode::Existing, views));
    EXPECT_EQ(card.shown, 0);
    EXPECT_EQ(port.texts(Kind::Warning), QStringList{recordVanishedText()});
    EXPECT_FALSE(port.busyVisible());
}

TEST_F(EditOfferTest, CopyWithOtherVatRatesOffersTheCurrentOnes) {
    const qint64 id = storeOffer(QStringLiteral("x"), {PricedItem(QStringLiteral("a"), 80, 100, 1, 21),
                                                       PricedItem(QStringLiteral("b"), 10, 20, 1, 15)});
    settings().basicVatRate = 22;
    settings().reducedVatRate = 12;
    makeCurrent(id);
    dialogs.vat = {true};
    ASSERT_TRUE(EditOffer(session, OfferEditMode::Copy, views));
    ASSERT_EQ(dialogs.vatShown.size(), 1u);
    EXPECT_EQ(dialogs.vatShown[0].offerBasic, 21);
    EXPECT_EQ(dialogs.vatShown[0].currentBasic, 22);
    EXPECT_EQ(card.seen.rates.SazDPHZakl, 22);
    EXPECT_EQ(card.seen.items[0].price.SazbaDPH, 22);
    EXPECT_EQ(card.seen.items[1].price.SazbaDPH, 12);
    EXPECT_EQ(card.seen.items[0].price.PCSDPHPOL, 122);

    // Same rates: no dialog.
    settings().basicVatRate = 21;
    settings().reducedVatRate = 15;
    dialogs.vatShown.clear();
    makeCurrent(id);
    ASSERT_TRUE(EditOffer(session, OfferEditMode::Copy, views));
    EXPECT_TRUE(dialogs.vatShown.empty());
}

TEST_F(EditOfferTest, NewOfferTakesTheDefaultTemplate) {
    session.agenda.execute(
        QStringLiteral("INSERT INTO NabSablony (Zkratka, Nazev, Nadpis, TextPred, TextZa) VALUES "
                       "(\"STD\", \"Standard\", \"Cenová nabídka\", :T, \"za\")"),
        {{QStringLiteral("T"), QStringLiteral("{\\rtf1 před}")}});
    settings().profile.defaultTemplate = QStringLiteral("STD");
    card.pressOk = false;
    EXPECT_FALSE(EditOffer(session, OfferEditMode::New, views));
    EXPECT_EQ(card.seen.header.Nadpis, QStringLiteral("Cenová nabídka"));
    EXPECT_EQ(card.seen.header.TextPred, QStringLiteral("{\\rtf1 před}"));
    EXPECT_EQ(card.seen.header.TextZa, QStringLiteral("za"));

    settings().profile.defaultTemplate = QStringLiteral("NENÍ");
    EXPECT_FALSE(EditOffer(session, OfferEditMode::New, views));
    EXPECT_EQ(card.seen.header.Nadpis, QStringLiteral("Nabídka"));
}

TEST_F(EditOfferTest, PrintIsOfferedAfterANewOfferWhenWished) {
    qint64 printed = 0;
    views.printNewOffer = [&](qint64 id) {
        printed = id;
        // The print dialog marks the list's current offer sent.
        EXPECT_EQ(OfferList(session).currentId(), id);
    };
    settings().profile.printAfterNewOffer = true;
    ASSERT_TRUE(EditOffer(session, OfferEditMode::New, views));
    EXPECT_EQ(printed, scalar(QStringLiteral("SELECT ID FROM Nabidky")));
    printed = 0;
    settings().profile.printAfterNewOffer = false;
    ASSERT_TRUE(EditOffer(session, OfferEditMode::New, views));
    EXPECT_EQ(printed, 0);
}

} // namespace
} // namespace orv::test

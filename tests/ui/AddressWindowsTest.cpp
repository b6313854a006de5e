// The address book's windows driven through their object names over a
// company database and the shared database.
#include "addressbook/AddressBook.h"
#include "core/Locks.h"
#include "core/ProgramSettings.h"
#include "core/Session.h"
#include "core/TableStamps.h"
#include "core/schema/CompanyDatabase.h"
#include "tests/support/RegisterServer.h"
#include "tests/support/OpenedCompany.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"
#include "tests/ui/ModalWindows.h"
#include "ui/PriceListModel.h"
#include "ui/TfrmAdresar.h"
#include "ui/TfrmKontakt.h"
#include "ui/TfrmOdkaz.h"
#include "ui/WindowRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace orv;
using namespace orv::addressbook;
using namespace orv::ui;
using test::ScriptedPort;

using test::child;
using test::onModal;

namespace {

QStringList columnTexts(QTableView* grid, int column) {
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, column).data().toString();
    return out;
}

// The visible titles in display order.
QStringList titles(QTableView* grid) {
    QStringList out;
    const QHeaderView* h = grid->horizontalHeader();
    for (int v = 0; v < h->count(); ++v)
        if (!h->isSectionHidden(h->logicalIndex(v)))
            out << grid->model()->headerData(h->logicalIndex(v), Qt::Horizontal).toString();
    return out;
}

class AddressWindows : public ::testing::Test, protected test::OpenedCompany {
protected:
    AddressWindows()
        : OpenedCompany(test::CompanyOptions().withShared().withStampsInSession()) {
        elektro = addAddress(QStringLiteral("Elektro Čech s.r.o."), QStringLiteral("Brno"));
        chata = addAddress(QStringLiteral("Chata Horní"), QStringLiteral("Aš"));
        cihla = addAddress(QStringLiteral("Cihelna Hulín"), QStringLiteral("Hulín"));
        session.global.execute(QStringLiteral("INSERT INTO Mista (PSC, Misto) VALUES ('60200', 'Brno')"));
        for (const char* level : {"VO", "MO"})
            session.agenda.execute(
                QStringLiteral("INSERT INTO CenHlad (Zkratka, Popis, Hodnota, TypHodnoty, "
                               "VychCena, Zaok, SDPH, Prepocitat) VALUES (:Z, '', 5, 0, 0, 0, "
                               "False, True)"),
                {{QStringLiteral("Z"), QString::fromLatin1(level)}});
        window = std::make_unique<TfrmAdresar>(session);
        port.clear();
    }
    ~AddressWindows() override { window.reset(); }

    qint64 addAddress(const QString& nazev, const QString& misto) {
        session.agenda.execute(QStringLiteral("INSERT INTO Adresar (Nazev, Misto) VALUES (:N, :M)"),
                               {{QStringLiteral("N"), nazev}, {QStringLiteral("M"), misto}});
        return session.agenda.lastInsertId();
    }
    QString text(const QString& sql) {
        const db::ResultSet rs = session.agenda.select(sql);
        return rs.rowCount ? rs.at(0, 0).toString() : QString();
    }
    QTableView* grid() { return child<QTableView>(window.get(), "grAdresar"); }
    int column(const char* field) {
        return static_cast<PriceListModel*>(grid()->model())->columnOfField(QLatin1String(field));
    }

    std::unique_ptr<TfrmAdresar> window;
    qint64 elektro = 0, chata = 0, cihla = 0;
};

TEST_F(AddressWindows, ListShowsTheColumnsSortsByTitleAndFindsWhatIsTyped) {
    onModal("TfrmAdresar", [this](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Adresář firem"));
        EXPECT_EQ(titles(grid()),
                  (QStringList{QStringLiteral("Název"), QStringLiteral("Ulice"), QStringLiteral("Místo"),
                               QStringLiteral("PSČ"), QStringLiteral("Stát"), QStringLiteral("IČ"),
                               QStringLiteral("Telefon"), QStringLiteral("Fax"), QStringLiteral("E-mail"),
                               QStringLiteral("Internet"), QStringLiteral("EAN kód")}));
        EXPECT_EQ(grid()->horizontalHeader()->sectionSize(column("Nazev")), 205);
        // Czech order: ch after h.
        EXPECT_EQ(columnTexts(grid(), column("Nazev")),
                  (QStringList{QStringLiteral("Cihelna Hulín"), QStringLiteral("Elektro Čech s.r.o."),
                               QStringLiteral("Chata Horní")}));
        EXPECT_FALSE(child<QPushButton>(w, "btnOK")->isVisible());

        QTest::keyClicks(grid(), QStringLiteral("ch"));
        auto* find = child<QLineEdit>(w, "edtHledat");
        EXPECT_TRUE(find->isVisible());
        EXPECT_EQ(find->text(), QStringLiteral("ch"));
        EXPECT_EQ(window->book().currentId(), chata);
        QTest::keyClick(find, Qt::Key_Tab);
        EXPECT_FALSE(find->isVisible());

        QHeaderView* header = grid()->horizontalHeader();
        const int misto = column("Misto");
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(misto) + 6, header->height() / 2));
        EXPECT_EQ(header->visualIndex(misto), 0) << "the sorted column moves to the front";
        EXPECT_EQ(columnTexts(grid(), misto),
                  (QStringList{QStringLiteral("Aš"), QStringLiteral("Brno"), QStringLiteral("Hulín")}));
        EXPECT_EQ(window->book().currentId(), chata) << "sorting keeps the address";
        EXPECT_EQ(grid()->currentIndex().row(), 0);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_EQ(window->ShowAddressList(AddressListMode::Browse, true), Outcome::Closed);
}

TEST_F(AddressWindows, PickModeShowsOkAndEnterChooses) {
    onModal("TfrmAdresar", [this](QWidget* w) {
        EXPECT_TRUE(child<QPushButton>(w, "btnOK")->isVisible());
        grid()->setCurrentIndex(grid()->model()->index(1, 0));
        QTest::keyClick(grid(), Qt::Key_Return);
    });
    EXPECT_EQ(window->ShowAddressList(AddressListMode::Pick, false), Outcome::Chosen);
    EXPECT_EQ(window->book().currentId(), elektro);
}

TEST_F(AddressWindows, NewAddressIsTypedIntoTheCardAndTheTownComesFromThePostalCode) {
    onModal("TfrmAdresar", [this](QWidget* w) {
        onModal("TfrmAdrKart", [this](QWidget* card) {
            EXPECT_EQ(card->windowTitle(), QStringLiteral("Karta adresy"));
            // The level is chosen from the level list, never typed.
            auto* level = child<QLineEdit>(card, "edtCenHladina");
            EXPECT_TRUE(level->isReadOnly());
            onModal("TfrmCenHlad", [](QWidget* list) {
                auto* grid = child<QTableView>(list, "grCenHlad");
                EXPECT_EQ(grid->currentIndex().data().toString(), QStringLiteral("MO"));
                QTest::keyClick(grid, Qt::Key_Down);
                QTest::keyClick(grid, Qt::Key_Return);
            });
            QTest::mouseClick(child<QPushButton>(card, "btnHladina"), Qt::LeftButton);
            EXPECT_EQ(level->text(), QStringLiteral("VO"));
            QApplication::setActiveWindow(card); // the offscreen platform does not give it back
            EXPECT_EQ(child<QLineEdit>(card, "edtNazev")->maxLength(), 50);
            // Enter in the note is a new line, not OK.
            auto* note = child<QPlainTextEdit>(card, "memPoznamka");
            note->setFocus();
            note->insertPlainText(QStringLiteral("první"));
            QTest::keyClick(note, Qt::Key_Return);
            note->insertPlainText(QStringLiteral("druhý"));
            EXPECT_TRUE(card->isVisible());
            auto* psc = child<QLineEdit>(card, "edtPsc");
            psc->setFocus();
            QTest::keyClicks(psc, QStringLiteral("602 00"));
            child<QLineEdit>(card, "edtUlice")->setFocus(); // leaves the postal code
            EXPECT_EQ(child<QLineEdit>(card, "edtMisto")->text(), QStringLiteral("Brno"));
            // OK without a name stays, with the focus in the name.
            QTest::mouseClick(child<QPushButton>(card, "btnOK"), Qt::LeftButton);
            EXPECT_TRUE(card->isVisible());
            EXPECT_EQ(port.texts(ScriptedPort::Kind::Information),
                      QStringList{QStringLiteral("Musíte vyplnit název adresy.")});
            auto* nazev = child<QLineEdit>(card, "edtNazev");
            EXPECT_EQ(QApplication::focusWidget(), nazev);
            nazev->insert(QStringLiteral("Nová firma")); // typed: keyClicks knows no accents
            QTest::keyClick(nazev, Qt::Key_Return);
        });
        QTest::keyClick(w, Qt::Key_P, Qt::AltModifier);
        EXPECT_EQ(window->book().addresses().field(QStringLiteral("Nazev")).toString(),
                  QStringLiteral("Nová firma"));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    window->ShowAddressList(AddressListMode::Browse, true);
    EXPECT_EQ(
        text(QStringLiteral("SELECT Psc || ' ' || Misto || ' ' || CenHladina || ' ' || Poznamka FROM Adresar "
                            "WHERE Nazev = 'Nová firma'")),
        QStringLiteral("602 00 Brno VO první\ndruhý"));
}

TEST_F(AddressWindows, ContactIsAddedThroughItsDialogAndShownInTheCard) {
    onModal("TfrmAdresar", [this](QWidget* w) {
        onModal("TfrmAdrKart", [this](QWidget* card) {
            auto* add = child<QPushButton>(card, "btnPridatKontakt");
            EXPECT_FALSE(child<QPushButton>(card, "btnOpravitKontakt")->isEnabled());
            onModal("TfrmKontakt", [this](QWidget* d) {
                auto* before = child<QComboBox>(d, "cbxTitulPred");
                EXPECT_EQ(before->count(), 13);
                EXPECT_EQ(before->itemText(0), QStringLiteral("Doc."));
                EXPECT_EQ(child<QComboBox>(d, "cbxTitulZa")->itemText(1), QStringLiteral("DrSc."));
                EXPECT_TRUE(child<QCheckBox>(d, "chkZobrazit")->isChecked()) << "the first contact";
                // OK without a surname stays.
                QTest::mouseClick(child<QPushButton>(d, "btnOK"), Qt::LeftButton);
                EXPECT_TRUE(d->isVisible());
                EXPECT_EQ(port.texts(ScriptedPort::Kind::Information),
                          QStringList{QStringLiteral("Musíte vyplnit alespoň Příjmení.")});
                before->setEditText(QStringLiteral("Ing."));
                child<QLineEdit>(d, "edtPrijmeni")->insert(QStringLiteral("Dvořák"));
                QTest::keyClicks(child<QLineEdit>(d, "edtMobil"), QStringLiteral("777 123 456"));
                QTest::mouseClick(child<QPushButton>(d, "btnOK"), Qt::LeftButton);
            });
            QTest::mouseClick(add, Qt::LeftButton);
            auto* contacts = child<QTableView>(card, "grKontakty");
            ASSERT_EQ(contacts->model()->rowCount(), 1);
            EXPECT_EQ(contacts->model()->index(0, 0).data().toString(), QStringLiteral("Dvořák"));
            EXPECT_TRUE(child<QPushButton>(card, "btnOpravitKontakt")->isEnabled());
            QTest::mouseClick(child<QPushButton>(card, "btnOK"), Qt::LeftButton);
        });
        QTest::keyClick(grid(), Qt::Key_Return); // edits in browse mode
        QTest::keyClick(w, Qt::Key_Escape);
    });
    window->ShowAddressList(AddressListMode::Browse, true);
    EXPECT_EQ(text(QStringLiteral("SELECT TitulPred || ' ' || Prijmeni || ' ' || Mobil || ' ' || Zobrazit "
                                  "FROM Kontakty WHERE CisloAdr = ") +
                   QString::number(cihla)),
              QStringLiteral("Ing. Dvořák 777 123 456 1"));
}

TEST_F(AddressWindows, ReadOnlyCardHidesOkAndSaysSoInItsTitle) {
    session.currentUser.levels[static_cast<int>(Module::AddressBook)] = AccessLevel::ReadOnly;
    onModal("TfrmAdresar", [this](QWidget* w) {
        EXPECT_TRUE(child<QPushButton>(w, "btnOpravit")->isEnabled());
        onModal("TfrmAdrKart", [](QWidget* card) {
            EXPECT_EQ(card->windowTitle(), QStringLiteral("Karta adresy - prohlížení"));
            EXPECT_FALSE(child<QPushButton>(card, "btnOK")->isVisible());
            QTest::keyClick(card, Qt::Key_Escape);
        });
        QTest::keyClick(w, Qt::Key_O, Qt::AltModifier);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    window->ShowAddressList(AddressListMode::Browse, true);
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("information: Záznam je k dispozici pouze pro čtení, "
                                                       "provedené změny nebude možné uložit.")});
}

// Only a card whose changes can be saved offers the commands that change it;
// looking (documents, mail, web) stays open to every card.
TEST_F(AddressWindows, ACardThatCannotBeSavedOffersNoChange) {
    session.agenda.execute(QStringLiteral("INSERT INTO Kontakty (CisloAdr, Prijmeni) VALUES (:A, 'Dvořák')"),
                           {{QStringLiteral("A"), cihla}});
    session.agenda.execute(
        QStringLiteral(
            "INSERT INTO Dokumenty (CisloAdr, Popis, Soubor) VALUES (:A, 'Smlouva', '/smlouva.pdf')"),
        {{QStringLiteral("A"), cihla}});
    struct Case {
        const char* what;
        AccessLevel level;
        bool heldElsewhere;
        bool editable;
    };
    const Case cases[] = {
        {"editable", AccessLevel::FullAccess, false, true},
        {"read-only right", AccessLevel::ReadOnly, false, false},
        {"held by another station", AccessLevel::FullAccess, true, false},
    };
    const char* changing[] = {"btnPridatKontakt",
                              "btnOpravitKontakt",
                              "btnVyjmoutKontakt",
                              "btnPridatOdkaz",
                              "btnOpravitOdkaz",
                              "btnVyjmoutOdkaz",
                              "btnPsc",
                              "btnICO",
                              "btnHladina",
                              "btnHladinaSmazat"};
    const char* looking[] = {"btnOtevritDokument", "btnEmail", "btnWWW", "btnStorno"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session.currentUser.levels[static_cast<int>(Module::AddressBook)] = c.level;
        LockHandle other;
        if (c.heldElsewhere)
            other = HoldLock(RecordLockPath(session, QStringLiteral("Adresar"), cihla, false));
        bool seen = false;
        onModal("TfrmAdresar", [&](QWidget* w) {
            onModal("TfrmAdrKart", [&](QWidget* card) {
                seen = true;
                for (const char* name : changing)
                    EXPECT_EQ(child<QPushButton>(card, name)->isEnabled(), c.editable) << name;
                for (const char* name : looking)
                    EXPECT_TRUE(child<QPushButton>(card, name)->isEnabled()) << name;
                EXPECT_EQ(child<QLineEdit>(card, "edtNazev")->isReadOnly(), !c.editable);
                EXPECT_EQ(child<QLineEdit>(card, "edtICO")->isReadOnly(), !c.editable);
                EXPECT_EQ(child<QPlainTextEdit>(card, "memPoznamka")->isReadOnly(), !c.editable);
                // Enter on a contact edits it only where editing is offered.
                auto* contacts = child<QTableView>(card, "grKontakty");
                contacts->setFocus();
                if (c.editable) {
                    onModal("TfrmKontakt", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
                } else {
                    QTimer::singleShot(500, [] {
                        QWidget* m = QApplication::activeModalWidget();
                        if (m && m->objectName() == QLatin1String("TfrmKontakt")) {
                            ADD_FAILURE() << "the contact dialog opened on a card for reading";
                            static_cast<QDialog*>(m)->reject();
                        }
                    });
                }
                QTest::keyClick(contacts, Qt::Key_Return);
                QTest::keyClick(card, Qt::Key_Escape);
            });
            QTest::keyClick(w, Qt::Key_O, Qt::AltModifier);
            QTest::keyClick(w, Qt::Key_Escape);
        });
        window->ShowAddressList(AddressListMode::Browse, true);
        EXPECT_TRUE(seen);
        port.clear();
    }
}

TEST_F(AddressWindows, DeleteKeyAsksAndRemovesTheAddress) {
    onModal("TfrmAdresar", [this](QWidget* w) {
        port.answer(true);
        QTest::keyClick(grid(), Qt::Key_Delete);
        EXPECT_EQ(grid()->model()->rowCount(), 2);
        EXPECT_EQ(window->book().currentId(), elektro) << "the neighbour becomes current";
        EXPECT_EQ(grid()->currentIndex().row(), 0);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    window->ShowAddressList(AddressListMode::Browse, true);
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("question: Opravdu chcete vyjmout adresu?")});
}

TEST_F(AddressWindows, PostalCodeListPicksIntoTheCardAndItsDetailStoresCodesWithoutSpaces) {
    session.global.execute(QStringLiteral("INSERT INTO Mista (PSC, Misto) VALUES ('11000', 'Praha')"));
    onModal("TfrmAdresar", [this](QWidget* w) {
        onModal("TfrmAdrKart", [this](QWidget* card) {
            onModal("TfrmPsc", [this](QWidget* list) {
                EXPECT_EQ(list->windowTitle(), QStringLiteral("Seznam PSČ"));
                auto* codes = child<QTableView>(list, "grPsc");
                EXPECT_EQ(codes->model()->rowCount(), 2);
                // A new code typed with a space is stored without it.
                onModal("TfrmPscDetail", [](QWidget* d) {
                    QTest::keyClicks(child<QLineEdit>(d, "edtPsc"), QStringLiteral(" 798 12 "));
                    QTest::mouseClick(child<QPushButton>(d, "btnOK"), Qt::LeftButton);
                    EXPECT_TRUE(d->isVisible()) << "no town yet";
                    EXPECT_EQ(child<QLineEdit>(d, "edtPsc")->text(), QStringLiteral("79812"));
                    child<QLineEdit>(d, "edtMisto")->insert(QStringLiteral("Kobeřice"));
                    QTest::mouseClick(child<QPushButton>(d, "btnOK"), Qt::LeftButton);
                });
                QTest::keyClick(list, Qt::Key_P, Qt::AltModifier);
                EXPECT_EQ(codes->model()->rowCount(), 3);
                QTest::keyClicks(codes, QStringLiteral("110"));
                QTest::keyClick(child<QLineEdit>(list, "edtHledat"), Qt::Key_Tab);
                QTest::keyClick(codes, Qt::Key_Return);
            });
            QTest::mouseClick(child<QPushButton>(card, "btnPsc"), Qt::LeftButton);
            EXPECT_EQ(child<QLineEdit>(card, "edtPsc")->text(), QStringLiteral("11000"));
            EXPECT_EQ(child<QLineEdit>(card, "edtMisto")->text(), QStringLiteral("Praha"));
            QTest::keyClick(card, Qt::Key_Escape);
        });
        QTest::keyClick(w, Qt::Key_P, Qt::AltModifier);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    window->ShowAddressList(AddressListMode::Browse, true);
    const db::ResultSet rs = session.global.select(QStringLiteral("SELECT PSC FROM Mista WHERE Misto = :M"),
                                                   {{QStringLiteral("M"), QStringLiteral("Kobeřice")}});
    ASSERT_EQ(rs.rowCount, 1);
    EXPECT_EQ(rs.at(0, 0).toString(), QStringLiteral("79812"));
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Information),
              QStringList{QStringLiteral("Musíte vyplnit PSČ a Místo.")});
}

TEST_F(AddressWindows, LinkDialogBrowsesAndKeepsTheSharedFolderLink) {
    const QString file = data.path() + QStringLiteral("mimo/Smlouva 2024.pdf");
    QDir().mkpath(data.path() + QStringLiteral("mimo"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    LinkDialog d;
    d.port = &port;
    d.caption = QStringLiteral("Přidat odkaz na dokument");
    d.copyVisible = true;
    d.browseAtStart = true;
    d.sharedFolder = QStringLiteral("/data/Dokumenty/DEMO/3/");
    TfrmOdkaz dialog(port);
    QString startedIn = QStringLiteral("<not asked>");
    dialog.chooseFile = [&](const QString& folder) {
        startedIn = folder;
        return file;
    };
    onModal("TfrmOdkaz", [&](QWidget* w) {
        QTest::qWait(20); // the file dialog opens as soon as the dialog shows
        EXPECT_EQ(child<QLineEdit>(w, "edtOdkaz")->text(), file);
        EXPECT_EQ(child<QLineEdit>(w, "edtPopis")->text(), QStringLiteral("Smlouva 2024"));
        auto* link = child<QLineEdit>(w, "edtOdkaz");
        link->setText(QStringLiteral("%sdilena_slozka%Smlouva 2024.pdf"));
        EXPECT_FALSE(child<QPushButton>(w, "btnProchazet")->isEnabled());
        EXPECT_EQ(child<QLineEdit>(w, "edtSdilenaSlozka")->text(), QStringLiteral("/data/Dokumenty/DEMO/3/"));
        link->setText(file);
        child<QCheckBox>(w, "chkKopirovat")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(w, "btnOK"), Qt::LeftButton);
    });
    ASSERT_TRUE(dialog.showLink(d));
    EXPECT_EQ(startedIn, QString());
    EXPECT_EQ(d.link, file);
    EXPECT_TRUE(d.copyChecked);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Přidat odkaz na dokument"));
}

const QByteArray kRegisterElektro =
    R"({"ico":"27074358","obchodniJmeno":"Elektro Čech s.r.o.","dic":"CZ27074358",
  "sidlo":{"nazevObce":"Brno","nazevUlice":"Křenová","cisloDomovni":1208,"cisloOrientacni":67,"psc":60200}})";

// The register is asked on the loopback address only.
void useRegister(Session& session, const QString& url) {
    auto settings = std::make_shared<ProgramSettingsHost>(session, nullptr);
    settings->values().registerService = {url, RegisterFormat::Json, 2};
    session.programSettings = settings;
}

TEST_F(AddressWindows, TheCardsRegisterButtonShowsTheDifferencesInRedAndAnoTakesThem) {
    test::RegisterServer server;
    server.serve(test::RegisterServer::jsonTarget(QStringLiteral("27074358")), {200, kRegisterElektro});
    useRegister(session, server.baseUrl());
    session.agenda.execute(QStringLiteral("UPDATE Adresar SET Ulice = 'Křenová 67', Psc = '602 00', ICO = "
                                          "'27074358' WHERE ID = ") +
                           QString::number(elektro));
    onModal("TfrmAdresar", [this](QWidget* w) {
        ASSERT_TRUE(window->book().addresses().locate(elektro));
        onModal("TfrmAdrKart", [](QWidget* card) {
            onModal("TfrmAresOvereni", [](QWidget* dialog) {
                EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Ověření dle registru ARES"));
                EXPECT_EQ(child<QLabel>(dialog, "lblVysledek")->text(),
                          QStringLiteral("Výsledek ověření IČ 27074358"));
                EXPECT_EQ(child<QLabel>(dialog, "lblOrvelanPsc")->text(), QStringLiteral("602 00"));
                EXPECT_EQ(child<QLabel>(dialog, "lblAresPsc")->text(), QStringLiteral("60200"));
                // Differing register values are bold and red, equal ones plain.
                for (const char* name : {"lblAresPsc", "lblAresUlice"}) {
                    QLabel* l = child<QLabel>(dialog, name);
                    EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(0xd0, 0, 0)) << name;
                    EXPECT_TRUE(l->font().bold()) << name;
                }
                for (const char* name : {"lblAresNazev", "lblAresMisto"}) {
                    QLabel* l = child<QLabel>(dialog, name);
                    EXPECT_NE(l->palette().color(QPalette::WindowText), QColor(0xd0, 0, 0)) << name;
                    EXPECT_FALSE(l->font().bold()) << name;
                }
                QTest::keyClick(dialog, Qt::Key_Return); // "Ano" is the default
            });
            QTest::mouseClick(child<QPushButton>(card, "btnICO"), Qt::LeftButton);
            EXPECT_EQ(child<QLineEdit>(card, "edtPsc")->text(), QStringLiteral("60200"));
            EXPECT_EQ(child<QLineEdit>(card, "edtUlice")->text(), QStringLiteral("Křenová 1208/67"));
            QApplication::setActiveWindow(card);
            QTest::mouseClick(child<QPushButton>(card, "btnOK"), Qt::LeftButton);
        });
        QTest::keyClick(w, Qt::Key_O, Qt::AltModifier);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    window->ShowAddressList(AddressListMode::Browse, true);
    EXPECT_EQ(text(QStringLiteral("SELECT Psc FROM Adresar WHERE ID = ") + QString::number(elektro)),
              QStringLiteral("60200"));
    EXPECT_TRUE(port.shown().isEmpty()) << port.shown().join(QLatin1Char('\n')).toStdString();
}

TEST_F(AddressWindows, TheListAddsAnAddressFromTheRegister) {
    test::RegisterServer server;
    server.serve(test::RegisterServer::jsonTarget(QStringLiteral("27074358")), {200, kRegisterElektro});
    useRegister(session, server.baseUrl());
    onModal("TfrmAdresar", [this](QWidget* w) {
        auto* other = child<QPushButton>(w, "btnOstatni");
        ASSERT_NE(other->menu(), nullptr);
        QAction* fromRegister = w->findChild<QAction*>(QStringLiteral("acPridatZAres"));
        ASSERT_NE(fromRegister, nullptr);
        EXPECT_EQ(fromRegister->text(), QStringLiteral("Přidat adresu z internetového registru ARES"));
        onModal("dlgAresIco", [](QWidget* box) {
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Přidat adresu z registru ARES"));
            auto* input = static_cast<QInputDialog*>(box);
            EXPECT_EQ(input->labelText(), QStringLiteral("Zadejte IČ, které chcete vyhledat"));
            EXPECT_GE(box->width(), titleBarWidth(box)) << "the title bar would cut the caption";
            onModal("TfrmAdrKart", [](QWidget* card) {
                EXPECT_EQ(child<QLineEdit>(card, "edtNazev")->text(), QStringLiteral("Elektro Čech s.r.o."));
                EXPECT_EQ(child<QLineEdit>(card, "edtICO")->text(), QStringLiteral("27074358"));
                EXPECT_EQ(child<QLineEdit>(card, "edtDIC")->text(), QStringLiteral("CZ27074358"));
                QTest::keyClick(card, Qt::Key_Escape);
            });
            input->setTextValue(QStringLiteral("270 74 358"));
            input->accept();
        });
        fromRegister->trigger();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    window->ShowAddressList(AddressListMode::Browse, true);
    EXPECT_EQ(server.requests(), QStringList{test::RegisterServer::jsonTarget(QStringLiteral("27074358"))});
}

} // namespace

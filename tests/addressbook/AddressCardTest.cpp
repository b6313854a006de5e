#include "tests/addressbook/Fixture.h"

#include "core/db/Statements.h"

#include <optional>

#include <sys/stat.h>

using namespace orv;
using namespace orv::addressbook;
using test::ScriptedPort;

namespace {

class CardTest : public test::AddressFixture {
protected:
    // A card that types a name and leaves with OK.
    static std::function<bool(AddressCard&)> named(const QString& nazev) {
        return [nazev](AddressCard& c) {
            c.setField("Nazev", nazev);
            return true;
        };
    }
    // A link dialog that enters a link, copying it or not.
    static std::function<bool(LinkDialog&)> link(const QString& path, bool copy, const QString& popis = {}) {
        return [=](LinkDialog& d) {
            d.link = path;
            d.popis = popis.isEmpty() ? QFileInfo(path).completeBaseName() : popis;
            d.copyChecked = copy;
            return true;
        };
    }
    qint64 lastAddress() { return scalar(QStringLiteral("SELECT MAX(ID) FROM Adresar")); }
    QStringList storedLinks(qint64 address) {
        return column(QStringLiteral("SELECT Soubor FROM Dokumenty WHERE CisloAdr = ") +
                      QString::number(address) + QStringLiteral(" ORDER BY Popis COLLATE CZ"));
    }
};

TEST_F(CardTest, NewAddressCopiesItsDocumentsIntoTheFolderOfItsNewId) {
    addAddress(QStringLiteral("Starší firma")); // the new ID is not the first one
    const QString outside = data.path() + QStringLiteral("mimo/");
    writeFile(outside + QStringLiteral("Smlouva.PDF"));
    writeFile(outside + QStringLiteral("ceník 2024.xls"));
    openList();
    fake.onCard.push_back([&](AddressCard& c) {
        c.setField("Nazev", QStringLiteral("Nová firma"));
        fake.onLink.push_back(link(outside + QStringLiteral("Smlouva.PDF"), true));
        fake.onLink.push_back(link(outside + QStringLiteral("ceník 2024.xls"), true));
        EXPECT_TRUE(c.EditDocumentLink(true));
        EXPECT_TRUE(c.EditDocumentLink(true));
        return true;
    });
    book().add();

    const qint64 id = lastAddress();
    EXPECT_EQ(book().currentId(), id);
    EXPECT_EQ(storedLinks(id), (QStringList{QStringLiteral("%SDILENA_SLOZKA%ceník 2024.xls"),
                                            QStringLiteral("%SDILENA_SLOZKA%Smlouva.PDF")}));
    const QString folder =
        data.path() + QStringLiteral("Dokumenty/DEMO/") + QString::number(id) + QLatin1Char('/');
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("Smlouva.PDF")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("ceník 2024.xls")));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("Smlouva.PDF"))) << "a copy, not a move";
    EXPECT_EQ(port.shown(), QStringList());
}

// Each check of the copy refuses with its own message; the link stays the
// source path and is stored so, and the address is saved all the same.
TEST_F(CardTest, EveryRefusedCopyKeepsTheLinkAsEntered) {
    struct Case {
        const char* what;
        std::function<QString(qint64 id)> prepare; // makes the situation, returns the source
        std::vector<bool> answers;
        QString expected; // the message, %1 the source, %2 the target, %3 the folder
    };
    const QString outside = data.path() + QStringLiteral("mimo/");
    const auto target = [this](qint64 id, const char* name) { return folderOf(id) + QLatin1String(name); };
    const Case cases[] = {
        {"folder cannot be made",
         [&](qint64) {
             // A file where the company's document folder should be.
             writeFile(data.path() + QStringLiteral("Dokumenty/DEMO"));
             writeFile(outside + QStringLiteral("a.txt"));
             return outside + QStringLiteral("a.txt");
         },
         {},
         QStringLiteral("Nelze vytvořit sdílený adresář %3 pro zkopírování dokumentu.")},
        {"source gone",
         [&](qint64) {
             writeFile(outside + QStringLiteral("b.txt"));
             return outside + QStringLiteral("b.txt");
         },
         {},
         QStringLiteral("Odkaz na dokument %1 již není platný (soubor fyzicky neexistuje) - nelze ho proto "
                        "zkopírovat do sdílené složky.")},
        {"source is the target",
         [&](qint64 id) {
             writeFile(target(id, "c.txt"));
             return target(id, "c.txt");
         },
         {},
         QStringLiteral(
             "Zdrojový odkaz dokumentu je stejný jako cílový - nelze kopírovat soubor sám na sebe.")},
        {"target exists, not overwritten",
         [&](qint64 id) {
             writeFile(outside + QStringLiteral("d.txt"));
             writeFile(target(id, "d.txt"), "older");
             return outside + QStringLiteral("d.txt");
         },
         {false},
         QStringLiteral("Soubor %2 již existuje, opravdu ho chcete přepsat ?")},
        {"target cannot be removed",
         [&](qint64 id) {
             writeFile(outside + QStringLiteral("e.txt"));
             writeFile(target(id, "e.txt") + QStringLiteral("/inside")); // a folder in the way
             return outside + QStringLiteral("e.txt");
         },
         {true},
         QStringLiteral("Nelze přepsat soubor (dokument) %2.")},
        {"source is a folder",
         [&](qint64) {
             QDir().mkpath(outside + QStringLiteral("f.txt")); // a folder cannot be copied as a file
             return outside + QStringLiteral("f.txt");
         },
         {},
         QStringLiteral("%1 není běžný soubor (ale např. složka, zařízení nebo roura) - nelze ho zkopírovat do "
                        "sdílené složky.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(data.path() + QStringLiteral("Dokumenty")).removeRecursively();
        QFile::remove(data.path() + QStringLiteral("Dokumenty"));
        QDir(outside).removeRecursively();
        const qint64 id = addAddress(QString::fromUtf8(c.what));
        openList();
        goTo(id);
        const QString source = c.prepare(id);
        fake.onCard.push_back([&](AddressCard& card) {
            fake.onLink.push_back(link(source, true));
            EXPECT_TRUE(card.EditDocumentLink(true));
            if (QString::fromUtf8(c.what) == QLatin1String("source gone"))
                QFile::remove(source); // removed while the card was open
            return true;
        });
        for (bool a : c.answers)
            port.answer(a);
        book().edit();
        const QString message = QString(c.expected)
                                    .replace(QLatin1String("%1"), source)
                                    .replace(QLatin1String("%2"), folderOf(id) + QFileInfo(source).fileName())
                                    .replace(QLatin1String("%3"), folderOf(id));
        const auto& log = port.log();
        bool seen = false;
        for (const auto& m : log)
            seen = seen || m.text == message;
        EXPECT_TRUE(seen) << port.shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(storedLinks(id), QStringList{source});
        port.clear();
    }
}

TEST_F(CardTest, CopyingAnAddressCopiesItsSharedFilesAndStoresNewRows) {
    const qint64 source = addAddress(QStringLiteral("Vzor"));
    writeFile(folderOf(source) + QStringLiteral("Nabídka.doc"));
    const QString outside = data.path() + QStringLiteral("mimo/výkres.pdf");
    writeFile(outside);
    // The placeholder written in lower case is still the placeholder.
    const qint64 shared =
        addDocument(source, QStringLiteral("Nabídka"), QStringLiteral("%sdilena_slozka%Nabídka.doc"));
    const qint64 plain = addDocument(source, QStringLiteral("Výkres"), outside);
    const qint64 contact = addContact(source, QStringLiteral("Novák"), true);
    openList();
    goTo(source);
    fake.onCard.push_back([&](AddressCard& c) {
        EXPECT_TRUE(c.isNew);
        EXPECT_EQ(c.documents.size(), 2u);
        for (const DocumentRow& d : c.documents) {
            EXPECT_EQ(d.ID, -1);
            EXPECT_EQ(d.copyFile, d.popis == QStringLiteral("Nabídka"));
        }
        c.setField("Nazev", QStringLiteral("Kopie"));
        return true;
    });
    book().copy();
    const qint64 copy = lastAddress();
    ASSERT_NE(copy, source);
    EXPECT_EQ(storedLinks(copy), (QStringList{QStringLiteral("%SDILENA_SLOZKA%Nabídka.doc"), outside}));
    EXPECT_TRUE(QFileInfo::exists(folderOf(copy) + QStringLiteral("Nabídka.doc")));
    EXPECT_EQ(
        column(QStringLiteral("SELECT ID FROM Kontakty WHERE CisloAdr = ") + QString::number(copy)).size(),
        1);
    EXPECT_NE(scalar(QStringLiteral("SELECT ID FROM Kontakty WHERE CisloAdr = ") + QString::number(copy)),
              contact);
    // The source keeps its own rows.
    EXPECT_EQ(storedLinks(source), (QStringList{QStringLiteral("%sdilena_slozka%Nabídka.doc"), outside}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Dokumenty WHERE ID IN (") +
                     QString::number(shared) + QStringLiteral(", ") + QString::number(plain) +
                     QStringLiteral(")")),
              2);
}

TEST_F(CardTest, CopyingAnAddressRefusesSharedLinksThatLeadOutOfItsFolder) {
    // Planted by whoever can write into the shared database and folder.
    test::TempData home;
    const QString secret = home.path() + QStringLiteral("heslo.txt");
    writeFile(secret);
    const qint64 source = addAddress(QStringLiteral("Vzor"));
    ASSERT_TRUE(QDir().mkpath(folderOf(source)));
    ASSERT_TRUE(QFile::link(secret, folderOf(source) + QStringLiteral("smlouva.pdf")));
    const QString upwards = QStringLiteral("%SDILENA_SLOZKA%") +
                            QStringLiteral("../").repeated(QDir::cleanPath(folderOf(source)).count(QLatin1Char('/'))) +
                            secret.mid(1);
    addDocument(source, QStringLiteral("a"), upwards);
    addDocument(source, QStringLiteral("b"), QStringLiteral("%SDILENA_SLOZKA%smlouva.pdf"));
    const QByteArray before = test::fileBytes(secret);
    openList();
    goTo(source);
    fake.onCard.push_back([&](AddressCard& c) {
        EXPECT_EQ(c.documents.size(), 2u);
        for (const DocumentRow& d : c.documents) {
            EXPECT_FALSE(d.copyFile);
            EXPECT_TRUE(IsSharedFolderLink(d.file)) << "kept as stored";
            EXPECT_TRUE(d.iconPath.isEmpty());
        }
        c.setField("Nazev", QStringLiteral("Kopie"));
        return true;
    });
    book().copy();
    const qint64 copy = lastAddress();
    ASSERT_NE(copy, source);
    const QStringList errors = port.texts(ScriptedPort::Kind::Error);
    ASSERT_EQ(errors.size(), 2) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Odkaz na dokument \"%SDILENA_SLOZKA%../")));
    EXPECT_TRUE(errors[1].contains(QStringLiteral("neleží ve sdílené složce")));
    EXPECT_TRUE(QDir(folderOf(copy)).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
    EXPECT_EQ(test::fileBytes(secret), before);
}

TEST_F(CardTest, DocumentsOpenThroughTheAddressFolderWhateverThePlaceholderCase) {
    const qint64 id = addAddress(QStringLiteral("Firma"));
    writeFile(folderOf(id) + QStringLiteral("Ceník.PDF"));
    struct Case {
        QString link;
        QString opened; // empty: the warning
        bool hasProgram;
        QString message;
    };
    const QString file = folderOf(id) + QStringLiteral("Ceník.PDF");
    const Case cases[] = {
        {QStringLiteral("%SDILENA_SLOZKA%Ceník.PDF"), file, true, {}},
        {QStringLiteral("%Sdilena_slozka%Ceník.PDF"), file, true, {}},
        {file, file, false,
         QStringLiteral("information: Se souborem ") + file +
             QStringLiteral(" není asociován žádný program.")},
        {QStringLiteral("%sdilena_slozka%ceník.pdf"),
         {},
         true,
         QStringLiteral("warning: Soubor ") + folderOf(id) + QStringLiteral("ceník.pdf neexistuje!")},
        {QStringLiteral("%SDILENA_SLOZKA%../") + QString::number(id) + QStringLiteral("/Ceník.PDF"),
         {},
         true,
         QStringLiteral("error: Odkaz na dokument \"%SDILENA_SLOZKA%../") + QString::number(id) +
             QStringLiteral("/Ceník.PDF\" není platný: odkaz do sdílené složky smí obsahovat jen název "
                            "souboru (bez složek, \"..\" a řídicích znaků).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        AddressCard card(session, &fake);
        card.id = id;
        card.documents.push_back({1, QStringLiteral("x"), c.link, false, {}});
        card.currentDocument = 0;
        fake.files.clear();
        fake.fileHasProgram = c.hasProgram;
        port.clear();
        card.openDocument();
        EXPECT_EQ(fake.files, c.opened.isEmpty() ? QStringList() : QStringList{c.opened});
        EXPECT_EQ(port.shown(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

TEST_F(CardTest, DocumentsThatMayHarmTheWorkstationOpenOnlyAfterAQuestion) {
    const qint64 id = addAddress(QStringLiteral("Firma"));
    const QString folder = folderOf(id);
    const QString outside = data.path() + QStringLiteral("mimo/ceník.pdf");
    writeFile(outside);
    writeFile(folder + QStringLiteral("smlouva.pdf"));
    writeFile(folder + QStringLiteral("spustit.desktop"), "[Desktop Entry]\nExec=sh -c id\n");
    writeFile(folder + QStringLiteral("instalace.SH"), "#!/bin/sh\n");
    writeFile(folder + QStringLiteral("nabidka.pdf"));
    ASSERT_TRUE(QFile::setPermissions(folder + QStringLiteral("nabidka.pdf"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    writeFile(folder + QStringLiteral("program.pdf"), QByteArray("\x7f" "ELF\x02\x01\x01", 7) + QByteArray(64, 0));
    // A full path into the folder whose file is a link leading out of it.
    const QString linked = folder + QStringLiteral("odkaz.pdf");
    ASSERT_TRUE(QFile::link(outside, linked));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("roura.pdf")).constData(), 0600), 0);

    const QString outsideText = QStringLiteral("Dokument leží mimo sdílenou složku dokumentů.");
    const QString programText =
        QStringLiteral("Dokument je program, skript nebo zástupce programu - jeho otevřením se může spustit.");
    const auto question = [](const QString& doubts, const QString& real) {
        return QStringLiteral("question: ") + doubts + QStringLiteral("\n\nSkutečné umístění souboru:\n") + real +
               QStringLiteral("\n\nOpravdu ho chcete otevřít ?");
    };
    struct Case {
        const char* what;
        QString link;
        std::optional<bool> answer; // the question asked and answered; none: no question
        QString opened;              // empty: nothing opened
        QString message;             // besides the question
    };
    const Case cases[] = {
        {"in its folder", QStringLiteral("%SDILENA_SLOZKA%smlouva.pdf"), {}, folder + QStringLiteral("smlouva.pdf"),
         {}},
        {"outside, agreed", outside, true, outside, question(outsideText, outside)},
        {"outside, refused", outside, false, {}, question(outsideText, outside)},
        {"a link shows where it leads", linked, true, outside, question(outsideText, outside)},
        {"desktop entry", QStringLiteral("%SDILENA_SLOZKA%spustit.desktop"), false, {},
         question(programText, folder + QStringLiteral("spustit.desktop"))},
        {"script", QStringLiteral("%SDILENA_SLOZKA%instalace.SH"), true, folder + QStringLiteral("instalace.SH"),
         question(programText, folder + QStringLiteral("instalace.SH"))},
        {"executable bit", QStringLiteral("%SDILENA_SLOZKA%nabidka.pdf"), false, {},
         question(programText, folder + QStringLiteral("nabidka.pdf"))},
        {"a program named as a document", QStringLiteral("%SDILENA_SLOZKA%program.pdf"), false, {},
         question(programText, folder + QStringLiteral("program.pdf"))},
        {"outside and a program", QStringLiteral("%SDILENA_SLOZKA%spustit.desktop"), false, {}, {}},
        {"a FIFO", QStringLiteral("%SDILENA_SLOZKA%roura.pdf"), {}, {},
         QStringLiteral("warning: ") + folder +
             QStringLiteral("roura.pdf není běžný soubor (ale např. složka, zařízení nebo roura) - nelze ho "
                            "otevřít.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddressCard card(session, &fake);
        // The last but one case is opened from another address's card.
        card.id = QLatin1String(c.what) == QLatin1String("outside and a program") ? id + 1 : id;
        card.documents.push_back({1, QStringLiteral("x"), c.link, false, {}});
        card.currentDocument = 0;
        if (card.id != id)
            card.documents[0].file = folder + QStringLiteral("spustit.desktop");
        fake.files.clear();
        fake.fileHasProgram = true;
        port.clear();
        if (c.answer)
            port.answer(*c.answer);
        card.openDocument();
        EXPECT_EQ(fake.files, c.opened.isEmpty() ? QStringList() : QStringList{c.opened});
        const QStringList questions = port.texts(ScriptedPort::Kind::Question);
        EXPECT_EQ(questions.size(), c.answer ? 1 : 0);
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(port.shown().contains(c.message)) << port.shown().join(QLatin1Char('\n')).toStdString();
        }
        if (card.id != id) {
            EXPECT_TRUE(questions.value(0).contains(outsideText) && questions.value(0).contains(programText))
                << questions.value(0).toStdString();
        }
    }
}

TEST_F(CardTest, EditingALinkClearsItsCopyMark) {
    const QString outside = data.path() + QStringLiteral("mimo/a.txt");
    writeFile(outside);
    AddressCard card(session, &fake);
    card.linkView = &fake;
    fake.onLink.push_back(link(outside, true));
    ASSERT_TRUE(card.EditDocumentLink(true));
    ASSERT_TRUE(card.documents[0].copyFile);
    fake.onLink.push_back([](LinkDialog& d) {
        EXPECT_FALSE(d.copyVisible);
        EXPECT_EQ(d.caption, QStringLiteral("Opravit odkaz na dokument"));
        d.popis = QStringLiteral("Opraveno");
        return true;
    });
    ASSERT_TRUE(card.EditDocumentLink(false));
    EXPECT_FALSE(card.documents[0].copyFile);
    EXPECT_EQ(card.documents[0].popis, QStringLiteral("Opraveno"));
}

TEST_F(CardTest, LinkDialogChecksTheLinkBeforeItCloses) {
    const QString existing = data.path() + QStringLiteral("mimo/a.txt");
    writeFile(existing);
    const QString missing = data.path() + QStringLiteral("mimo/není.txt");
    struct Case {
        QString link;
        bool copy;
        std::vector<bool> answers;
        bool accepted;
        QString message;
    };
    const Case cases[] = {
        {QStringLiteral("  "), false, {}, false, QStringLiteral("information: Není zadán odkaz na soubor.")},
        {existing, true, {}, true, {}},
        {missing,
         true,
         {},
         false,
         QStringLiteral("warning: Zadaný odkaz na soubor ") + missing +
             QStringLiteral(" není platný (soubor fyzicky neexistuje), není možné ho proto zkopírovat.")},
        {missing,
         false,
         {true},
         true,
         QStringLiteral("question: Zadaný odkaz na soubor ") + missing +
             QStringLiteral(" není platný (soubor fyzicky neexistuje), opravdu chcete uložit záznam ?")},
        {missing,
         false,
         {false},
         false,
         QStringLiteral("question: Zadaný odkaz na soubor ") + missing +
             QStringLiteral(" není platný (soubor fyzicky neexistuje), opravdu chcete uložit záznam ?")},
        {QStringLiteral("%SDILENA_SLOZKA%../a.txt"),
         false,
         {true},
         false,
         QStringLiteral("warning: Odkaz na dokument \"%SDILENA_SLOZKA%../a.txt\" není platný: odkaz do "
                        "sdílené složky smí obsahovat jen název souboru (bez složek, \"..\" a řídicích "
                        "znaků).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        LinkDialog d;
        d.port = &port;
        d.link = c.link;
        d.copyChecked = c.copy;
        for (bool a : c.answers)
            port.answer(a);
        port.clear();
        EXPECT_EQ(d.accept(), c.accepted);
        EXPECT_EQ(port.shown(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
    // A chosen file gives the link and the description; a shared-folder link
    // turns browsing off.
    LinkDialog d;
    d.sharedFolder = QStringLiteral("/data/Dokumenty/DEMO/3/");
    d.fileChosen(existing);
    EXPECT_EQ(d.link, existing);
    EXPECT_EQ(d.popis, QStringLiteral("a"));
    EXPECT_TRUE(d.browseEnabled());
    d.link = QStringLiteral("%sdilena_SLOZKA%a.txt");
    EXPECT_FALSE(d.browseEnabled());
    EXPECT_EQ(d.sharedFolderText(), QStringLiteral("/data/Dokumenty/DEMO/3/"));
}

// One primary contact at most: the first one starts primary, a contact
// confirmed as primary takes it from the others.
TEST_F(CardTest, AtMostOneContactIsPrimary) {
    struct Step {
        const char* surname;
        std::optional<bool> primary; // nullopt: as the dialog starts
        bool startsChecked;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        QStringList primaries;
    };
    const Case cases[] = {
        {"one contact", {{"Adámek", std::nullopt, true}}, {QStringLiteral("Adámek")}},
        {"two, the second made primary",
         {{"Adámek", std::nullopt, true}, {"Bárta", true, false}},
         {QStringLiteral("Bárta")}},
        {"two, the second not primary",
         {{"Adámek", std::nullopt, true}, {"Bárta", std::nullopt, false}},
         {QStringLiteral("Adámek")}},
        {"three, the third made primary",
         {{"Adámek", false, true}, {"Bárta", true, false}, {"Čech", true, false}},
         {QStringLiteral("Čech")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddressCard card(session, &fake);
        card.contactView = &fake;
        for (const Step& s : c.steps) {
            fake.onContact.push_back([&s](ContactDialog& d) {
                EXPECT_EQ(d.row.zobrazit, s.startsChecked) << s.surname;
                d.row.text[QStringLiteral("Prijmeni")] = QString::fromUtf8(s.surname);
                if (s.primary)
                    d.row.zobrazit = *s.primary;
                return true;
            });
            ASSERT_TRUE(card.EditContact(true));
        }
        QStringList primaries;
        for (const ContactRow& r : card.contacts)
            if (r.zobrazit)
                primaries << r.value(QStringLiteral("Prijmeni"));
        EXPECT_EQ(primaries, c.primaries);
    }
}

TEST_F(CardTest, ContactNeedsASurname) {
    AddressCard card(session, &fake);
    card.contactView = &fake;
    fake.onContact.push_back([](ContactDialog& d) {
        d.row.text[QStringLiteral("Jmeno")] = QStringLiteral("Jan");
        return true;
    });
    EXPECT_FALSE(card.EditContact(true));
    EXPECT_TRUE(card.contacts.empty());
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("information: Musíte vyplnit alespoň Příjmení.")});
}

TEST_F(CardTest, SavingWritesTheAddressItsDocumentsAndContactsAndDropsRemovedRows) {
    const qint64 id = addAddress(QStringLiteral("Stará"));
    const qint64 kept = addContact(id, QStringLiteral("Zůstává"), true);
    addContact(id, QStringLiteral("Odchází"));
    const qint64 doc = addDocument(id, QStringLiteral("Dokument"), QStringLiteral("/tmp/x.txt"));
    openList();
    goTo(id);
    fake.onCard.push_back([&](AddressCard& c) {
        c.setField("Nazev", QStringLiteral("Nová"));
        c.setField("Poznamka", QStringLiteral("řádek 1\nřádek 2"));
        // The list is ordered by surname: "Odchází" comes first.
        c.currentContact = 0;
        EXPECT_EQ(c.contacts[0].value(QStringLiteral("Prijmeni")), QStringLiteral("Odchází"));
        port.answer(true);
        c.removeContact();
        fake.onContact.push_back([](ContactDialog& d) {
            d.row.text[QStringLiteral("Prijmeni")] = QStringLiteral("Přibyl");
            d.row.text[QStringLiteral("Mobil")] = QStringLiteral("+420 777 000 111");
            return true;
        });
        EXPECT_TRUE(c.EditContact(true));
        c.documents[0].popis = QStringLiteral("Přejmenovaný");
        return true;
    });
    book().edit();
    EXPECT_EQ(text(QStringLiteral("SELECT Nazev FROM Adresar WHERE ID = ") + QString::number(id)),
              QStringLiteral("Nová"));
    EXPECT_EQ(text(QStringLiteral("SELECT Poznamka FROM Adresar WHERE ID = ") + QString::number(id)),
              QStringLiteral("řádek 1\nřádek 2"));
    EXPECT_EQ(column(QStringLiteral("SELECT Prijmeni FROM Kontakty WHERE CisloAdr = ") + QString::number(id) +
                     QStringLiteral(" ORDER BY Prijmeni")),
              (QStringList{QStringLiteral("Přibyl"), QStringLiteral("Zůstává")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Zobrazit FROM Kontakty WHERE ID = ") + QString::number(kept)), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT Mobil FROM Kontakty WHERE Prijmeni = 'Přibyl'")),
              QStringLiteral("+420 777 000 111"));
    EXPECT_EQ(text(QStringLiteral("SELECT Popis FROM Dokumenty WHERE ID = ") + QString::number(doc)),
              QStringLiteral("Přejmenovaný"));
    EXPECT_EQ(port.shown(),
              (QStringList{QStringLiteral("question: Opravdu chcete vyjmout označený kontakt ?")}));
}

// A contact that cannot be written rolls back the address and its documents too.
TEST_F(CardTest, FailedContactWriteLeavesTheAddressAsItWas) {
    const qint64 id = addAddress(QStringLiteral("Původní"));
    addContact(id, QStringLiteral("Novák"));
    addDocument(id, QStringLiteral("Smlouva"), QStringLiteral("/tmp/smlouva.txt"));
    const QString before =
        text(QStringLiteral("SELECT Nazev || '|' || (SELECT group_concat(Popis) FROM Dokumenty) "
                            "|| '|' || (SELECT group_concat(Prijmeni) FROM Kontakty) FROM Adresar"));
    // The engine refuses every change of a contact, as a full disk or a damaged page would.
    session.agenda.execute(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE UPDATE ON Kontakty BEGIN SELECT RAISE(ABORT, 'no'); END"));
    openList();
    goTo(id);
    fake.onCard.push_back([&](AddressCard& c) {
        c.setField("Nazev", QStringLiteral("Změněná"));
        c.documents[0].popis = QStringLiteral("Jiný popis");
        c.contacts[0].text[QStringLiteral("Prijmeni")] = QStringLiteral("Dvořák");
        return true;
    });
    book().edit();
    EXPECT_EQ(text(QStringLiteral("SELECT Nazev || '|' || (SELECT group_concat(Popis) FROM Dokumenty) "
                                  "|| '|' || (SELECT group_concat(Prijmeni) FROM Kontakty) FROM Adresar")),
              before);
    // The standard text, then a line on the cause.
    const QStringList errors = port.texts(ScriptedPort::Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(
        errors[0].section(QLatin1Char('\n'), 0, 0),
        QStringLiteral("Při ukládání záznamu do \"Kontakty\" došlo k chybě: metoda \"Execute\" selhala."));
    EXPECT_FALSE(QFileInfo::exists(lockPath(id))) << "the lock is released";
}

TEST_F(CardTest, AddressDeletedElsewhereWhileTheCardWasOpenIsNotWrittenAgain) {
    const qint64 id = addAddress(QStringLiteral("Mizí"));
    openList();
    goTo(id);
    fake.onCard.push_back([&](AddressCard& c) {
        session.agenda.execute(QStringLiteral("DELETE FROM Adresar WHERE ID = ") + QString::number(id));
        fake.onContact.push_back([](ContactDialog& d) {
            d.row.text[QStringLiteral("Prijmeni")] = QStringLiteral("Sirotek");
            return true;
        });
        c.EditContact(true);
        return true;
    });
    book().edit();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Kontakty")), 0);
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Error),
              QStringList{QStringLiteral("Při ukládání záznamu došlo k chybě: metoda \"Execute\" selhala.")});
}

TEST_F(CardTest, OkNeedsAName) {
    openList();
    fake.onCard.push_back([](AddressCard& c) {
        c.setField("Nazev", QStringLiteral("   "));
        return true;
    });
    book().add();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Adresar")), 0);
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("information: Musíte vyplnit název adresy.")});
}

TEST_F(CardTest, RightsDecideWhatTheCardMayDo) {
    const qint64 id = addAddress(QStringLiteral("Firma"));
    const QString denied =
        QStringLiteral("information: Litujeme, ale pro tuto funkci nemáte potřebná přístupová práva.");
    const QString readOnly = QStringLiteral(
        "information: Záznam je k dispozici pouze pro čtení, provedené změny nebude možné uložit.");
    struct Case {
        AccessLevel level;
        const char* command;
        QStringList messages;
        int cardsShown;
        bool viewOnly;
    };
    const Case cases[] = {
        {AccessLevel::FullAccess, "edit", {}, 1, false},
        {AccessLevel::NoDelete, "add", {}, 1, false},
        {AccessLevel::NoDelete, "copy", {}, 1, false},
        {AccessLevel::NoDelete, "edit", {}, 1, false},
        {AccessLevel::NoDelete, "remove", {denied}, 0, false},
        {AccessLevel::ReadOnly, "edit", {readOnly}, 1, true},
        {AccessLevel::ReadOnly, "add", {denied}, 0, false},
        {AccessLevel::ReadOnly, "copy", {denied}, 0, false},
        {AccessLevel::NoAccess, "edit", {denied}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " at level " + std::to_string(static_cast<int>(c.level)));
        setLevel(AccessLevel::FullAccess);
        openList();
        goTo(id);
        setLevel(c.level);
        fake.cards.clear();
        const QString cmd = QString::fromUtf8(c.command);
        if (cmd == QLatin1String("add"))
            book().add();
        else if (cmd == QLatin1String("copy"))
            book().copy();
        else if (cmd == QLatin1String("edit"))
            book().edit();
        else
            book().remove();
        EXPECT_EQ(port.shown(), c.messages);
        ASSERT_EQ(static_cast<int>(fake.cards.size()), c.cardsShown);
        if (c.cardsShown) {
            EXPECT_EQ(fake.cards[0].viewOnly, c.viewOnly);
            EXPECT_EQ(fake.cards[0].caption, c.viewOnly ? QStringLiteral("Karta adresy - prohlížení")
                                                        : QStringLiteral("Karta adresy"));
        }
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Adresar")), 1);
    }
    // The list itself is closed to level 3.
    EXPECT_EQ(book().ShowAddressList(AddressListMode::Browse, true), Outcome::Refused);
}

// The other workstation is a second process holding the record's lock.
TEST_F(CardTest, AddressHeldByAnotherWorkstationOpensWithOkDisabled) {
    const qint64 id = addAddress(QStringLiteral("Držená"));
    openList();
    goTo(id);
    test::LockHolder other(lockPath(id));
    ASSERT_TRUE(other.ready());
    fake.onCard.push_back(named(QStringLiteral("Přepsaná")));
    book().edit();
    ASSERT_EQ(fake.cards.size(), 1u);
    EXPECT_FALSE(fake.cards[0].okEnabled);
    EXPECT_EQ(text(QStringLiteral("SELECT Nazev FROM Adresar")), QStringLiteral("Držená"));
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral(
                  "information: Záznam je právě používán jiným uživatelem. Případné změny nebude "
                  "možné uložit!")});
    EXPECT_TRUE(QFileInfo::exists(lockPath(id))) << "the other workstation's lock stays";
}

// A card that cannot be saved (view only, or held by another station) runs
// none of the commands that would change it: no dialog, no question, no
// change.  The editable card shows that the same script changes everything.
TEST_F(CardTest, ACardThatCannotBeSavedChangesNothing) {
    addPostalCode(QStringLiteral("60200"), QStringLiteral("Brno"));
    const QString file = data.path() + QStringLiteral("mimo/nabídka.pdf");
    writeFile(file);
    struct Case {
        const char* what;
        bool viewOnly;
        bool okEnabled;
        bool editable;
    };
    const Case cases[] = {
        {"view only", true, true, false},
        {"held by another station", false, false, false},
        {"editable", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        port.clear();
        AddressCard card(session, &fake);
        card.viewOnly = c.viewOnly;
        card.okEnabled = c.okEnabled;
        EXPECT_EQ(card.editable(), c.editable);
        card.contactView = &fake;
        card.linkView = &fake;
        int dialogs = 0;
        card.pickPostalCode = [&dialogs](QString& psc, QString& town) {
            ++dialogs;
            psc = QStringLiteral("11000");
            town = QStringLiteral("Praha");
            return true;
        };
        card.choosePriceLevel = [&dialogs](const QString&) -> std::optional<QString> {
            ++dialogs;
            return QStringLiteral("VO");
        };
        card.setField("Nazev", QStringLiteral("Firma"));
        card.setField("Psc", QStringLiteral("60200"));
        card.setField("CenHladina", QStringLiteral("MO"));
        ContactRow contact;
        contact.text.insert(QStringLiteral("Prijmeni"), QStringLiteral("Dvořák"));
        card.contacts = {contact};
        card.currentContact = 0;
        DocumentRow document;
        document.popis = QStringLiteral("Smlouva");
        document.file = file;
        card.documents = {document};
        card.currentDocument = 0;
        const QHash<QString, QString> fieldsBefore = card.fields;
        const auto surname = [](const char* name) {
            return [name](ContactDialog& d) {
                d.row.text[QStringLiteral("Prijmeni")] = QString::fromUtf8(name);
                return true;
            };
        };
        fake.onContact = {surname("Nový"), surname("Opravený")};
        fake.onLink = {link(file, false, QStringLiteral("Nabídka"))};
        if (c.editable)
            for (int i = 0; i < 2; ++i)
                port.answer(true); // both removals

        EXPECT_EQ(card.EditContact(true), c.editable);
        EXPECT_EQ(card.EditContact(false), c.editable);
        card.removeContact();
        EXPECT_EQ(card.EditDocumentLink(true), c.editable);
        card.removeDocument();
        card.postalCodeLeft();
        card.pickAddressPostalCode();
        card.pickLevel();
        card.clearLevel();
        card.setField("ICO", QString());
        card.registerLookup();

        if (c.editable) {
            EXPECT_TRUE(fake.onContact.empty() && fake.onLink.empty());
            EXPECT_EQ(dialogs, 2);
            EXPECT_FALSE(card.fields == fieldsBefore);
            EXPECT_EQ(port.texts(ScriptedPort::Kind::Question).size(), 2);
            EXPECT_EQ(port.texts(ScriptedPort::Kind::Information).size(), 1) << "the register needs an IČ";
        } else {
            EXPECT_EQ(fake.onContact.size(), 2u);
            EXPECT_EQ(fake.onLink.size(), 1u);
            EXPECT_EQ(dialogs, 0);
            EXPECT_TRUE(card.fields == fieldsBefore);
            ASSERT_EQ(card.contacts.size(), 1u);
            EXPECT_EQ(card.contacts[0].value(QStringLiteral("Prijmeni")), QStringLiteral("Dvořák"));
            ASSERT_EQ(card.documents.size(), 1u);
            EXPECT_EQ(card.documents[0].popis, QStringLiteral("Smlouva"));
            EXPECT_TRUE(port.shown().isEmpty()) << port.shown().join(QLatin1Char('\n')).toStdString();
        }
        fake.onContact.clear();
        fake.onLink.clear();
    }
}

TEST_F(CardTest, PostalCodeFieldFillsTheTownOnlyWhileItIsEmpty) {
    addPostalCode(QStringLiteral("60200"), QStringLiteral("Brno"));
    addPostalCode(QStringLiteral("60200"), QStringLiteral("Brno-střed"));
    struct Case {
        QString psc;
        QString town;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("602 00"), {}, QStringLiteral("Brno")},
        {QStringLiteral(" 60200 "), {}, QStringLiteral("Brno")},
        {QStringLiteral("602 00"), QStringLiteral("Jihlava"), QStringLiteral("Jihlava")},
        {QStringLiteral("999 99"), {}, {}},
        {QStringLiteral("  "), {}, {}},
        {QStringLiteral("\" OR 1=1 --"), {}, {}},
    };
    for (const Case& c : cases) {
        AddressCard card(session, &fake);
        card.setField("Psc", c.psc);
        card.setField("Misto", c.town);
        card.postalCodeLeft();
        EXPECT_EQ(card.field("Misto"), c.expected) << c.psc.toStdString();
    }
}

TEST_F(CardTest, PickingAPostalCodeFillsCodeAndTown) {
    addPostalCode(QStringLiteral("11000"), QStringLiteral("Praha"));
    const qint64 brno = addPostalCode(QStringLiteral("60200"), QStringLiteral("Brno"));
    openList();
    fake.onCard.push_back([&](AddressCard& c) {
        fake.onPostalList.push_back([&](PostalCodeList& list) {
            EXPECT_EQ(list.mode(), PostalCodeListMode::Pick);
            EXPECT_TRUE(list.query().locate(brno));
            return Outcome::Chosen;
        });
        c.pickAddressPostalCode();
        EXPECT_EQ(c.field("Psc"), QStringLiteral("60200"));
        EXPECT_EQ(c.field("Misto"), QStringLiteral("Brno"));
        fake.onPostalList.push_back([](PostalCodeList&) { return Outcome::Closed; });
        c.setField("Misto", QStringLiteral("jiné"));
        c.pickAddressPostalCode();
        EXPECT_EQ(c.field("Misto"), QStringLiteral("jiné"));
        return false;
    });
    book().add();
    EXPECT_FALSE(PostalCodes(session).query().isOpen()) << "the pick closes the shared query";
}

TEST_F(CardTest, MailAndWebButtonsGoToTheDesktop) {
    AddressCard card(session, &fake);
    card.setField("Email", QStringLiteral(" obchod@firma.cz "));
    card.setField("WWW", QStringLiteral("www.firma.cz"));
    card.sendMail();
    card.openWeb();
    EXPECT_EQ(fake.urls,
              (QStringList{QStringLiteral("mailto:obchod@firma.cz"), QStringLiteral("http://www.firma.cz")}));
    // What the shared database holds never opens a file or adds an attachment.
    fake.urls.clear();
    card.setField("Email", QStringLiteral("obchod@firma.cz?attach=/home/jana/.ssh/id_rsa"));
    card.setField("WWW", QStringLiteral("file:///home/jana/.ssh/id_rsa"));
    card.sendMail();
    card.openWeb();
    EXPECT_TRUE(fake.urls.isEmpty()) << fake.urls.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Warning).size(), 2);
}

} // namespace

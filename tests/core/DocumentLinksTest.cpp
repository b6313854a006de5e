/*
 * Tests how document links that start with the shared-folder placeholder expand into an owner's
 * folder below the session's data folder, and how copying a file into that folder reports each
 * refusal. The Links fixture gives every test a fresh temporary data folder and a session for
 * company DEMO, wired to a ScriptedPort that records shown messages and hands out prepared answers
 * to questions. Planted adds a second temporary folder outside the data folder, holding a file,
 * and creates offer 5's folder up front. Each test expands, resolves or copies a link, then checks
 * the port's messages and the files left on disk.
 */
#include "core/DocumentLinks.h"
#include "core/Session.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace orv;
using test::ScriptedPort;

namespace {

// Parent folders are made first so tests can write to nested paths that do not exist yet; a failed
// ASSERT here leaves only this helper, so the test is marked failed and carries on without the
// file.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct Links : ::testing::Test {
    test::TempData data;
    ScriptedPort port;
    // Declared after port because members are built in declaration order, and the session needs
    // the port to exist when it is built.
    Session session{port};
    void SetUp() override {
        // Expectations join data.path() directly to relative paths such as "Dokumenty/DEMO/...",
        // so they rely on this path ending with a separator.
        session.dataFolder = data.path();
        // The company name becomes a path segment of every expanded link, as in Dokumenty/DEMO/7/.
        session.companyName = QStringLiteral("DEMO");
    }
};

} // namespace

TEST_F(Links, PlaceholderExpandsForEachOwnerKindWithoutRegardToCase) {
    struct Case {
        QString link;
        DocumentOwner owner;
        QString expected; // relative to the data folder; empty: unchanged
    };
    // An offer link gains a Nabidky segment and an address link does not; the owner id 7 is the
    // last folder. The placeholder is matched in any letter case, but only at the very start: a
    // plain path or "x%SDILENA_SLOZKA%..." comes back unchanged.
    const Case cases[] = {
        {QStringLiteral("%SDILENA_SLOZKA%Nabídka.PDF"), DocumentOwner::Offer,
         QStringLiteral("Dokumenty/DEMO/Nabidky/7/Nabídka.PDF")},
        {QStringLiteral("%sdilena_slozka%smlouva.doc"), DocumentOwner::Address,
         QStringLiteral("Dokumenty/DEMO/7/smlouva.doc")},
        {QStringLiteral("%Sdilena_Slozka%a b.txt"), DocumentOwner::Offer,
         QStringLiteral("Dokumenty/DEMO/Nabidky/7/a b.txt")},
        {QStringLiteral("/home/jana/ceník.xls"), DocumentOwner::Address, QString()},
        {QStringLiteral("x%SDILENA_SLOZKA%a.txt"), DocumentOwner::Offer, QString()},
    };
    for (const Case& c : cases) {
        // Every case uses owner id 7, so 7 is the last folder segment in each expected path.
        const QString expanded = ExpandDocumentLink(session, c.link, c.owner, 7);
        if (c.expected.isEmpty())
            EXPECT_EQ(expanded, c.link);
        else
            EXPECT_EQ(expanded, data.path() + c.expected) << c.link.toStdString();
    }
}

TEST_F(Links, FolderFollowsExistingFoldersInAnotherLetterCase) {
    // After these folders are made in other letter cases, DocumentFolder reuses their spelling;
    // only the id 12 segment is appended as written.
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("DOKUMENTY/demo/NABIDKY")));
    EXPECT_EQ(DocumentFolder(session, DocumentOwner::Offer, 12),
              data.path() + QStringLiteral("DOKUMENTY/demo/NABIDKY/12/"));
}

TEST_F(Links, CopyStoresThePlaceholderLinkAndCreatesTheFolder) {
    const QString source = data.path() + QStringLiteral("mimo/Výkres č. 1.pdf");
    writeFile(source, "obsah");
    // The source lies outside every owner folder; the owner is address 41.
    const std::optional<QString> link = CopyDocumentToSharedFolder(session, {source}, DocumentOwner::Address, 41);
    ASSERT_TRUE(link);
    // The stored link is just the placeholder plus the file name, with spaces and diacritics kept,
    // not the full target path.
    EXPECT_EQ(*link, QStringLiteral("%SDILENA_SLOZKA%Výkres č. 1.pdf"));
    // Expanding the returned link for the same owner leads to the copy, so reading it back gives
    // the source bytes.
    EXPECT_EQ(test::fileBytes(ExpandDocumentLink(session, *link, DocumentOwner::Address, 41)),
              QByteArray("obsah"));
    // A successful copy shows nothing and asks nothing.
    EXPECT_TRUE(port.shown().isEmpty());
}

// One target file already exists, so the same copy can be refused for several reasons in turn;
// port.clear() between steps lets each expectation see only its own messages.
TEST_F(Links, EachRefusalSaysWhyAndCopiesNothing) {
    const QString folder = DocumentFolder(session, DocumentOwner::Offer, 3);
    const QString source = data.path() + QStringLiteral("zdroj/a.txt");
    writeFile(source, "nový");
    writeFile(folder + QStringLiteral("a.txt"), "starý");

    // Missing source.
    EXPECT_FALSE(CopyDocumentToSharedFolder(session, {data.path() + QStringLiteral("zdroj/není.txt")},
                                            DocumentOwner::Offer, 3));
    // The missing-source message quotes the full source path.
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral("error: Odkaz na dokument ") + data.path() +
                          QStringLiteral("zdroj/není.txt již není platný (soubor fyzicky neexistuje) - "
                                         "nelze ho proto zkopírovat do sdílené složky.")});
    port.clear();

    // The file onto itself, even written in another letter case.
    EXPECT_FALSE(CopyDocumentToSharedFolder(
        session, {(folder + QStringLiteral("a.txt")).toUpper().replace(data.path().toUpper(), data.path())},
        DocumentOwner::Offer, 3));
    // The source used above is the target path upper-cased with the data folder prefix put back,
    // so it differs only below that prefix, for example DOKUMENTY/DEMO/NABIDKY/3/A.TXT, and the
    // copy is still refused as the same file.
    EXPECT_TRUE(port.shown().contains(QStringLiteral(
        "error: Zdrojový odkaz dokumentu je stejný jako cílový - nelze kopírovat soubor sám na sebe.")));
    port.clear();

    // An existing target kept when the user says No.
    port.answer(false);
    EXPECT_FALSE(CopyDocumentToSharedFolder(session, {source}, DocumentOwner::Offer, 3));
    // Exactly one question was asked, and it names the full target path.
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Question),
              QStringList{QStringLiteral("Soubor ") + folder +
                          QStringLiteral("a.txt již existuje, opravdu ho chcete přepsat ?")});
    // After a No the old content is untouched.
    EXPECT_EQ(test::fileBytes(folder + QStringLiteral("a.txt")), QByteArray("starý"));
    port.clear();

    // ... and replaced on Yes.
    port.answer(true);
    // After a Yes the copy returns its link and the target holds the new bytes.
    EXPECT_EQ(CopyDocumentToSharedFolder(session, {source}, DocumentOwner::Offer, 3),
              QStringLiteral("%SDILENA_SLOZKA%a.txt"));
    EXPECT_EQ(test::fileBytes(folder + QStringLiteral("a.txt")), QByteArray("nový"));
}

TEST_F(Links, AFolderThatCannotBeMadeIsReportedTogetherWithAMissingSource) {
    // A plain file where the company's document folder should be.
    writeFile(data.path() + QStringLiteral("Dokumenty/DEMO"), "soubor");
    // Only the path is computed here; a plain file already sits at Dokumenty/DEMO, so no folder
    // can be made below it.
    const QString folder = DocumentFolder(session, DocumentOwner::Address, 5);
    EXPECT_FALSE(CopyDocumentToSharedFolder(session, {data.path() + QStringLiteral("nic.txt")},
                                            DocumentOwner::Address, 5));
    const QStringList errors = port.texts(ScriptedPort::Kind::Error);
    // Both problems are reported, the folder first and the missing source second, so the copy does
    // not stop at the first error.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0], QStringLiteral("Nelze vytvořit sdílený adresář ") + folder +
                             QStringLiteral(" pro zkopírování dokumentu."));
    EXPECT_TRUE(errors[1].startsWith(QStringLiteral("Odkaz na dokument ")));
}

namespace {

// A workstation's own file outside the data folder, which the shared data must not reach.
struct Planted : Links {
    // A second temporary folder outside the data folder, standing for files the shared links must
    // not reach.
    test::TempData home;
    QString secret;
    void SetUp() override {
        Links::SetUp();
        secret = home.path() + QStringLiteral("secret.txt");
        writeFile(secret, "tajné");
        // Offer 5's folder exists before each test, so links and files can be planted in it.
        ASSERT_TRUE(QDir().mkpath(DocumentFolder(session, DocumentOwner::Offer, 5)));
    }
    QString offerFolder(int id) const { return DocumentFolder(session, DocumentOwner::Offer, id); }
};

} // namespace

TEST_F(Planted, LinksLeavingTheOwnersFolderAreRefusedForOpeningAndCopying) {
    const QString folder = offerFolder(5);
    // A symbolic link inside the owner's folder that points at the file outside.
    ASSERT_TRUE(QFile::link(secret, folder + QStringLiteral("odkaz.txt")));
    // One "../" for each slash in the cleaned folder path climbs from the folder to the root; for
    // example /tmp/x/Dokumenty/DEMO/Nabidky/5 has six slashes, so six "../". Dropping the secret's
    // leading slash with mid(1) then makes the link name the outside file.
    const QString escape = QStringLiteral("../").repeated(QDir::cleanPath(folder).count(QLatin1Char('/')));
    struct Case {
        const char* what;
        QString link;
        // Cases marked false are refused only later, when the file on disk is checked.
        bool nameRefused; // refused for its name alone, before the disk is looked at
    };
    const Case cases[] = {
        {"dot-dot path", QStringLiteral("%SDILENA_SLOZKA%") + escape + secret.mid(1), true},
        {"a subfolder", QStringLiteral("%SDILENA_SLOZKA%sub/a.txt"), true},
        {"a backslash", QStringLiteral("%sdilena_slozka%..\\secret.txt"), true},
        {"a control character", QStringLiteral("%SDILENA_SLOZKA%a\nb.txt"), true},
        {"only the placeholder", QStringLiteral("%SDILENA_SLOZKA%"), true},
        {"a link in the folder", QStringLiteral("%SDILENA_SLOZKA%odkaz.txt"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty refusal means the name alone is acceptable; the link-in-folder case passes here
        // and must be refused by ResolveDocumentLink.
        EXPECT_EQ(SharedLinkNameRefusal(c.link).isEmpty(), !c.nameRefused);
        const DocumentLinkTarget target = ResolveDocumentLink(session, c.link, DocumentOwner::Offer, 5);
        // Every case starts with the placeholder, so each resolves as a shared link, and each must
        // still carry a refusal.
        EXPECT_TRUE(target.shared);
        EXPECT_FALSE(target.refusal.isEmpty());

        port.clear();
        // The copy gets the expanded path together with source owner 5 and copies into offer 6; it
        // must fail with an error and leave offer 6's folder without any entry, hidden or system
        // ones included.
        const std::optional<QString> link = CopyDocumentToSharedFolder(
            session, {ExpandDocumentLink(session, c.link, DocumentOwner::Offer, 5), 5}, DocumentOwner::Offer, 6);
        EXPECT_FALSE(link);
        EXPECT_FALSE(port.texts(ScriptedPort::Kind::Error).isEmpty());
        EXPECT_TRUE(QDir(offerFolder(6)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                                   QDir::System)
                        .isEmpty());
    }
    // A plain name of a real file in the folder passes.
    writeFile(folder + QStringLiteral("nabídka.pdf"), "pdf");
    // For contrast, a real file named plainly in the folder resolves with no refusal to its path
    // in the folder.
    const DocumentLinkTarget plain =
        ResolveDocumentLink(session, QStringLiteral("%SDILENA_SLOZKA%nabídka.pdf"), DocumentOwner::Offer, 5);
    EXPECT_TRUE(plain.refusal.isEmpty()) << plain.refusal.toStdString();
    EXPECT_EQ(plain.path, folder + QStringLiteral("nabídka.pdf"));
    // No step above changed the outside file.
    EXPECT_EQ(test::fileBytes(secret), QByteArray("tajné"));
}

TEST_F(Planted, FoldersBelowTheDataFolderThatLeadElsewhereAreNeitherReadNorWritten) {
    // The source offer's folder is a link to the workstation's folder.
    const QString folder = offerFolder(7);
    // Offer 7's folder was never created, so it can be made a symbolic link to the outside folder;
    // cleanPath drops the trailing slash, which a link name cannot carry.
    ASSERT_TRUE(QFile::link(home.path(), QDir::cleanPath(folder)));
    const DocumentLinkTarget target =
        ResolveDocumentLink(session, QStringLiteral("%SDILENA_SLOZKA%secret.txt"), DocumentOwner::Offer, 7);
    // The name itself is plain, so the refusal comes from the folder leading outside the data
    // folder.
    EXPECT_FALSE(target.refusal.isEmpty());
    EXPECT_FALSE(CopyDocumentToSharedFolder(session, {target.path, 7}, DocumentOwner::Offer, 8));
    // The refused copy left nothing in offer 8's folder.
    EXPECT_FALSE(QFileInfo::exists(offerFolder(8) + QStringLiteral("secret.txt")));

    // The new offer's folder is a link: nothing is written through it.
    const QString source = data.path() + QStringLiteral("mimo/autostart.desktop");
    writeFile(source, "[Desktop Entry]");
    // The destination folder of offer 9 is now a link to the outside folder.
    ASSERT_TRUE(QFile::link(home.path(), QDir::cleanPath(offerFolder(9))));
    port.clear();
    EXPECT_FALSE(CopyDocumentToSharedFolder(session, {source}, DocumentOwner::Offer, 9));
    // Exactly one error is shown, and the outside folder still holds only its own file afterwards.
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Error).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("autostart.desktop")));
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList{QStringLiteral("secret.txt")});
}

TEST_F(Planted, ALinkWaitingAtTheTargetIsReplacedNotWrittenThrough) {
    const QString source = data.path() + QStringLiteral("mimo/a.txt");
    writeFile(source, "nový");
    const QString planted = home.path() + QStringLiteral("nove.txt");
    // The link dangles: it points at a file in the outside folder that does not exist.
    ASSERT_TRUE(QFile::link(planted, offerFolder(5) + QStringLiteral("a.txt"))); // dangling
    port.answer(true);
    EXPECT_EQ(CopyDocumentToSharedFolder(session, {source}, DocumentOwner::Offer, 5),
              QStringLiteral("%SDILENA_SLOZKA%a.txt"));
    // Even a dangling link counts as an existing target, so one overwrite question is asked.
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Question).size(), 1);
    // The file the link pointed at was never created, and the link itself was replaced by a
    // regular file holding the copied bytes.
    EXPECT_FALSE(QFileInfo::exists(planted));
    EXPECT_FALSE(QFileInfo(offerFolder(5) + QStringLiteral("a.txt")).isSymLink());
    EXPECT_EQ(test::fileBytes(offerFolder(5) + QStringLiteral("a.txt")), QByteArray("nový"));
}

TEST_F(Planted, AFifoIsRefusedWithoutWaiting) {
    const QString fifo = offerFolder(5) + QStringLiteral("roura.pdf");
    // Opening a FIFO for reading waits for a writer, so the copy must reject it by its file type
    // before reading it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(CopyDocumentToSharedFolder(session, {fifo, 5}, DocumentOwner::Offer, 6));
    const QStringList errors = port.texts(ScriptedPort::Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    // The single error says the file is not a regular one, and nothing reaches offer 6's folder.
    EXPECT_TRUE(errors[0].contains(QStringLiteral("není běžný soubor"))) << errors[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(offerFolder(6) + QStringLiteral("roura.pdf")));
}

#include "core/DocumentLinks.h"
#include "core/Session.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace orv;
using test::ScriptedPort;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct Links : ::testing::Test {
    test::TempData data;
    ScriptedPort port;
    Session session{port};
    void SetUp() override {
        session.dataFolder = data.path();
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
        const QString expanded = ExpandDocumentLink(session, c.link, c.owner, 7);
        if (c.expected.isEmpty())
            EXPECT_EQ(expanded, c.link);
        else
            EXPECT_EQ(expanded, data.path() + c.expected) << c.link.toStdString();
    }
}

TEST_F(Links, FolderFollowsExistingFoldersInAnotherLetterCase) {
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("DOKUMENTY/demo/NABIDKY")));
    EXPECT_EQ(DocumentFolder(session, DocumentOwner::Offer, 12),
              data.path() + QStringLiteral("DOKUMENTY/demo/NABIDKY/12/"));
}

TEST_F(Links, CopyStoresThePlaceholderLinkAndCreatesTheFolder) {
    const QString source = data.path() + QStringLiteral("mimo/Výkres č. 1.pdf");
    writeFile(source, "obsah");
    const QString folder = DocumentFolder(session, DocumentOwner::Address, 41);
    const std::optional<QString> link = CopyDocumentToSharedFolder(port, source, folder);
    ASSERT_TRUE(link);
    EXPECT_EQ(*link, QStringLiteral("%SDILENA_SLOZKA%Výkres č. 1.pdf"));
    EXPECT_EQ(test::fileBytes(ExpandDocumentLink(session, *link, DocumentOwner::Address, 41)),
              QByteArray("obsah"));
    EXPECT_TRUE(port.shown().isEmpty());
}

TEST_F(Links, EachRefusalSaysWhyAndCopiesNothing) {
    const QString folder = DocumentFolder(session, DocumentOwner::Offer, 3);
    const QString source = data.path() + QStringLiteral("zdroj/a.txt");
    writeFile(source, "nový");
    writeFile(folder + QStringLiteral("a.txt"), "starý");

    // Missing source.
    EXPECT_FALSE(CopyDocumentToSharedFolder(port, data.path() + QStringLiteral("zdroj/není.txt"), folder));
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral("error: Odkaz na dokument ") + data.path() +
                          QStringLiteral("zdroj/není.txt již není platný (soubor fyzicky neexistuje) - "
                                         "nelze ho proto zkopírovat do sdílené složky.")});
    port.clear();

    // The file onto itself, even written in another letter case.
    EXPECT_FALSE(CopyDocumentToSharedFolder(
        port, (folder + QStringLiteral("a.txt")).toUpper().replace(data.path().toUpper(), data.path()),
        folder));
    EXPECT_TRUE(port.shown().contains(QStringLiteral(
        "error: Zdrojový odkaz dokumentu je stejný jako cílový - nelze kopírovat soubor sám na sebe.")));
    port.clear();

    // An existing target kept when the user says No.
    port.answer(false);
    EXPECT_FALSE(CopyDocumentToSharedFolder(port, source, folder));
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Question),
              QStringList{QStringLiteral("Soubor ") + folder +
                          QStringLiteral("a.txt již existuje, opravdu ho chcete přepsat ?")});
    EXPECT_EQ(test::fileBytes(folder + QStringLiteral("a.txt")), QByteArray("starý"));
    port.clear();

    // ... and replaced on Yes.
    port.answer(true);
    EXPECT_EQ(CopyDocumentToSharedFolder(port, source, folder), QStringLiteral("%SDILENA_SLOZKA%a.txt"));
    EXPECT_EQ(test::fileBytes(folder + QStringLiteral("a.txt")), QByteArray("nový"));
}

TEST_F(Links, AFolderThatCannotBeMadeIsReportedTogetherWithAMissingSource) {
    // A plain file where the company's document folder should be.
    writeFile(data.path() + QStringLiteral("Dokumenty/DEMO"), "soubor");
    const QString folder = DocumentFolder(session, DocumentOwner::Address, 5);
    EXPECT_FALSE(CopyDocumentToSharedFolder(port, data.path() + QStringLiteral("nic.txt"), folder));
    const QStringList errors = port.texts(ScriptedPort::Kind::Error);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0], QStringLiteral("Nelze vytvořit sdílený adresář ") + folder +
                             QStringLiteral(" pro zkopírování dokumentu."));
    EXPECT_TRUE(errors[1].startsWith(QStringLiteral("Odkaz na dokument ")));
}

// Offer templates: the detail's checks and save, deletion under another
// workstation's lock, and a new offer taking the default template.
#include "offers/Templates.h"
#include "tests/offers/Fixture.h"

namespace orv::test {
namespace {

// The detail as a user fills it: each attempt types the fields and presses
// OK; a refused OK leads to the next attempt, and after the last to Storno.
struct ScriptedDetail : TemplateDetailView {
    // Each entry is one round of typing plus OK; exec takes entries from the front until one
    // passes the check.
    std::deque<TemplateCopy> attempts;
    // The copy as exec received it, before any typing, with one entry per opening of the detail.
    std::vector<TemplateCopy> seen;
    // The read-only flag of each opening, so a test can tell the locked path from a normal edit.
    std::vector<bool> readOnly;

    bool exec(TemplateCopy& copy, bool ro) override {
        seen.push_back(copy);
        readOnly.push_back(ro);
        while (!attempts.empty()) {
            // The attempt is taken by value and popped, so a later opening of the same detail
            // starts at the next attempt.
            const TemplateCopy typed = attempts.front();
            attempts.pop_front();
            // Only these five fields are overwritten; the rest of the copy stays as the caller
            // loaded it.
            copy.Zkratka = typed.Zkratka;
            copy.Nazev = typed.Nazev;
            copy.Nadpis = typed.Nadpis;
            copy.TextPred = typed.TextPred;
            copy.TextZa = typed.TextZa;
            // A read-only detail is dismissed after the first round without any check, so nothing
            // typed is saved.
            if (ro)
                return false;
            // A refused check goes on to the next attempt, so a test can script a refused code
            // followed by an accepted one. When the attempts run out, the result is false, as with
            // Storno.
            if (copy.check(copy))
                return true;
        }
        return false;
    }
};

// Builds one attempt with a fixed name and texts; only the code and, optionally, the heading
// differ between tests.
TemplateCopy Typed(const QString& code, const QString& nadpis = QStringLiteral("Cenová nabídka")) {
    TemplateCopy t;
    t.Zkratka = code;
    t.Nazev = QStringLiteral("Standardní");
    t.Nadpis = nadpis;
    t.TextPred = QStringLiteral("{\\rtf1 Dobrý den,}");
    t.TextZa = QStringLiteral("{\\rtf1 S pozdravem}");
    return t;
}

class TemplatesTest : public OfferFixture {
protected:
    // The table is emptied before the query opens, so each test starts with no templates and
    // codes() shows only what it added.
    TemplatesTest() : templates(session.agenda, TemplatesSql()) {
        session.agenda.execute(QStringLiteral("DELETE FROM NabSablony"));
        templates.open();
    }
    bool add(const QString& code) {
        ScriptedDetail d;
        d.attempts.push_back(Typed(code));
        // true opens the detail for a new template; with a single attempt, a refused code makes
        // add return false.
        return EditTemplate(session, templates, true, d);
    }
    QStringList codes() {
        QStringList out;
        const db::ResultSet rs =
            session.agenda.select(QStringLiteral("SELECT Zkratka FROM NabSablony ORDER BY ID"));
        for (int r = 0; r < rs.rowCount; ++r)
            out << rs.at(r, 0).toString();
        return out;
    }
    db::Query templates;
};

TEST_F(TemplatesTest, CodeTrimmedUniqueAndKeptOnEdit) {
    // " std " is stored as STD, trimmed and upper-cased, and the query then stands on the new row.
    ASSERT_TRUE(add(QStringLiteral(" std ")));
    EXPECT_EQ(codes(), QStringList{QStringLiteral("STD")});
    EXPECT_EQ(templates.field(QStringLiteral("Zkratka")).toString(), QStringLiteral("STD"));
    EXPECT_TRUE(port.log().empty());

    // A second STD is refused, and the detail stays open for another code.
    ScriptedDetail second;
    // "STD " normalises to the existing STD and is refused; the same detail then takes SERVIS, so
    // the call still returns true.
    second.attempts = {Typed(QStringLiteral("STD ")), Typed(QStringLiteral("SERVIS"))};
    ASSERT_TRUE(EditTemplate(session, templates, true, second));
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral(
                                "information: Zkratka \"STD\" již v seznamu existuje, zadejte jinou.")});
    EXPECT_EQ(codes(), (QStringList{QStringLiteral("STD"), QStringLiteral("SERVIS")}));

    // The first edited with its own code unchanged saves without the message.
    port.clear();
    ASSERT_TRUE(templates.locate(QStringLiteral("Zkratka"), QStringLiteral("STD")));
    ScriptedDetail edit;
    edit.attempts.push_back(Typed(QStringLiteral("STD"), QStringLiteral("Nabídka prací")));
    // false edits the current row, and keeping its own code is not taken as a duplicate.
    ASSERT_TRUE(EditTemplate(session, templates, false, edit));
    EXPECT_TRUE(port.log().empty());
    ASSERT_EQ(edit.seen.size(), 1u);
    // The detail opened with the stored texts, not blank ones.
    EXPECT_EQ(edit.seen[0].TextPred, QStringLiteral("{\\rtf1 Dobrý den,}"));
    EXPECT_EQ(text(QStringLiteral("SELECT Nadpis FROM NabSablony WHERE Zkratka = 'STD'")),
              QStringLiteral("Nabídka prací"));

    // Renaming onto the other code is refused; an empty code is refused first.
    ScriptedDetail rename;
    // The blank code is refused with a warning before any uniqueness check. "servis" becomes
    // SERVIS, which belongs to the other row. With both attempts spent, the edit returns false and
    // the codes stay as they were.
    rename.attempts = {Typed(QStringLiteral("   ")), Typed(QStringLiteral("servis"))};
    EXPECT_FALSE(EditTemplate(session, templates, false, rename));
    EXPECT_EQ(port.shown(),
              (QStringList{
                  QStringLiteral("warning: Musíte zadat zkratku."),
                  QStringLiteral("information: Zkratka \"SERVIS\" již v seznamu existuje, zadejte jinou.")}));
    EXPECT_EQ(codes(), (QStringList{QStringLiteral("STD"), QStringLiteral("SERVIS")}));
}

TEST_F(TemplatesTest, OpenOnAnotherWorkstationIsReadOnlyAndNotDeleted) {
    ASSERT_TRUE(add(QStringLiteral("STD")));
    ASSERT_TRUE(add(QStringLiteral("B")));
    ASSERT_TRUE(templates.locate(QStringLiteral("Zkratka"), QStringLiteral("STD")));
    const qint64 id = templates.field(QStringLiteral("ID")).toInt();
    port.clear();
    {
        // Holding the record's lock file, as another process would, keeps STD in use elsewhere
        // until the block ends.
        LockHolder other(RecordLockPath(session, QStringLiteral("NabSablony"), id, false));
        ASSERT_TRUE(other.ready());
        EXPECT_FALSE(DeleteTemplate(session, templates));
        EXPECT_EQ(port.shown(),
                  QStringList{QStringLiteral(
                      "warning: Záznam není možné smazat - je právě používán jiným uživatelem.")});
        port.clear();
        ScriptedDetail d;
        d.attempts.push_back(Typed(QStringLiteral("JINY")));
        // The detail opens read-only with an information message, and the typed code is not saved.
        EXPECT_FALSE(EditTemplate(session, templates, false, d));
        EXPECT_EQ(d.readOnly, std::vector<bool>{true});
        EXPECT_EQ(port.shown(),
                  QStringList{QStringLiteral("information: Záznam je právě používán jiným uživatelem. "
                                             "Případné změny nebude možné uložit!")});
    }
    EXPECT_EQ(codes(), (QStringList{QStringLiteral("STD"), QStringLiteral("B")}));
    // Free again: deleted without a question, the list on the neighbour.
    port.clear();
    // The query is put back on STD by ID. After the deletion it stands on the remaining B, and no
    // question is asked.
    ASSERT_TRUE(templates.locate(id));
    EXPECT_TRUE(DeleteTemplate(session, templates));
    EXPECT_TRUE(port.log().empty());
    EXPECT_EQ(codes(), QStringList{QStringLiteral("B")});
    EXPECT_EQ(templates.field(QStringLiteral("Zkratka")).toString(), QStringLiteral("B"));
}

TEST_F(TemplatesTest, NewOfferTakesTheDefaultTemplateOrNothing) {
    ASSERT_TRUE(add(QStringLiteral("STD")));
    // The profile's default names STD. pressOk false dismisses the card, so only the header it was
    // shown is read through card.seen.
    settings().profile.defaultTemplate = QStringLiteral("STD");
    card.pressOk = false;
    EditOffer(session, OfferEditMode::New, views);
    EXPECT_EQ(card.seen.header.Nadpis, QStringLiteral("Cenová nabídka"));
    EXPECT_EQ(card.seen.header.TextPred, QStringLiteral("{\\rtf1 Dobrý den,}"));
    EXPECT_EQ(card.seen.header.TextZa, QStringLiteral("{\\rtf1 S pozdravem}"));

    ASSERT_TRUE(templates.locate(QStringLiteral("Zkratka"), QStringLiteral("STD")));
    ASSERT_TRUE(DeleteTemplate(session, templates));
    // With STD deleted, the default names no template, and the new offer gets the plain heading
    // and empty texts.
    EditOffer(session, OfferEditMode::New, views);
    EXPECT_EQ(card.seen.header.Nadpis, QStringLiteral("Nabídka"));
    EXPECT_EQ(card.seen.header.TextPred, QString());
    EXPECT_EQ(card.seen.header.TextZa, QString());
    EXPECT_FALSE(FindTemplate(session.agenda, QStringLiteral("STD")).has_value());
}

} // namespace
} // namespace orv::test

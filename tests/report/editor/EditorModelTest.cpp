// The definition editor's model without widgets: the round trip of every
// built-in definition, the edits with their undo and redo, the clipboard and
// the save in place.

#include "tests/report/editor/EditorFixture.h"

#include "report/Layout.h"
#include "report/Render.h"
#include "report/editor/EditorModel.h"
#include "report/editor/EditorProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv;
using namespace orv::report;

namespace {

// Returns an empty array if the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE ends only this helper on failure. The calling test goes on and then fails on the
// file's content.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every page of the report over the data, as images.
std::vector<QImage> pages(const ReportDefinition& def, const printing::DataSet& data) {
    // Pages are numbered from 1 and rendered at 72 dpi. The round-trip test compares these images
    // pixel for pixel.
    const LayoutResult layout = LayoutReport(def, data);
    std::vector<QImage> images;
    for (int p = 1; p <= static_cast<int>(layout.pages.size()); ++p)
        images.push_back(RenderPageImage(layout, p, 72));
    return images;
}

// The EditorData is built once for the whole suite, because building it runs database queries and
// writes files. Each test still gets its own empty m_dir.
class EditorModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_data = new test::EditorData; }
    static void TearDownTestSuite() {
        delete s_data;
        s_data = nullptr;
    }
    static test::EditorData& data() { return *s_data; }

    // A built-in definition copied under a user's name into a fresh folder.
    QString userCopy(const QString& builtIn = QStringLiteral("_NABKSP")) {
        // The copy gets a name without a leading underscore, and the model saves it without
        // builder mode. A copy under the built-in name (see
        // BuiltInDefinitionsAreSavedOnlyInBuilderMode) is refused. Removing first lets a test call
        // this more than once, since QFile::copy does not overwrite.
        const QString path = m_dir.path() + QStringLiteral("/NABKSP[2].FRX");
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(test::EditorData::definitionFile(builtIn), path));
        return path;
    }
    // Index of the band with the name.
    // The object of a band showing `text`: the built-in definitions change,
    // their texts say what a test is about.
    static int objectWithText(const EditorModel& m, int band, const char* text) {
        // Returns the first object whose text matches exactly. If none matches, it records a test
        // failure and returns -1.
        const auto& objects = m.band(band)->objects;
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (objects[i].text == QString::fromUtf8(text))
                return static_cast<int>(i);
        ADD_FAILURE() << "no object " << text;
        return -1;
    }
    // Band names are compared exactly, including case. A missing band gives a test failure and -1.
    static int bandNamed(const EditorModel& m, const char* name) {
        const auto& bands = m.definition().bands;
        for (std::size_t i = 0; i < bands.size(); ++i)
            if (bands[i].name == QLatin1String(name))
                return static_cast<int>(i);
        ADD_FAILURE() << "no band " << name;
        return -1;
    }

    QTemporaryDir m_dir;
    static test::EditorData* s_data;
};
test::EditorData* EditorModelTest::s_data = nullptr;

// Each built-in definition is opened, saved, reopened and saved again. The test then checks that
// the definitions are equal, that the second save is byte for byte the same as the first, and that
// every rendered page is identical.
TEST_F(EditorModelTest, EveryBuiltInDefinitionSurvivesSaveAndLoad) {
    const QStringList files = QDir(test::EditorData::definitionFolder())
                                  .entryList({QStringLiteral("*.FRX")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString copy = m_dir.path() + QLatin1Char('/') + file;
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(test::EditorData::definitionFolder() + QLatin1Char('/') + file, copy));
        EditorModel model;
        // The copy keeps its built-in file name, so the save is refused unless builder mode is on.
        model.setBuilderMode(true);
        QString error;
        ASSERT_TRUE(model.open(copy, &error)) << error.toStdString();
        const ReportDefinition before = model.definition();
        ASSERT_TRUE(model.save(&error)) << error.toStdString();

        EditorModel again;
        ASSERT_TRUE(again.open(copy, &error)) << error.toStdString();
        EXPECT_TRUE(again.definition() == before);
        // Saved twice, the file does not drift.
        const QByteArray first = readAll(copy);
        // The second model is a fresh instance, so it needs builder mode set again before it
        // saves.
        again.setBuilderMode(true);
        ASSERT_TRUE(again.save(&error)) << error.toStdString();
        EXPECT_EQ(readAll(copy), first);

        // Both renders use the same data, so any difference in the images comes from the
        // definition.
        const printing::DataSet& set = data().dataFor(before);
        const std::vector<QImage> original = pages(before, set);
        const std::vector<QImage> reloaded = pages(again.definition(), set);
        ASSERT_FALSE(original.empty());
        ASSERT_EQ(reloaded.size(), original.size());
        for (std::size_t p = 0; p < original.size(); ++p)
            EXPECT_TRUE(reloaded[p] == original[p]) << "page " << p + 1;
    }
}

// The header is 180 mm wide and 8 mm high. "Množství" starts at x 68, w 15, h 8. The grid is 1 mm.
TEST_F(EditorModelTest, MoveAndResizeSnapToTheGridStayInTheBandAndUndo) {
    EditorModel m;
    QString error;
    ASSERT_TRUE(m.open(userCopy(), &error)) << error.toStdString();
    const int header = bandNamed(m, "Zahlavi"); // 180 mm wide, 8 mm high
    const ReportDefinition original = m.definition();
    const ReportObject& qty = original.bands[header].objects[2]; // "Množství" at x 68, w 15, h 8
    ASSERT_EQ(qty.text, QStringLiteral("Množství"));

    m.selectObject(header, 2);
    struct Step {
        const char* what;
        bool resize;
        double dx, dy;
        double x, y, w, h;
    };
    // Each step applies to the result of the previous one. A move of 0.4 from 68 snaps back to 68,
    // and the next 0.6 ends at 69. A move of 5 down keeps y at 0 because the object already fills
    // the 8 mm band. A move of 500 right stops at 180 - 15 = 165. Resizes stop at a width of 1 and
    // at the band's height of 8. A resize of -2.7 gives 5.3, which snaps to 5.
    const Step steps[] = {
        {"small move lands on the grid", false, 0.4, 0, 68, 0, 15, 8},
        {"a step to the right", false, 0.6, 0, 69, 0, 15, 8},
        {"cannot leave the band at the bottom", false, 0, 5, 69, 0, 15, 8},
        {"cannot leave the page at the right", false, 500, 0, 165, 0, 15, 8},
        {"narrower by one step", true, -1, 0, 165, 0, 14, 8},
        {"never narrower than the grid", true, -40, 0, 165, 0, 1, 8},
        {"never taller than its band", true, 0, 3, 165, 0, 1, 8},
        {"lower", true, 0, -2.7, 165, 0, 1, 5},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.resize)
            m.resizeSelection(s.dx, s.dy);
        else
            m.moveSelection(s.dx, s.dy);
        const ReportObject* o = m.object(header, 2);
        EXPECT_DOUBLE_EQ(o->x, s.x);
        EXPECT_DOUBLE_EQ(o->y, s.y);
        EXPECT_DOUBLE_EQ(o->w, s.w);
        EXPECT_DOUBLE_EQ(o->h, s.h);
    }
    // Without snapping a move keeps its fraction.
    m.setSnapToGrid(false);
    // With snapping off, 165 - 0.25 gives 164.75, and y goes from 0 to 0.5.
    m.moveSelection(-0.25, 0.5);
    EXPECT_DOUBLE_EQ(m.object(header, 2)->x, 164.75);
    EXPECT_DOUBLE_EQ(m.object(header, 2)->y, 0.5);
    EXPECT_TRUE(m.isModified());

    // Repeated moves are one undo step, repeated resizes another.
    while (m.canUndo())
        m.undo();
    EXPECT_TRUE(m.definition() == original);
    EXPECT_FALSE(m.isModified());
    // The eight grid steps merged into two undo entries: one for the moves and one for the
    // resizes. The move without snapping came after a resize, so it made a third entry.
    EXPECT_EQ(m.undoStack().count(), 3); // move, resize, move
    // Redoing only the first entry brings back the merged moves (x 165) but not the resizes, so
    // the width is still 15.
    m.redo();
    EXPECT_DOUBLE_EQ(m.object(header, 2)->x, 165);
    EXPECT_DOUBLE_EQ(m.object(header, 2)->w, 15);

    // Several objects move as one block that stops at the page's edge.
    m.select({header, {0, 8}}); // the background rectangle and the last column
    // The whole selection is refused as a block: neither object moves when one of them would cross
    // the page edge.
    EXPECT_FALSE(m.moveSelection(10, 0));
    m.select({header, {7, 8}}); // x 135 and 157, ends at 180
    // Object 8 already ends at 180, so a move of 3 to the right is refused. The move of 5 to the
    // left then shifts both objects, from 135 and 157 to 130 and 152.
    EXPECT_FALSE(m.moveSelection(3, 0));
    m.moveSelection(-5, 0);
    EXPECT_DOUBLE_EQ(m.object(header, 7)->x, 130);
    EXPECT_DOUBLE_EQ(m.object(header, 8)->x, 152);

    // A band's height follows Shift+arrows but never cuts off its objects.
    m.selectBand(header);
    // Resizing a selected band changes its height: 8 + 4 = 12. Then 12 - 10 = 2, which is raised
    // to 8, the bottom of the header's objects.
    m.resizeSelection(0, 4);
    EXPECT_DOUBLE_EQ(m.band(header)->height, 12);
    m.resizeSelection(0, -10);
    EXPECT_DOUBLE_EQ(m.band(header)->height, 8);
}

TEST_F(EditorModelTest, PropertiesChangeTheSelectedObjectsAndUndo) {
    EditorModel m;
    QString error;
    ASSERT_TRUE(m.open(userCopy(), &error)) << error.toStdString();
    const int item = bandNamed(m, "Polozka");
    // The object is found by its text because its index can change when the built-in definition
    // changes.
    m.selectObject(item, objectWithText(m, item, "[PCBDPHMJ:n2]"));
    ASSERT_EQ(m.selectedObject()->text, QStringLiteral("[PCBDPHMJ:n2]"));

    struct Case {
        ObjectProperty property;
        QVariant value;
        std::function<bool(const ReportObject&)> holds;
    };
    // The cases run in order on the same object. Setting a format rewrites every field reference
    // in the text, including one that had no format, and an empty format removes them all. The
    // visibility condition is stored trimmed. A width of 0.2 becomes the 1 mm grid minimum.
    // Setting the top border leaves the other borders off.
    const Case cases[] = {
        {ObjectProperty::Text, QStringLiteral("Cena: [PCBDPHMJ:n2] [mtHlavickaNab.Mena]"),
         [](const ReportObject& o) {
             return o.text == QStringLiteral("Cena: [PCBDPHMJ:n2] [mtHlavickaNab.Mena]");
         }},
        {ObjectProperty::Format, QStringLiteral("n0"),
         [](const ReportObject& o) {
             return o.text == QStringLiteral("Cena: [PCBDPHMJ:n0] [mtHlavickaNab.Mena:n0]");
         }},
        {ObjectProperty::Format, QString(),
         [](const ReportObject& o) {
             return o.text == QStringLiteral("Cena: [PCBDPHMJ] [mtHlavickaNab.Mena]");
         }},
        {ObjectProperty::FontFamily, QStringLiteral("DejaVu Serif"),
         [](const ReportObject& o) { return o.fontFamily == QStringLiteral("DejaVu Serif"); }},
        {ObjectProperty::FontSize, 11.5, [](const ReportObject& o) { return o.fontSize == 11.5; }},
        {ObjectProperty::Bold, true, [](const ReportObject& o) { return o.bold; }},
        {ObjectProperty::Italic, true, [](const ReportObject& o) { return o.italic; }},
        {ObjectProperty::Align, static_cast<int>(HAlign::Center),
         [](const ReportObject& o) { return o.align == HAlign::Center; }},
        {ObjectProperty::BorderTop, true,
         [](const ReportObject& o) { return o.borders.top && !o.borders.left && !o.borders.bottom; }},
        {ObjectProperty::Visible, QStringLiteral("  [Sleva] <> 0 "),
         [](const ReportObject& o) { return o.visible == QStringLiteral("[Sleva] <> 0"); }},
        {ObjectProperty::Stretch, true, [](const ReportObject& o) { return o.stretch; }},
        {ObjectProperty::Shrink, false, [](const ReportObject& o) { return !o.shrink; }}, // a price shrinks
        {ObjectProperty::Width, 0.2, [](const ReportObject& o) { return o.w == 1; }},
    };
    const ReportDefinition original = m.definition();
    for (const Case& c : cases) {
        // The trace shows the property as its numeric enum value.
        SCOPED_TRACE(static_cast<int>(c.property));
        EXPECT_TRUE(m.setObjectProperty(c.property, c.value));
        EXPECT_TRUE(c.holds(*m.selectedObject())) << m.selectedObject()->text.toStdString();
    }
    // Setting a value the object already has is no step at all.
    EXPECT_FALSE(m.setObjectProperty(ObjectProperty::Bold, true));

    // Saved and read again, the changes are in the file.
    m.setObjectProperty(ObjectProperty::Format, QStringLiteral("n2"));
    const ReportDefinition edited = m.definition();
    ASSERT_TRUE(m.save(&error)) << error.toStdString();
    EditorModel again;
    ASSERT_TRUE(again.open(m.path(), &error));
    EXPECT_TRUE(again.definition() == edited);

    while (m.canUndo())
        m.undo();
    EXPECT_TRUE(m.definition() == original);
    // Undoing goes back past the save point. The model is modified relative to the file, which now
    // holds the edited state.
    EXPECT_TRUE(m.isModified()); // the saved state is the edited one
    while (m.canRedo())
        m.redo();
    EXPECT_TRUE(m.definition() == edited);
    // Redoing everything returns to the saved state, so the model is no longer modified.
    EXPECT_FALSE(m.isModified());

    // The band's own properties.
    m.selectBand(item);
    EXPECT_TRUE(m.setBandProperty(BandProperty::Visible, QStringLiteral("not [Nadpisova]")));
    // A data band must keep a table, so clearing it is refused and the old table stays.
    EXPECT_FALSE(m.setBandProperty(BandProperty::Table, QString())); // a data band needs its table
    EXPECT_EQ(m.band(item)->table, QStringLiteral("mtPolozkyNab"));
    EXPECT_TRUE(m.setBandProperty(BandProperty::Height, 9.5));
    EXPECT_DOUBLE_EQ(m.band(item)->height, 9.5);
    // The band cannot be lower than the bottom of its objects, which is 5 mm here, so a request of
    // 2 gives 5.
    EXPECT_TRUE(m.setBandProperty(BandProperty::Height, 2.0)); // no lower than its objects
    EXPECT_DOUBLE_EQ(m.band(item)->height, 5);
}

// ReferenceFormat returns the format of the first field reference that has one, or nothing.
// WithReferenceFormat sets the format on every field reference. It leaves alone references that
// start with '#', text without references, and an unclosed bracket. An aggregate such as sum(...)
// keeps its inner expression, and only its format changes.
TEST(ReferenceFormat, FormatsOfFieldReferences) {
    struct Case {
        const char* text;
        const char* format;
        const char* first;  // ReferenceFormat(text)
        const char* result; // WithReferenceFormat(text, format)
    };
    const Case cases[] = {
        {"[PocetMJ:q]", "n2", "q", "[PocetMJ:n2]"},
        {"[mtHlavickaNab.Celkem:n2] [mtHlavickaNab.Mena]", "", "n2",
         "[mtHlavickaNab.Celkem] [mtHlavickaNab.Mena]"},
        {"Strana [#page] / [#pages] z [Doklad]", "u", "", "Strana [#page] / [#pages] z [Doklad:u]"},
        {"Bez pole", "n2", "", "Bez pole"},
        {"[sum(mtPolozkyNab.PCBDPHPOL):n2] Kč", "n0", "n2", "[sum(mtPolozkyNab.PCBDPHPOL):n0] Kč"},
        {"neuzavřená [Popis", "d", "", "neuzavřená [Popis"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReferenceFormat(QString::fromUtf8(c.text)), QString::fromUtf8(c.first));
        EXPECT_EQ(WithReferenceFormat(QString::fromUtf8(c.text), QString::fromUtf8(c.format)),
                  QString::fromUtf8(c.result));
    }
}

TEST_F(EditorModelTest, AddAndDeleteObjectsAndBandsWithUndo) {
    EditorModel m;
    QString error;
    ASSERT_TRUE(m.open(userCopy(), &error)) << error.toStdString();
    const ReportDefinition original = m.definition();
    const int gap = bandNamed(m, "Mezera"); // 3 mm high, empty
    const int bands = static_cast<int>(original.bands.size());

    // Every kind of object; the low band grows to hold each.
    const ObjectKind kinds[] = {ObjectKind::Text, ObjectKind::RichText, ObjectKind::Picture, ObjectKind::Line,
                                ObjectKind::Rect};
    for (ObjectKind kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        // The x of 10.3 snaps to 10. The 3 mm band grows as needed so each new object fits, and
        // each object gets a name that is not empty.
        ASSERT_TRUE(m.addObject(gap, kind, QPointF(10.3, 0.8)));
        const ReportObject* o = m.selectedObject();
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->kind, kind);
        EXPECT_DOUBLE_EQ(o->x, 10);
        EXPECT_GE(m.band(gap)->height, o->y + o->h);
        EXPECT_FALSE(o->name.isEmpty());
    }
    EXPECT_EQ(m.band(gap)->objects.size(), 5u);
    // After all five adds the band is as high as its tallest new object.
    EXPECT_DOUBLE_EQ(m.band(gap)->height, 15); // the picture's 15 mm

    // A sentence under the items: a summary band with a text.
    ASSERT_TRUE(m.addBand(BandType::Summary, bandNamed(m, "Vypracoval"), {}, &error));
    const int sentence = m.selection().band;
    EXPECT_EQ(sentence, bandNamed(m, "Vypracoval") + 1);
    ASSERT_TRUE(m.addObject(sentence, ObjectKind::Text, QPointF(0, 0)));
    m.setObjectProperty(ObjectProperty::Text, QStringLiteral("Děkujeme za Vaši poptávku."));
    // A detail data band with no table is refused with a message that names the table, and the
    // band count stays one above the original.
    EXPECT_FALSE(m.addBand(BandType::DetailData, 0, {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("tabulku"))) << error.toStdString();
    EXPECT_EQ(static_cast<int>(m.definition().bands.size()), bands + 1);

    // Bands change places; the first and the last go no further.
    const int summaryCount = static_cast<int>(m.definition().bands.size());
    m.selectBand(sentence);
    // The selection follows the moved band, so Vypracoval now sits at the new band's old index.
    EXPECT_TRUE(m.moveBand(-1));
    EXPECT_EQ(m.selection().band, sentence - 1);
    EXPECT_EQ(m.band(sentence)->name, QStringLiteral("Vypracoval"));
    // Moving the band back down restores the order.
    EXPECT_TRUE(m.moveBand(1));
    EXPECT_EQ(m.band(sentence - 1)->name, QStringLiteral("Vypracoval"));
    m.selectBand(0);
    // Moves past either end of the band list are refused.
    EXPECT_FALSE(m.moveBand(-1));
    m.selectBand(summaryCount - 1);
    EXPECT_FALSE(m.moveBand(1));

    // Drop the discount column: its heading and its value, then a whole band.
    const int header = bandNamed(m, "Zahlavi");
    const int item = bandNamed(m, "Polozka");
    const auto headerObjects = m.band(header)->objects.size();
    // Index 5 of the header is the "Sleva" heading. After the delete the selection is empty.
    m.select({header, {5}});
    ASSERT_EQ(m.selectedObject()->text, QStringLiteral("Sleva"));
    ASSERT_TRUE(m.deleteSelection());
    EXPECT_EQ(m.band(header)->objects.size(), headerObjects - 1);
    EXPECT_TRUE(m.selection().isEmpty());
    m.select({item, {objectWithText(m, item, "[Sleva:q] %")}});
    ASSERT_EQ(m.selectedObject()->text, QStringLiteral("[Sleva:q] %"));
    ASSERT_TRUE(m.deleteSelection());
    m.selectBand(bandNamed(m, "Poznamka"));
    // Deleting a selected band removes the whole band. This removal and the summary band added
    // earlier leave the count where it started.
    ASSERT_TRUE(m.deleteSelection());
    EXPECT_EQ(static_cast<int>(m.definition().bands.size()), bands);
    const ReportDefinition edited = m.definition();

    // The added sentence prints, the deleted column does not.
    ASSERT_TRUE(m.save(&error)) << error.toStdString();
    const printing::DataSet& set = data().dataFor(edited);
    const LayoutResult layout = LayoutReport(edited, set);
    QString printed;
    for (const Page& p : layout.pages)
        for (const PageItem& i : p.items)
            printed += i.text + QLatin1Char('\n');
    EXPECT_TRUE(printed.contains(QStringLiteral("Děkujeme za Vaši poptávku.")));
    EXPECT_FALSE(printed.contains(QStringLiteral("Sleva\n")));

    // The save happened at the edited state, so after undoing and redoing every step the model is
    // unmodified again.
    while (m.canUndo())
        m.undo();
    EXPECT_TRUE(m.definition() == original);
    while (m.canRedo())
        m.redo();
    EXPECT_TRUE(m.definition() == edited);
    EXPECT_FALSE(m.isModified());
}

TEST_F(EditorModelTest, CopyAndPaste) {
    EditorModel m;
    QString error;
    ASSERT_TRUE(m.open(userCopy(), &error)) << error.toStdString();
    const int title = bandNamed(m, "Hlavicka");
    const int summary = bandNamed(m, "Vypracoval"); // 12 mm high
    // Objects 3 and 4 of the title band are copied into a byte array. These bytes are the
    // clipboard for every paste below.
    m.select({title, {3, 4}});                      // "Dodavatel" and the supplier's name
    const QByteArray clip = m.copySelection();
    ASSERT_FALSE(clip.isEmpty());
    const ReportObject heading = *m.object(title, 3);
    const auto count = m.band(title)->objects.size();

    // Into the same band: beside the originals, not over them.
    ASSERT_TRUE(m.paste(clip));
    ASSERT_EQ(m.band(title)->objects.size(), count + 2);
    const ReportObject& copy = m.band(title)->objects[count];
    EXPECT_EQ(copy.text, heading.text);
    EXPECT_DOUBLE_EQ(copy.x, heading.x + 2);
    EXPECT_DOUBLE_EQ(copy.y, heading.y + 2);
    EXPECT_EQ(m.selection().objects, (std::vector<int>{int(count), int(count) + 1}));

    // Into another band the objects keep their place; the band grows to hold them.
    m.selectBand(summary);
    ASSERT_TRUE(m.paste(clip));
    // Pasted objects keep their order, so the last one is the copy of object 4.
    EXPECT_EQ(m.band(summary)->objects.back().text, m.band(title)->objects[4].text);
    // Vypracoval held two objects before the paste, so index 2 is the pasted heading. It keeps its
    // y from the title band.
    EXPECT_DOUBLE_EQ(m.band(summary)->objects[2].y, heading.y);
    // The 12 mm band grows to 32 so that it holds the pasted objects.
    EXPECT_DOUBLE_EQ(m.band(summary)->height, 32);

    // Nothing to paste into, or nothing usable on the clipboard.
    m.clearSelection();
    // With no band or object selected there is nowhere to paste.
    EXPECT_FALSE(m.paste(clip));
    m.selectBand(summary);
    // Bytes that are not copied objects are refused.
    EXPECT_FALSE(m.paste("plain text"));
}

// A name beginning with an underscore marks a built-in definition. Without builder mode the save
// is refused with a message, the file keeps its bytes and the edit stays unsaved.
TEST_F(EditorModelTest, BuiltInDefinitionsAreSavedOnlyInBuilderMode) {
    const QString builtIn = m_dir.path() + QStringLiteral("/_NABKSP.FRX");
    ASSERT_TRUE(QFile::copy(test::EditorData::definitionFile(QStringLiteral("_NABKSP")), builtIn));
    const QByteArray before = readAll(builtIn);
    EditorModel m;
    QString error;
    ASSERT_TRUE(m.open(builtIn, &error));
    m.selectObject(0, 1);
    m.moveSelection(-5, 0);
    EXPECT_FALSE(m.save(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("je součástí programu"))) << error.toStdString();
    EXPECT_EQ(readAll(builtIn), before);
    EXPECT_TRUE(m.isModified());

    m.setBuilderMode(true);
    // With builder mode the same model saves. The listing below, which includes hidden files,
    // shows that no temporary file or backup is left beside the definition.
    ASSERT_TRUE(m.save(&error)) << error.toStdString();
    EXPECT_NE(readAll(builtIn), before);
    EXPECT_FALSE(m.isModified());
    // Nothing of the save is left beside the file.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("_NABKSP.FRX")});
}

// changedOnDisk compares the file with what this model last read or wrote.
TEST_F(EditorModelTest, AChangeByAnotherStationIsNoticedBeforeSaving) {
    const QString path = userCopy();
    EditorModel m;
    QString error;
    ASSERT_TRUE(m.open(path, &error));
    EXPECT_FALSE(m.changedOnDisk());
    m.selectObject(0, 1);
    m.moveSelection(-5, 0);
    ASSERT_TRUE(m.save(&error)) << error.toStdString();
    // A model's own save updates what it compares against, so it does not see its own write as a
    // change.
    EXPECT_FALSE(m.changedOnDisk()); // its own save is no stranger's change

    // Another editor saves the same file in between.
    EditorModel other;
    ASSERT_TRUE(other.open(path, &error));
    other.selectObject(0, 2);
    other.moveSelection(-3, 0);
    ASSERT_TRUE(other.save(&error)) << error.toStdString();
    // The other model's save changes the file under the first model, and only the first model
    // reports the change.
    EXPECT_TRUE(m.changedOnDisk());
    EXPECT_FALSE(other.changedOnDisk());
}

TEST_F(EditorModelTest, AnUnreadableDefinitionIsReportedAndNeverOverwritten) {
    const QString broken = m_dir.path() + QStringLiteral("/POKUS.FRX");
    // The band type "tabulka" is not a known type, so opening fails.
    const QByteArray bytes =
        "<?xml version=\"1.0\"?>\n<report>\n<band type=\"tabulka\" height=\"5\"/>\n</report>";
    writeAll(broken, bytes);
    EditorModel m;
    QString error;
    EXPECT_FALSE(m.open(broken, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("neznámý typ pásu"))) << error.toStdString();
    // A failed open leaves no definition loaded.
    EXPECT_FALSE(m.isOpen());
    m.setBuilderMode(true);
    // With nothing loaded the save is refused, even in builder mode, and the file keeps its bytes.
    EXPECT_FALSE(m.save(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("nepřepíše"))) << error.toStdString();
    EXPECT_EQ(readAll(broken), bytes);

    // A file that does not exist gives its own message.
    EXPECT_FALSE(m.open(m_dir.path() + QStringLiteral("/CHYBI.FRX"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("nebyla nalezena"))) << error.toStdString();
}

TEST_F(EditorModelTest, AFailedSaveLeavesTheOldFileAndSaysSo) {
    // A folder the user may read but not write.  Root passes permission
    // checks, so the save runs with an ordinary user's file-system identity.
    const QString folder = m_dir.path() + QStringLiteral("/PRINT");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/NABKSP[2].FRX");
    ASSERT_TRUE(QFile::copy(test::EditorData::definitionFile(QStringLiteral("_NABKSP")), path));
    const QByteArray before = readAll(path);
    EditorModel m;
    QString error;
    ASSERT_TRUE(m.open(path, &error));
    m.selectObject(0, 1);
    m.setObjectProperty(ObjectProperty::Text, QStringLiteral("Cenová nabídka"));

    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    ::chmod(QFile::encodeName(folder).constData(), 0555);
    ::chmod(QFile::encodeName(path).constData(), 0444);
    // Root passes permission checks, so when running as root, only the file-system identity is
    // switched to uid 65534 around the save, and then switched back.
    const bool root = ::geteuid() == 0;
    if (root)
        ::setfsuid(65534);
    const bool saved = m.save(&error);
    if (root)
        ::setfsuid(0);
    ::chmod(QFile::encodeName(folder).constData(), 0755);

    EXPECT_FALSE(saved);
    // The message says the save failed, says the original file was left unchanged, and names the
    // file.
    EXPECT_TRUE(error.contains(QStringLiteral("nepodařilo uložit"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("Původní soubor zůstal beze změny"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("NABKSP[2].FRX"))) << error.toStdString();
    EXPECT_EQ(readAll(path), before);
    // The failed save leaves no temporary file next to the definition, and the model still has
    // unsaved changes.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("NABKSP[2].FRX")});
    EXPECT_TRUE(m.isModified());

    // Once the folder may be written, the same edit is saved with the file's permissions.
    ASSERT_TRUE(m.save(&error)) << error.toStdString();
    EditorModel again;
    ASSERT_TRUE(again.open(path, &error));
    EXPECT_EQ(again.object(0, 1)->text, QStringLiteral("Cenová nabídka"));
    // The rewritten file keeps the original's read-only mode, so the owner still has no write
    // permission.
    EXPECT_EQ(QFileInfo(path).permissions() & QFile::WriteOwner, QFile::Permissions());
}

// The print folder is shared: a link or a second name planted under the
// definition's name while it is being edited must not lead the save to a
// file elsewhere.
TEST_F(EditorModelTest, ADefinitionNameThatLeadsElsewhereIsNotWrittenThrough) {
    const QString folder = m_dir.path() + QStringLiteral("/PRINT");
    const QString elsewhere = m_dir.path() + QStringLiteral("/doma/NASTAVENI.FRX");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(elsewhere).path()));
    const QString path = folder + QStringLiteral("/NABKSP[2].FRX");
    struct Case {
        const char* what;
        bool (*plant)(const QString& from, const QString& name);
    };
    // The definition's name is replaced by a symbolic link in one case and by a hard link to
    // another file in the other case. The save must refuse both.
    const Case cases[] = {
        {"a link", [](const QString& from, const QString& name) { return QFile::link(from, name); }},
        {"a second name",
         [](const QString& from, const QString& name) {
             return ::link(QFile::encodeName(from).constData(), QFile::encodeName(name).constData()) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        QFile::remove(elsewhere);
        ASSERT_TRUE(QFile::copy(test::EditorData::definitionFile(QStringLiteral("_NABKSP")), path));
        ASSERT_TRUE(QFile::copy(test::EditorData::definitionFile(QStringLiteral("_NABK")), elsewhere));
        const QByteArray before = readAll(elsewhere);
        EditorModel m;
        QString error;
        ASSERT_TRUE(m.open(path, &error)) << error.toStdString();
        m.selectObject(0, 1);
        m.setObjectProperty(ObjectProperty::Text, QStringLiteral("Cenová nabídka"));
        // The planted link is put in place after the definition has been opened, so only the save
        // can notice it.
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(c.plant(elsewhere, path));

        EXPECT_FALSE(m.save(&error));
        // The save reports that the name is not an ordinary file. The file the link leads to keeps
        // its bytes.
        EXPECT_TRUE(error.contains(QStringLiteral("není obyčejný soubor"))) << error.toStdString();
        EXPECT_EQ(readAll(elsewhere), before);
        // Hidden and system entries are listed too, so a leftover temporary file or backup would
        // make the list longer than the one name.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{QStringLiteral("NABKSP[2].FRX")})
            << "no temporary file or backup left";
    }
}

} // namespace

namespace {

// ReadBuilderMode looks for Vaspo.ini in the given folder. It returns true only when the CONFIG
// section has BuilderMode=1, with the section and key matched without regard to case. A missing
// file, a value of 0, or the key in another section gives false.
TEST(BuilderMode, ReadFromTheProgramFoldersConfiguration) {
    struct Case {
        const char* ini; // nullptr: no Vaspo.ini at all
        bool builder;
    };
    const Case cases[] = {
        {nullptr, false},
        {"[PATH]\nDataPath=/data/\n", false},
        {"[CONFIG]\nBuilderMode=1\n", true},
        {"[config]\nbuildermode=1\n", true},
        {"[CONFIG]\nBuilderMode=0\n", false},
        {"[PATH]\nBuilderMode=1\n", false}, // another section's key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini ? c.ini : "no file");
        // Each case gets a fresh folder, so a file written for one case is never seen by the next.
        QTemporaryDir folder;
        if (c.ini) {
            QFile f(folder.filePath(QStringLiteral("Vaspo.ini")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.ini);
        }
        EXPECT_EQ(report::ReadBuilderMode(folder.path()), c.builder);
    }
}

} // namespace

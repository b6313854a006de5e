// The definition editor's window driven with the mouse and the keyboard, as
// a user adapts a copy of the standard offer.

#include "tests/report/editor/EditorFixture.h"

#include "report/editor/EditorModel.h"
#include "report/editor/EditorWindow.h"
#include "report/editor/PageView.h"
#include "report/editor/PropertyPanel.h"
#include "tests/support/ScriptedPort.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::report;

namespace {

class EditorWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_data = new test::EditorData; }
    static void TearDownTestSuite() {
        delete s_data;
        s_data = nullptr;
    }

    // Opens the editor on a copy of the standard offer under `fileName`.
    void open(const QString& fileName = QStringLiteral("NABKSP[2].FRX")) {
        m_path = m_dir.path() + QLatin1Char('/') + fileName;
        ASSERT_TRUE(QFile::copy(test::EditorData::definitionFile(QStringLiteral("_NABKSP")), m_path));
        QString error;
        ASSERT_TRUE(m_model.open(m_path, &error)) << error.toStdString();
        m_window = std::make_unique<EditorWindow>(m_model, s_data->offer(), m_port);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_view = m_window->pageView();
        m_view->setFocus();
    }
    template <class T> T* find(const char* name) const {
        T* w = m_window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    int band(const char* name) const {
        const auto& bands = m_model.definition().bands;
        for (std::size_t i = 0; i < bands.size(); ++i)
            if (bands[i].name == QLatin1String(name))
                return static_cast<int>(i);
        ADD_FAILURE() << "no band " << name;
        return -1;
    }
    // The object of a band showing `text`: the built-in definitions change,
    // their texts say what a test is about.
    int objectWithText(int b, const char* text) const {
        const auto& objects = m_model.band(b)->objects;
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (objects[i].text == QString::fromUtf8(text))
                return static_cast<int>(i);
        ADD_FAILURE() << "no object " << text;
        return -1;
    }
    QPoint centre(int b, int o) const { return m_view->objectRect(b, o).center().toPoint(); }
    QPoint mmOffset(QPoint from, double dx, double dy) const {
        const double s = m_view->pixelsPerMm() * m_view->zoom();
        return from + QPointF(dx * s, dy * s).toPoint();
    }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
        QTest::mousePress(m_view, Qt::LeftButton, mods, from);
        QTest::mouseMove(m_view, (from + to) / 2);
        QTest::mouseMove(m_view, to);
        QTest::mouseRelease(m_view, Qt::LeftButton, mods, to);
    }
    void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(w, k, mods); }
    // Key by key, Czech letters included (QTest's own typing knows only ASCII).
    static void keys(QWidget* w, const QString& text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress,
                            c.unicode() < 128 ? int(QChar(c).toUpper().unicode()) : int(Qt::Key_unknown),
                            Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QApplication::sendEvent(w, &release);
        }
    }
    // Types into a line field and leaves it with Enter.
    void type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        keys(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    const ReportObject& obj(int b, int o) const { return *m_model.object(b, o); }

    static test::EditorData* s_data;
    QTemporaryDir m_dir;
    QString m_path;
    test::ScriptedPort m_port;
    EditorModel m_model;
    std::unique_ptr<EditorWindow> m_window;
    PageView* m_view = nullptr;
};
test::EditorData* EditorWindowTest::s_data = nullptr;

TEST_F(EditorWindowTest, TheMouseSelectsMovesAndResizesObjectsAndBands) {
    open();
    const int header = band("Zahlavi");
    auto* kind = find<QLabel>("lblDruh");
    auto* text = find<QPlainTextEdit>("edtText");

    // A click selects the column heading and shows its properties.
    QTest::mouseClick(m_view, Qt::LeftButton, {}, centre(header, 3)); // "MJ" at x 84, 9 wide
    EXPECT_EQ(m_model.selection(), (EditorSelection{header, {3}}));
    EXPECT_EQ(kind->text(), QStringLiteral("Text"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("MJ"));
    EXPECT_EQ(find<QLineEdit>("edtX")->text(), QStringLiteral("84"));

    // Dragged 10.3 mm to the left it lands on the grid.
    drag(centre(header, 3), mmOffset(centre(header, 3), -10.3, 0));
    EXPECT_DOUBLE_EQ(obj(header, 3).x, 74);
    EXPECT_EQ(find<QLineEdit>("edtX")->text(), QStringLiteral("74"));

    // The corner handle makes it wider.
    const QPoint handle = m_view->handleRect(header, 3).center().toPoint();
    drag(handle, mmOffset(handle, 6, 0));
    EXPECT_DOUBLE_EQ(obj(header, 3).w, 15);
    EXPECT_DOUBLE_EQ(obj(header, 3).x, 74);

    // Ctrl+click adds a second object; both move together.
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::ControlModifier, centre(header, 4));
    EXPECT_EQ(m_model.selection(), (EditorSelection{header, {3, 4}}));
    EXPECT_TRUE(kind->text().contains(QStringLiteral("vybráno 2")));
    drag(centre(header, 4), mmOffset(centre(header, 4), 2, 0));
    EXPECT_DOUBLE_EQ(obj(header, 3).x, 76);
    EXPECT_DOUBLE_EQ(obj(header, 4).x, 95);

    // The band's caption selects the band; its lower edge sets its height.
    QTest::mouseClick(m_view, Qt::LeftButton, {}, m_view->bandCaption(header).center().toPoint());
    EXPECT_TRUE(m_model.selection().isBand());
    EXPECT_EQ(find<QLineEdit>("edtVyskaPasu")->text(), QStringLiteral("8"));
    const QRectF area = m_view->bandArea(header);
    const QPoint edge(static_cast<int>(area.center().x()), static_cast<int>(area.bottom()));
    drag(edge, mmOffset(edge, 0, 4));
    EXPECT_DOUBLE_EQ(m_model.band(header)->height, 12);

    // A click beside the page clears the selection.
    QTest::mouseClick(m_view, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(m_model.selection().isEmpty());
}

TEST_F(EditorWindowTest, TheKeyboardMovesResizesDeletesCopiesAndUndoes) {
    open();
    const int item = band("Polozka");
    const int price = objectWithText(item, "[PCBDPHMJ:n2]");
    QTest::mouseClick(m_view, Qt::LeftButton, {}, centre(item, price)); // "[PCBDPHMJ:n2]" at 93, 21 wide
    ASSERT_EQ(m_model.selection(), (EditorSelection{item, {price}}));

    key(m_view, Qt::Key_Right);
    key(m_view, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(obj(item, price).x, 95);
    key(m_view, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(obj(item, price).w, 20);
    key(m_view, Qt::Key_Down); // the object fills its band's height
    EXPECT_DOUBLE_EQ(obj(item, price).y, 0);

    // Undo takes back the width, then both steps to the right at once.
    key(m_view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(obj(item, price).w, 21);
    key(m_view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(obj(item, price).x, 93);
    EXPECT_FALSE(find<QAction>("acZpet")->isEnabled());
    key(m_view, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(obj(item, price).x, 95);

    // Copy and paste, then delete the copy.
    const auto count = m_model.band(item)->objects.size();
    key(m_view, Qt::Key_C, Qt::ControlModifier);
    key(m_view, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(m_model.band(item)->objects.size(), count + 1);
    EXPECT_EQ(m_model.band(item)->objects.back().text, QStringLiteral("[PCBDPHMJ:n2]"));
    EXPECT_EQ(m_model.selection(), (EditorSelection{item, {static_cast<int>(count)}}));
    key(m_view, Qt::Key_Delete);
    EXPECT_EQ(m_model.band(item)->objects.size(), count);

    // In a property field the same keys edit the field, not the objects.
    QTest::mouseClick(m_view, Qt::LeftButton, {}, centre(item, price));
    auto* name = find<QLineEdit>("edtNazev");
    name->setFocus();
    keys(name, QStringLiteral("Cena"));
    key(name, Qt::Key_Backspace);
    key(name, Qt::Key_Delete);
    key(name, Qt::Key_Return);
    EXPECT_EQ(m_model.band(item)->objects.size(), count);
    EXPECT_EQ(obj(item, price).name, QStringLiteral("Cen"));
}

TEST_F(EditorWindowTest, PropertiesChangeTheObjectAndThePreviewFollows) {
    open();
    const int title = 0;
    QTest::mouseClick(m_view, Qt::LeftButton, {}, centre(title, 1)); // the heading "[mtHlavickaNab.Nadpis:u]"
    ASSERT_EQ(m_model.selectedObject()->text, QStringLiteral("[mtHlavickaNab.Nadpis:u]"));

    // New text with a field from the picker.
    auto* text = find<QPlainTextEdit>("edtText");
    text->setFocus();
    text->selectAll();
    keys(text, QStringLiteral("Cenová nabídka č. "));
    auto* table = find<QComboBox>("cbxTabulka");
    auto* field = find<QComboBox>("cbxPole");
    table->setCurrentIndex(table->findText(QStringLiteral("mtHlavickaNab")));
    field->setCurrentIndex(field->findText(QStringLiteral("Doklad")));
    QTest::mouseClick(find<QPushButton>("btnVlozitPole"), Qt::LeftButton);
    EXPECT_EQ(m_model.selectedObject()->text, QStringLiteral("Cenová nabídka č. [mtHlavickaNab.Doklad]"));

    // The preview shows it with the offer's number once it has been laid out again.
    const QString number =
        s_data->offer().table(QStringLiteral("mtHlavickaNab"))->value(0, QStringLiteral("Doklad")).toString();
    ASSERT_FALSE(number.isEmpty());
    const auto previewHas = [this](const QString& wanted) {
        for (const Page& p : m_window->previewLayout().pages)
            for (const PageItem& i : p.items)
                if (i.text == wanted)
                    return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(previewHas(QStringLiteral("Cenová nabídka č. ") + number), 3000);

    // Size with a decimal comma; a stray character is refused with a message, nothing rounded away.
    auto* size = find<QLineEdit>("edtVelikost");
    type(size, QStringLiteral("11,5"));
    EXPECT_DOUBLE_EQ(m_model.selectedObject()->fontSize, 11.5);
    type(size, QStringLiteral("14x"));
    EXPECT_DOUBLE_EQ(m_model.selectedObject()->fontSize, 11.5);
    ASSERT_EQ(m_port.texts(test::ScriptedPort::Kind::Warning).size(), 1);
    EXPECT_EQ(size->text(), QStringLiteral("11,5"));
    type(find<QLineEdit>("edtSirka"), QStringLiteral("100.25"));
    EXPECT_DOUBLE_EQ(m_model.selectedObject()->w, 100.25);

    QTest::mouseClick(find<QCheckBox>("chckKurziva"), Qt::LeftButton);
    EXPECT_TRUE(m_model.selectedObject()->italic);
    QTest::mouseClick(find<QCheckBox>("chckRamDolni"), Qt::LeftButton);
    EXPECT_TRUE(m_model.selectedObject()->borders.bottom);
    auto* align = find<QComboBox>("cbxZarovnani"); // right, one up is centre
    key(align, Qt::Key_Up);
    EXPECT_EQ(m_model.selectedObject()->align, HAlign::Center);
    auto* format = find<QComboBox>("cbxFormat"); // no format, one down is n0
    key(format, Qt::Key_Down);
    EXPECT_EQ(m_model.selectedObject()->text, QStringLiteral("Cenová nabídka č. [mtHlavickaNab.Doklad:n0]"));
    key(format, Qt::Key_Up);
    type(find<QLineEdit>("edtViditelnost"), QStringLiteral("[mtHlavickaNab.Doklad] <> ''"));
    EXPECT_EQ(m_model.selectedObject()->visible, QStringLiteral("[mtHlavickaNab.Doklad] <> ''"));
    // The heading grows with a long text; a click makes it one fixed line.
    auto* stretch = find<QCheckBox>("chckRoztahovat");
    EXPECT_TRUE(stretch->isChecked());
    QTest::mouseClick(stretch, Qt::LeftButton);
    EXPECT_FALSE(m_model.selectedObject()->stretch);
    QTest::mouseClick(find<QCheckBox>("chckZmensit"), Qt::LeftButton);
    EXPECT_TRUE(m_model.selectedObject()->shrink);

    // Every change undone, the preview is the original report again.
    while (m_model.canUndo())
        m_model.undo();
    m_window->refreshPreview();
    EXPECT_FALSE(previewHas(QStringLiteral("Cenová nabídka č. ") + number));
}

TEST_F(EditorWindowTest, ToolbarAddsObjectsAndBandsAndSaves) {
    open();
    // A sentence under the items: a new summary band with a text.
    const int last = band("Vypracoval");
    QTest::mouseClick(m_view, Qt::LeftButton, {}, m_view->bandCaption(last).center().toPoint());
    auto* types = find<QComboBox>("cbxTypPasu");
    ASSERT_EQ(types->currentText(), QStringLiteral("Souhrn"));
    find<QAction>("acPridatPas")->trigger();
    const int added = last + 1;
    EXPECT_EQ(m_model.selection(), (EditorSelection{added, {}}));
    EXPECT_EQ(m_model.band(added)->type, BandType::Summary);
    find<QAction>("acPridatText")->trigger();
    ASSERT_EQ(m_model.selection(), (EditorSelection{added, {0}}));
    auto* text = find<QPlainTextEdit>("edtText");
    text->setFocus();
    text->selectAll();
    keys(text, QStringLiteral("Děkujeme za Vaši poptávku."));
    find<QAction>("acPridatCaru")->trigger();
    EXPECT_EQ(m_model.selectedObject()->kind, ObjectKind::Line);
    EXPECT_DOUBLE_EQ(m_model.selectedObject()->y, 5); // under the text

    // Saved with Ctrl+S; the file opens with the new band.
    EXPECT_TRUE(m_window->windowTitle().endsWith(QStringLiteral(" *")));
    m_view->setFocus();
    key(m_view, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(m_port.shown().isEmpty()) << m_port.shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(m_window->windowTitle().endsWith(QStringLiteral(" *")));
    EditorModel again;
    QString error;
    ASSERT_TRUE(again.open(m_path, &error));
    EXPECT_TRUE(again.definition() == m_model.definition());
    EXPECT_EQ(again.band(added)->objects.front().text, QStringLiteral("Děkujeme za Vaši poptávku."));

    // Saved meanwhile from another editor: the user is asked first, and No keeps the other's file.
    EditorModel other;
    ASSERT_TRUE(other.open(m_path, &error));
    other.selectObject(0, 1);
    other.moveSelection(-4, 0);
    ASSERT_TRUE(other.save(&error));
    m_model.selectObject(0, 2);
    m_model.moveSelection(-2, 0);
    m_port.answer(false);
    key(m_view, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(m_port.texts(test::ScriptedPort::Kind::Question).size(), 1);
    EXPECT_TRUE(m_port.texts(test::ScriptedPort::Kind::Question).front().contains(QStringLiteral("změněn")));
    EditorModel onDisk;
    ASSERT_TRUE(onDisk.open(m_path, &error));
    EXPECT_TRUE(onDisk.definition() == other.definition());
    m_port.clear();
    m_port.answer(true);
    key(m_view, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(onDisk.open(m_path, &error));
    EXPECT_TRUE(onDisk.definition() == m_model.definition());
    m_port.clear();

    // Closing without changes asks nothing.
    EXPECT_TRUE(m_window->close());
    EXPECT_TRUE(m_port.shown().isEmpty());
}

TEST_F(EditorWindowTest, BuiltInDefinitionIsNotOverwrittenAndUnsavedChangesAreAskedFor) {
    open(QStringLiteral("_NABKSP.FRX"));
    QFile f(m_path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    QTest::mouseClick(m_view, Qt::LeftButton, {}, centre(0, 1));
    key(m_view, Qt::Key_Left);
    key(m_view, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(m_port.texts(test::ScriptedPort::Kind::Warning).size(), 1);
    EXPECT_TRUE(m_port.texts(test::ScriptedPort::Kind::Warning)
                    .front()
                    .contains(QStringLiteral("je součástí programu")));

    // Close: Yes tries to save, fails, and the window stays open with the change.
    m_port.clear();
    m_port.answer(true);
    EXPECT_FALSE(m_window->close());
    EXPECT_EQ(m_port.texts(test::ScriptedPort::Kind::Question),
              QStringList{QStringLiteral("Definice sestavy byla změněna. Chcete změny uložit ?")});
    EXPECT_TRUE(m_model.isModified());
    // No closes without saving.
    m_port.answer(false);
    EXPECT_TRUE(m_window->close());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

} // namespace

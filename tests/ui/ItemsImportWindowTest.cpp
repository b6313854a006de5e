#include "ui/TfrmItemsImportFileParser.h"

#include "tests/support/ScriptedPort.h"
#include "tests/ui/ModalWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace orv::ui {
namespace {

using importing::ItemsSourceKind;
using test::child;
using test::onModal;

TEST(ItemsImportWindow, ShowsOnlyWhatTheSourceAndTheQuantityChoiceUse) {
    test::ScriptedPort port;
    importing::TItemsImportFileParser parser(port);
    parser.settings.dataFieldKey = QStringLiteral("3");
    TfrmItemsImportFileParser dialog(port);
    onModal("TfrmItemsImportFileParser", [&](QWidget* w) {
        auto* format = child<QComboBox>(w, "cbxFileFormat");
        auto* useDefault = child<QCheckBox>(w, "chckUseDefaultPocetMJ");
        auto* keyColumn = child<QComboBox>(w, "cbxDataFieldKey");
        const struct {
            ItemsSourceKind kind;
            bool useDefault;
            bool file, header, quantity;
            int columnChoices;
        } cases[] = {
            {ItemsSourceKind::Workbook, true, true, true, false, 99},
            {ItemsSourceKind::DBase, false, true, false, true, 0},
            {ItemsSourceKind::Clipboard, true, false, true, false, 99},
            {ItemsSourceKind::Clipboard, false, false, true, true, 99},
        };
        for (const auto& c : cases) {
            const int kind = static_cast<int>(c.kind);
            format->setCurrentIndex(kind);
            useDefault->setChecked(c.useDefault);
            EXPECT_EQ(child<QLineEdit>(w, "edtFileName")->isVisibleTo(w), c.file) << kind;
            EXPECT_EQ(child<QPushButton>(w, "btnFileName")->isVisibleTo(w), c.file) << kind;
            EXPECT_EQ(child<QCheckBox>(w, "chckFirstRowIsHeader")->isVisibleTo(w), c.header) << kind;
            EXPECT_EQ(child<QComboBox>(w, "cbxDataFieldPocetMJ")->isVisibleTo(w), c.quantity) << kind;
            EXPECT_EQ(keyColumn->count(), c.columnChoices) << kind;
            EXPECT_EQ(keyColumn->currentText(), QStringLiteral("3")) << "a refill keeps what was typed";
        }
        child<QComboBox>(w, "cbxKeyField")->setCurrentIndex(1);
        EXPECT_EQ(child<QLabel>(w, "lblDataFieldKey")->text(), QStringLiteral("Čárový kód"));
        child<QPushButton>(w, "btnStorno")->click();
    });
    const importing::ItemsImportSettings before = parser.settings;
    EXPECT_FALSE(parser.ShowReaderDialog(dialog));
    EXPECT_EQ(parser.settings, before);
}

TEST(ItemsImportWindow, OkStaysOpenOnARefusalAndClosesOnceTheSourceIsRead) {
    test::ScriptedPort port;
    importing::TItemsImportFileParser parser(port);
    parser.clipboardText = [] { return QStringLiteral("Katalog\tPočet\nK-1\t2\nK-2\t5\n"); };
    TfrmItemsImportFileParser dialog(port);
    dialog.chooseFile = [](ItemsSourceKind kind, const QString&) {
        return kind == ItemsSourceKind::DBase ? QStringLiteral("/data/cenik.dbf") : QString();
    };
    bool stayedOpen = false;
    onModal("TfrmItemsImportFileParser", [&](QWidget* w) {
        child<QComboBox>(w, "cbxFileFormat")->setCurrentIndex(static_cast<int>(ItemsSourceKind::DBase));
        child<QPushButton>(w, "btnFileName")->click();
        EXPECT_EQ(child<QLineEdit>(w, "edtFileName")->text(), QStringLiteral("/data/cenik.dbf"));

        child<QComboBox>(w, "cbxFileFormat")->setCurrentIndex(static_cast<int>(ItemsSourceKind::Clipboard));
        child<QCheckBox>(w, "chckUseDefaultPocetMJ")->setChecked(false);
        child<QComboBox>(w, "cbxDataFieldKey")->setEditText(QStringLiteral("A"));
        child<QComboBox>(w, "cbxDataFieldPocetMJ")->setEditText(QStringLiteral("2"));
        child<QPushButton>(w, "btnOK")->click();
        stayedOpen = w->isVisible();
        child<QComboBox>(w, "cbxDataFieldKey")->setEditText(QStringLiteral("1"));
        child<QPushButton>(w, "btnOK")->click();
    });
    ASSERT_TRUE(parser.ShowReaderDialog(dialog));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(port.texts(test::ScriptedPort::Kind::Error),
              QStringList{QStringLiteral("Sloupec ve zdroji dat musí být číslo.")});
    EXPECT_EQ(parser.settings.fileFormat, ItemsSourceKind::Clipboard);
    EXPECT_FALSE(parser.settings.useDefaultPocetMJ);
    ASSERT_EQ(parser.rows().size(), 2u);
    EXPECT_EQ(parser.rows()[1].record, 3);
    EXPECT_EQ(parser.rows()[1].key, QStringLiteral("K-2"));
    EXPECT_DOUBLE_EQ(parser.rows()[1].quantity, 5);
}

} // namespace
} // namespace orv::ui

// A number field declared in a form takes its caption from the label that names it, so a refusal
// says which field it is about.
#include "tests/support/ScriptedPort.h"
#include "ui/NumberEdit.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

using namespace orv;
using orv::ui::NumberEdit;

namespace {

TEST(NumberFieldCaption, ComesFromTheBuddyLabelWithoutMnemonicOrSpacing) {
    struct Case {
        const char* label; // nullptr: the field has no label
        const char* refusal;
    };
    const Case cases[] = {
        {"&Cena", "Cena: „12a“ není číslo"},
        {"Zisk && ztráta", "Zisk & ztráta: „12a“ není číslo"},
        {"Počet kopií ", "Počet kopií: „12a“ není číslo"},
        {"Sleva&", "Sleva: „12a“ není číslo"},
        {nullptr, "„12a“ není číslo"},
    };
    for (const Case& c : cases) {
        QWidget window;
        auto* layout = new QFormLayout(&window);
        test::ScriptedPort port;
        auto* field = new NumberEdit(&window);
        field->setMessagePort(&port);
        if (c.label) {
            auto* label = new QLabel(QString::fromUtf8(c.label), &window);
            label->setBuddy(field);
            layout->addRow(label, field);
        } else {
            layout->addRow(field);
        }
        // A label of another kind of field names nothing here.
        auto* other = new QLabel(QStringLiteral("Poznámka"), &window);
        other->setBuddy(new QLineEdit(&window));

        NumberEdit::captionFromLabels(&window);
        field->setText(QStringLiteral("12a"));
        EXPECT_FALSE(field->commit()) << c.refusal;
        EXPECT_EQ(port.texts(test::ScriptedPort::Kind::Warning), QStringList{QString::fromUtf8(c.refusal)});
    }
}

} // namespace

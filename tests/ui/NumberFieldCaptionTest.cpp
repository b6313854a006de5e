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
        const char* caption; // what the refusal starts with
    };
    const Case cases[] = {
        {"&Cena", "Cena: "},
        {"Zisk && ztráta", "Zisk & ztráta: "},
        {"Počet kopií ", "Počet kopií: "},
        {"Sleva&", "Sleva: "},
        {nullptr, ""},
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
        EXPECT_FALSE(field->commit()) << c.caption;
        const QStringList refusals = port.texts(test::ScriptedPort::Kind::Warning);
        ASSERT_EQ(refusals.size(), 1) << c.caption;
        EXPECT_TRUE(refusals[0].startsWith(QString::fromUtf8(c.caption) + QStringLiteral("„12a“")))
            << refusals[0].toStdString();
    }
}

} // namespace

#pragma once

// Typing and pasting into number fields as a user does, and what the user must see afterwards.
#include "tests/support/ScriptedPort.h"
#include "ui/NumberEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace orv::test {

enum class Entry { Typed, Pasted };

struct NumberEntryCase {
    const char16_t* text;
    Entry how;
    std::optional<double> value;  // nullopt: refused
    const char16_t* shown = u"";  // the field's text after Tab when read
    const char16_t* reason = u""; // part of the refusal when refused
};

// Replaces the field's text by typing or pasting, then presses Tab.
inline void enterNumber(ui::NumberEdit* field, const QString& text, Entry how) {
    field->setFocus();
    field->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(field, Qt::Key_Delete);
    } else if (how == Entry::Typed) {
        QTest::keyClicks(field, text);
    } else {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    }
    QTest::keyClick(field, Qt::Key_Tab);
}

// A read value is shown in the Czech form and the focus moves on; a refused text stays as typed
// with the focus in the field and one warning saying why.
inline void expectEntry(ui::NumberEdit* field, const NumberEntryCase& c, ScriptedPort& port) {
    const QString text = QString::fromUtf16(c.text);
    SCOPED_TRACE(text.toStdString() + (c.how == Entry::Pasted ? " (pasted)" : " (typed)"));
    const double before = field->value();
    port.clear();
    enterNumber(field, text, c.how);
    if (c.value) {
        EXPECT_TRUE(port.shown().isEmpty()) << port.shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(field->value(), *c.value);
        EXPECT_EQ(field->text(), QString::fromUtf16(c.shown));
        EXPECT_FALSE(field->hasFocus());
    } else {
        const QStringList warnings = port.texts(ScriptedPort::Kind::Warning);
        ASSERT_EQ(warnings.size(), 1) << port.shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(warnings[0].contains(QString::fromUtf16(c.reason))) << warnings[0].toStdString();
        EXPECT_EQ(field->text(), text);
        EXPECT_EQ(field->value(), before);
        EXPECT_TRUE(field->hasFocus());
    }
}

} // namespace orv::test

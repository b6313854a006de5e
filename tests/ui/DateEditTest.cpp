// The date field: what it reads as a date, and what it refuses.
#include "ui/DateEdit.h"
#include "tests/support/ScriptedPort.h"

#include <QDialog>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace orv;
using orv::ui::DateEdit;

namespace {

TEST(DateEdit, ReadsDayMonthYearAndRefusesEverythingElse) {
    struct Case {
        const char* text;
        std::optional<QDate> date; // nullopt: refused
    };
    const Case cases[] = {
        {"01.03.2026", QDate(2026, 3, 1)},
        {"1.3.2026", QDate(2026, 3, 1)},
        {" 31.12.2025 ", QDate(2025, 12, 31)},
        {"29.2.2028", QDate(2028, 2, 29)},
        {"1.3.26", QDate(2026, 3, 1)},
        {"1.3.49", QDate(2049, 3, 1)},
        {"1.3.50", QDate(1950, 3, 1)},
        {"", QDate()},
        {"29.2.2026", std::nullopt},
        {"32.1.2026", std::nullopt},
        {"1.13.2026", std::nullopt},
        {"1.3.0226", std::nullopt},
        {"1.3.202", std::nullopt},
        {"2026-03-01", std::nullopt},
        {"1/3/2026", std::nullopt},
        {"1.3.", std::nullopt},
        {"1. 3. 2026", std::nullopt},
        {"dnes", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QDate> d = DateEdit::Parse(QString::fromUtf8(c.text));
        EXPECT_EQ(d.has_value(), c.date.has_value()) << c.text;
        if (d && c.date) {
            EXPECT_EQ(*d, *c.date) << c.text;
        }
    }
}

// Typed text is read when the field is left; a refusal keeps the text and the focus and
// names the field, and a required field does not stay empty.
TEST(DateEdit, RefusedTextStaysWithTheFocusAndNothingIsTaken) {
    test::ScriptedPort port;
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* from = new DateEdit(&window);
    auto* next = new DateEdit(&window);
    layout->addWidget(from);
    layout->addWidget(next);
    from->setMessagePort(&port);
    from->setCaption(QStringLiteral("od"));
    from->setRequired(true);
    from->setDate(QDate(2026, 3, 13));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    from->setFocus();
    from->selectAll();
    QTest::keyClicks(from, QStringLiteral("01.03.2026"));
    QTest::keyClick(from, Qt::Key_Tab);
    EXPECT_EQ(from->date(), QDate(2026, 3, 1));
    EXPECT_TRUE(next->hasFocus());

    from->setFocus();
    from->selectAll();
    QTest::keyClicks(from, QStringLiteral("1.3.x"));
    QTest::keyClick(from, Qt::Key_Tab);
    EXPECT_TRUE(from->hasFocus());
    EXPECT_EQ(from->text(), QStringLiteral("1.3.x"));
    EXPECT_EQ(from->date(), QDate(2026, 3, 1));
    EXPECT_EQ(DateEdit::firstRefused(&window), from);

    from->selectAll();
    QTest::keyClick(from, Qt::Key_Delete);
    QTest::keyClick(from, Qt::Key_Return);
    EXPECT_EQ(from->date(), QDate(2026, 3, 1));
    EXPECT_EQ(
        port.texts(test::ScriptedPort::Kind::Warning),
        (QStringList{
            QStringLiteral("od: Zadané datum \"1.3.x\" není platné, zadejte ho ve tvaru den.měsíc.rok."),
            QStringLiteral("od: Zadané datum \"1.3.x\" není platné, zadejte ho ve tvaru den.měsíc.rok."),
            QStringLiteral("od: Zadejte datum ve tvaru den.měsíc.rok.")}));
}

} // namespace

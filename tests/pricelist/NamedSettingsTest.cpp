#include "pricelist/NamedSettings.h"

#include "core/db/Statements.h"

#include "tests/pricelist/Fixture.h"

#include <deque>
#include <functional>
#include <optional>

namespace orv::test {
namespace {

// Each exec types the next answer and presses OK until check lets it close; nothing: Storno.
struct FakeName : SettingNameView {
    std::deque<std::optional<QString>> answers;
    std::vector<QString> shown;
    bool exec(QString& name, const std::function<bool(const QString&)>& check) override {
        for (;;) {
            shown.push_back(name);
            if (answers.empty())
                return false;
            const std::optional<QString> a = answers.front();
            answers.pop_front();
            if (!a)
                return false;
            name = *a;
            if (check(name))
                return true;
        }
    }
};

struct FakeChooser : NamedSettingChooserView {
    std::function<bool(NamedSettingChooser&)> script = [](NamedSettingChooser&) { return false; };
    bool exec(NamedSettingChooser& c) override { return script(c); }
};

class NamedSettingsTest : public PriceListFixture {
protected:
    NamedSettingsTest() { views = {&chooser, &name}; }
    QStringList names(NamedSettingChooser& c) {
        QStringList out;
        for (int r = 0; r < c.settings().rowCount(); ++r)
            out << c.settings().field(r, QStringLiteral("Nazev")).toString();
        out.sort();
        return out;
    }
    FakeChooser chooser;
    FakeName name;
    NamedSettingViews views;
};

TEST_F(NamedSettingsTest, SavesLoadsAndOverwrites) {
    session.currentUser.konfigurace = QStringLiteral("PETR");
    const QStringList lines = {QStringLiteral("Ceník=1"), QString(), QStringLiteral("Sloupce=Popis;Cena")};
    const qint64 id =
        SaveNamedSetting(session, kPriceListPrintModule, 0, QStringLiteral("Velkoobchod"), lines);
    ASSERT_GT(id, 0);
    EXPECT_EQ(LoadNamedSetting(session, id), lines);
    const db::ResultSet rs = session.agenda.select(
        QStringLiteral("SELECT IDModulu, Konfigurace, Hodnota FROM Filtry WHERE ID = ") +
        QString::number(id));
    EXPECT_EQ(rs.at(0, 0).toInt(), 1);
    EXPECT_EQ(rs.at(0, 1).toString(), QStringLiteral("PETR"));
    EXPECT_EQ(rs.at(0, 2).toString(), QStringLiteral("Ceník=1\r\n\r\nSloupce=Popis;Cena\r\n"));

    EXPECT_EQ(SaveNamedSetting(session, 1, id, QStringLiteral("Velkoobchod"), {QStringLiteral("x")}), id);
    EXPECT_EQ(LoadNamedSetting(session, id), QStringList{QStringLiteral("x")});
    EXPECT_EQ(LoadNamedSetting(session, id + 100), std::nullopt);
    EXPECT_EQ(SaveNamedSetting(session, 1, 0, QStringLiteral("prázdné"), {}), id + 1);
    EXPECT_EQ(LoadNamedSetting(session, id + 1), QStringList());
}

TEST_F(NamedSettingsTest, SameNamesAndEveryProfileAreListed) {
    session.currentUser.konfigurace = QStringLiteral("PETR");
    SaveNamedSetting(session, 1, 0, QStringLiteral("Tisk"), {});
    session.currentUser.konfigurace = QStringLiteral("JANA");
    SaveNamedSetting(session, 1, 0, QStringLiteral("Tisk"), {});
    session.agenda.execute(QStringLiteral("INSERT INTO Filtry (IDModulu, Nazev) VALUES (2, 'Jiný modul')"));
    chooser.script = [this](NamedSettingChooser& c) {
        EXPECT_EQ(names(c), (QStringList{QStringLiteral("Tisk"), QStringLiteral("Tisk")}));
        return c.settings().setPosition(1);
    };
    ChosenSetting chosen;
    ASSERT_EQ(ChooseNamedSetting(session, views, 1, &chosen), Outcome::Chosen);
    EXPECT_EQ(chosen.name, QStringLiteral("Tisk"));
    EXPECT_EQ(chosen.id,
              session.agenda.select(QStringLiteral("SELECT ID FROM Filtry WHERE Konfigurace = 'JANA'"))
                  .at(0, 0)
                  .toInt());
}

TEST_F(NamedSettingsTest, RenameAsksANameAndKeepsItUntrimmed) {
    SaveNamedSetting(session, 1, 0, QStringLiteral("Starý"), {});
    name.answers = {QString(), QStringLiteral(" Nový ")};
    chooser.script = [this](NamedSettingChooser& c) {
        c.rename();
        EXPECT_EQ(c.settings().field(QStringLiteral("Nazev")).toString(), QStringLiteral(" Nový "));
        return false;
    };
    EXPECT_EQ(ChooseNamedSetting(session, views, 1, nullptr), Outcome::Closed);
    EXPECT_EQ(name.shown.front(), QStringLiteral("Starý")); // the field starts with the row's name
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("information: Musíte zadat název.")});
    EXPECT_EQ(session.agenda.select(QStringLiteral("SELECT Nazev FROM Filtry")).at(0, 0).toString(),
              QStringLiteral(" Nový "));

    // A new name: nothing renamed.
    QString typed;
    name.answers = {QStringLiteral("Třetí")};
    EXPECT_EQ(AskSettingName(session, name, false, nullptr, &typed), Outcome::Saved);
    EXPECT_EQ(typed, QStringLiteral("Třetí"));
    EXPECT_EQ(name.shown.back(), QString());
}

TEST_F(NamedSettingsTest, DeletingTheLastDisablesTheButtons) {
    SaveNamedSetting(session, 1, 0, QStringLiteral("A"), {});
    SaveNamedSetting(session, 1, 0, QStringLiteral("B"), {});
    chooser.script = [this](NamedSettingChooser& c) {
        EXPECT_TRUE(c.buttons().okEnabled);
        port.answer(false);
        c.remove();
        EXPECT_EQ(c.settings().rowCount(), 2);
        port.answer(true);
        c.remove();
        EXPECT_EQ(c.settings().field(QStringLiteral("Nazev")).toString(),
                  QStringLiteral("B")); // the neighbour
        port.answer(true);
        c.remove();
        EXPECT_TRUE(c.settings().isEmpty());
        const NamedSettingChooser::Buttons b = c.buttons();
        EXPECT_FALSE(b.okEnabled || b.renameEnabled || b.deleteEnabled);
        return false;
    };
    ChooseNamedSetting(session, views, 1, nullptr);
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Question),
              QStringList(3, QStringLiteral("Opravdu chcete vyjmout tento záznam ?")));
}

TEST_F(NamedSettingsTest, ASettingDeletedElsewhereIsToldAndNothingDeleted) {
    const qint64 a = SaveNamedSetting(session, 1, 0, QStringLiteral("A"), {});
    SaveNamedSetting(session, 1, 0, QStringLiteral("B"), {});
    chooser.script = [&](NamedSettingChooser& c) {
        EXPECT_TRUE(c.settings().locate(a));
        EXPECT_TRUE(
            WriteOnOtherStation(session.companyDatabaseFile(session.companyName),
                                {QStringLiteral("DELETE FROM Filtry WHERE ID = ") + QString::number(a)}));
        port.answer(true);
        c.remove();
        return false;
    };
    ChooseNamedSetting(session, views, 1, nullptr);
    EXPECT_EQ(port.shown().last(), QStringLiteral("warning: ") + recordVanishedText());
    EXPECT_EQ(scalar("SELECT count(*) FROM Filtry"), 1);
}

} // namespace
} // namespace orv::test

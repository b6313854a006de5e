/*
 * Checks the settings dialog TfrmNastaveni: setForm fills its named fields from a
 * ProgramSettingsForm and form() reads them back, so most tests set a form, act through keys,
 * clicks or setters, and compare. Messages and answers go through a ScriptedPort, which records
 * each text with its kind and hands out queued answers. The checks cover number entry, OK
 * validation, pages shown by rights, the picture folder, the logo and the template chooser, plus
 * one run through ShowProgramSettings that saves into a temporary company database. Each test
 * builds its own port and window.
 */
#include "core/ProgramSettings.h"
#include "core/Session.h"
#include "core/UserSettings.h"
#include "core/db/Connection.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"
#include "tests/ui/NumberTyping.h"
#include "ui/NumberEdit.h"
#include "ui/TfrmNastaveni.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

using namespace orv;
using namespace orv::ui;
using test::ScriptedPort;

namespace {

// Looks a child up by object name within the window. A missing one records a failure with its name
// and comes back null.
template <typename W> W* child(QWidget& window, const char* name) {
    W* w = window.findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// These are the values the display test compares against. The series reads back as prefix NB, next
// number 42 and 5 places, and hidePurchasePrices shows as chckNezobrazovatNC being set.
ProgramSettingsForm sampleForm() {
    ProgramSettingsForm form;
    ProgramSettings& v = form.values;
    v.companyName = QStringLiteral("Elektro Šťastný s.r.o.");
    v.companyPlace = QStringLiteral("Brno");
    v.companyIco = QStringLiteral("12345678");
    v.basicVatRate = 21;
    v.reducedVatRate = 12;
    v.roundOfferTotal = false;
    v.currencySymbol = QStringLiteral("Kč");
    v.historyLevel = HistoryLevel::Basic;
    v.pictureFolder = QStringLiteral("/data/DOKUMENTY/FIRMA1/OBRAZKY/");
    v.profile.defaultTemplate = QStringLiteral("SERVIS");
    v.profile.hidePurchasePrices = true;
    form.series = {3, QStringLiteral("NB"), 42, 5};
    return form;
}

// Encodes a 30×20 dark green image in the given format in memory. The result is empty when Qt
// cannot write that format, which the caller asserts against.
QByteArray imageBytes(const char* format) {
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

TEST(SettingsWindow, ShowsTheFormInTheNamedFields) {
    ScriptedPort port;
    TfrmNastaveni window(port);
    window.setForm(sampleForm());
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Nastavení"));
    EXPECT_EQ(child<QLineEdit>(window, "edtFirma_Nazev")->text(), QStringLiteral("Elektro Šťastný s.r.o."));
    EXPECT_EQ(child<QLineEdit>(window, "edtFirma_Misto")->text(), QStringLiteral("Brno"));
    EXPECT_EQ(child<QLineEdit>(window, "edtFirma_Nazev")->maxLength(), 50);
    EXPECT_EQ(child<QLineEdit>(window, "edtFirma_ICO")->maxLength(), 10);
    EXPECT_EQ(child<NumberEdit>(window, "curZaklSazba")->value(), 21.0);
    EXPECT_EQ(child<NumberEdit>(window, "cusSnizSazba")->value(), 12.0);
    // The rate 21 is shown with two decimals and a decimal comma, as 21,00.
    EXPECT_EQ(child<NumberEdit>(window, "curZaklSazba")->text(), QStringLiteral("21,00"));
    EXPECT_FALSE(child<QCheckBox>(window, "chckNabZaok")->isChecked());
    EXPECT_EQ(child<QLineEdit>(window, "edtSymbolDomMeny")->text(), QStringLiteral("Kč"));
    // HistoryLevel::Basic shows as Základní.
    EXPECT_EQ(child<QComboBox>(window, "cbxHistoryActionType")->currentText(), QStringLiteral("Základní"));
    EXPECT_EQ(child<QLineEdit>(window, "edtPrefix")->text(), QStringLiteral("NB"));
    EXPECT_EQ(child<NumberEdit>(window, "edtPristiCislo")->value(), 42);
    EXPECT_EQ(child<NumberEdit>(window, "edtPocetMist")->value(), 5);
    EXPECT_TRUE(child<QLineEdit>(window, "edtSlozkaObr")->isReadOnly());
    EXPECT_TRUE(child<QCheckBox>(window, "chckNabTisk")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(window, "chckNabSablona")->isChecked());
    EXPECT_EQ(child<QLineEdit>(window, "edtNabSablona")->text(), QStringLiteral("SERVIS"));
    EXPECT_TRUE(child<QCheckBox>(window, "chckEscDotaz")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(window, "chckNezobrazovatNC")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(window, "chckHromadneVlozeniPolozek")->isChecked());
}

TEST(SettingsWindow, RegisterServiceIsEditedAndAnEmptiedAddressFallsBackToThePublicOne) {
    ScriptedPort port;
    TfrmNastaveni window(port);
    ProgramSettingsForm sample = sampleForm();
    sample.values.registerService = {QStringLiteral("http://registr.example.cz"), RegisterFormat::Xml, 40};
    window.setForm(sample);
    window.show();
    auto* url = child<QLineEdit>(window, "edtAresAdresa");
    auto* format = child<QComboBox>(window, "cbxAresFormat");
    auto* timeout = child<NumberEdit>(window, "edtAresLimit");
    EXPECT_EQ(url->text(), QStringLiteral("http://registr.example.cz"));
    // Index 1 of the format box is Xml and index 0 is Json, as the read-back below shows.
    EXPECT_EQ(format->currentIndex(), 1);
    EXPECT_EQ(timeout->value(), 40);

    format->setCurrentIndex(0);
    timeout->setValue(20);
    // A URL of a single space counts as empty, and form() hands back the public default address
    // instead. form() reads the fields as they stand, without OK.
    url->setText(QStringLiteral(" "));
    const RegisterService taken = window.form().values.registerService;
    EXPECT_EQ(taken.baseUrl, RegisterService::defaultRegisterUrl());
    EXPECT_EQ(taken.format, RegisterFormat::Json);
    EXPECT_EQ(taken.timeoutSeconds, 20);
}

// The VAT rates read a comma or a point whatever the system locale, show two decimals with a
// comma, and keep the user in the field on what they cannot take.
TEST(SettingsWindow, NumberFieldsReadCzechAndPastedNumbersAndRefuseTheRest) {
    using test::Entry;
    using test::NumberEntryCase;
    ScriptedPort port;
    TfrmNastaveni window(port);
    window.setForm(sampleForm());
    window.show();
    // The window must be active for QTest's key clicks to reach it.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.findChild<QTabWidget*>()->setCurrentIndex(1);

    struct FieldCases {
        const char* field;
        std::vector<NumberEntryCase> cases;
    };
    // Cases run in order on one field, so the last accepted entry is what form() gives below: 21,
    // 1000 and 4. 1 000 is read as 1000 and shown again without the space. A refused case expects
    // no value and a fragment of its message: 21,005 has three decimals, and 100,01 is above 100.
    const FieldCases table[] = {
        {"curZaklSazba",
         {{u"21.5", Entry::Typed, 21.5, u"21,50"},
          {u"21,5", Entry::Typed, 21.5, u"21,50"},
          {u"15.00", Entry::Pasted, 15.0, u"15,00"},
          {u" 10,00 ", Entry::Pasted, 10.0, u"10,00"},
          {u"21 %", Entry::Typed, std::nullopt, u"", u"Základní sazba: „21 %“ není číslo"},
          {u"21,005", Entry::Typed, std::nullopt, u"", u"nejvýše 2"},
          {u"100,01", Entry::Typed, std::nullopt, u"", u"od 0 do 100"},
          {u"-5", Entry::Pasted, std::nullopt, u"", u"záporné"},
          {u"21", Entry::Typed, 21.0, u"21,00"}}},
        {"edtPristiCislo",
         {{u"1 000", Entry::Typed, 1000.0, u"1000"},
          {u"0", Entry::Typed, std::nullopt, u"", u"od 1 do 999 999 999"},
          {u"12.5", Entry::Typed, std::nullopt, u"", u"celé číslo"}}},
        {"edtPocetMist",
         {{u"", Entry::Typed, std::nullopt, u"", u"Pole nesmí zůstat prázdné. Zadejte číslo od 3 do 5."},
          {u"4", Entry::Typed, 4.0, u"4"}}},
    };
    for (const FieldCases& f : table) {
        SCOPED_TRACE(f.field);
        auto* field = child<NumberEdit>(window, f.field);
        for (const NumberEntryCase& c : f.cases)
            test::expectEntry(field, c, port);
    }
    const ProgramSettingsForm form = window.form();
    // reducedVatRate was never typed into, so it keeps the sample's 12.
    EXPECT_EQ(form.values.basicVatRate, 21.0);
    EXPECT_EQ(form.values.reducedVatRate, 12.0);
    EXPECT_EQ(form.series.nextNumber, 1000);
    EXPECT_EQ(form.series.places, 4);

    // Storno throws a refused text away without a word.
    auto* reduced = child<NumberEdit>(window, "cusSnizSazba");
    reduced->setFocus();
    reduced->selectAll();
    // 1O, with a letter O, is not a number. Storno then closes the window without any message, and
    // processEvents lets the close finish before the checks.
    QTest::keyClicks(reduced, QStringLiteral("1O"));
    port.clear();
    QTest::mouseClick(child<QPushButton>(window, "btnStorno"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(port.shown().isEmpty()) << port.shown().join(QLatin1Char('\n')).toStdString();
}

TEST(SettingsWindow, PagesFollowTheRights) {
    // Every tab must follow its flag in pages. In every combination, including those that hide a
    // page, the current tab must be a visible one.
    const SettingsPages cases[] = {
        {true, true, true}, {false, true, true}, {true, false, false}, {false, false, true}};
    for (const SettingsPages& pages : cases) {
        ScriptedPort port;
        TfrmNastaveni window(port);
        ProgramSettingsForm form = sampleForm();
        form.pages = pages;
        window.setForm(form);
        window.show();
        auto* tabs = child<QTabWidget>(window, "pcNastaveni");
        const std::pair<const char*, bool> expected[] = {
            {"tsFirma", pages.company}, {"tsCisRady", pages.global}, {"tsUzivatelske", pages.profile}};
        for (const auto& [name, visible] : expected)
            EXPECT_EQ(tabs->isTabVisible(tabs->indexOf(child<QWidget>(window, name))), visible) << name;
        EXPECT_TRUE(tabs->isTabVisible(tabs->currentIndex()));
    }
}

TEST(SettingsWindow, HiddenPagesHandBackTheirValuesUnchanged) {
    ScriptedPort port;
    TfrmNastaveni window(port);
    ProgramSettingsForm form = sampleForm();
    // Values the fields cannot show exactly: more decimals, a longer name,
    // a number of places outside the window's range.
    form.values.basicVatRate = 21.375;
    form.values.companyName = QString(60, QLatin1Char('A'));
    form.series.places = 6;
    // This hides the company and global pages. The values set above are still returned as given,
    // even though the name is longer than the field's 50 characters and 6 places is outside the 3
    // to 5 the field accepts.
    form.pages = {false, false, true};
    window.setForm(form);
    const ProgramSettingsForm back = window.form();
    EXPECT_EQ(back.values.basicVatRate, 21.375);
    EXPECT_EQ(back.values.companyName, form.values.companyName);
    EXPECT_EQ(back.series.places, 6);
}

TEST(SettingsWindow, OkChecksKeepTheWindowOpenWithTheirMessage) {
    ScriptedPort port;
    TfrmNastaveni window(port);
    window.setForm(sampleForm());
    window.show();
    auto* ok = child<QPushButton>(window, "btnOK");
    struct Step {
        const char* field;
        const char* text;
        const char* message; // nullptr: the window closes with OK
    };
    // Each step types into one field and presses OK on the window shown again.
    const Step steps[] = {
        {"edtFirma_Nazev", "  ", "Musíte vyplnit název firmy."},
        {"edtFirma_Nazev", "Firma", nullptr},
        {"edtPrefix", "", "Musíte vyplnit prefix číselné řady."},
        {"edtPrefix", "nb", nullptr},
        {"edtSymbolDomMeny", " ", "Musíte vyplnit symbol domácí měny (např. Kč apod.)."},
        {"edtSymbolDomMeny", "EUR", nullptr},
    };
    auto* pages = child<QTabWidget>(window, "pcNastaveni");
    for (const Step& s : steps) {
        // Resetting the result and showing the window again makes each step start with it open, so
        // an Accepted result belongs to that step alone.
        window.setResult(0);
        window.show();
        port.clear();
        auto* edit = child<QLineEdit>(window, s.field);
        edit->clear();
        // keyClicks types through the field, so nb goes in as typed and is upper-cased in the form
        // read back.
        QTest::keyClicks(edit, QString::fromUtf8(s.text));
        // OK pressed from another page: the refusal must bring the field back.
        pages->setCurrentIndex(pages->count() - 1);
        const QPoint where = window.pos();
        QTest::mouseClick(ok, Qt::LeftButton);
        if (s.message) {
            EXPECT_TRUE(window.isVisible()) << s.field;
            // A refusal neither closes nor moves the window, and it puts the focus back in the
            // refused field.
            EXPECT_EQ(window.pos(), where) << s.field;
            EXPECT_EQ(window.focusWidget(), edit) << s.field;
            EXPECT_TRUE(edit->isVisibleTo(&window)) << s.field << ": its page is not the current one";
            // port.shown() records each message as its kind, a colon and the text; here there must
            // be exactly one, an information.
            EXPECT_EQ(port.shown(),
                      QStringList{QStringLiteral("information: ") + QString::fromUtf8(s.message)});
        } else {
            EXPECT_FALSE(window.isVisible()) << s.field;
            EXPECT_EQ(window.result(), QDialog::Accepted);
            EXPECT_TRUE(port.shown().isEmpty());
        }
    }
    // Only accepted values come back: the last accepted step of each field.
    const ProgramSettingsForm back = window.form();
    EXPECT_EQ(back.values.companyName, QStringLiteral("Firma"));
    EXPECT_EQ(back.series.prefix, QStringLiteral("NB")); // typed in lower case
    EXPECT_EQ(back.values.currencySymbol, QStringLiteral("EUR"));
}

TEST(SettingsWindow, EnterIsOkAndEscIsStorno) {
    // Return in a line edit accepts the dialog and Esc rejects it, and each key gets a fresh
    // window.
    for (const auto key : {Qt::Key_Return, Qt::Key_Escape}) {
        ScriptedPort port;
        TfrmNastaveni window(port);
        window.setForm(sampleForm());
        window.show();
        QApplication::setActiveWindow(&window);
        auto* name = child<QLineEdit>(window, "edtFirma_Nazev");
        name->setFocus();
        QTest::keyClick(name, key);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.result(), key == Qt::Key_Return ? QDialog::Accepted : QDialog::Rejected);
    }
}

TEST(SettingsWindow, TemplateCodeCountsOnlyWhileItsCheckBoxIsSet) {
    ScriptedPort port;
    TfrmNastaveni window(port);
    // The chooser always returns MONTAZ, and clicking the button copies it into the code field and
    // the form.
    window.chooseTemplate = [] { return std::optional<QString>(QStringLiteral("MONTAZ")); };
    window.setForm(sampleForm());
    window.show();
    auto* use = child<QCheckBox>(window, "chckNabSablona");
    auto* code = child<QLineEdit>(window, "edtNabSablona");
    auto* choose = child<QToolButton>(window, "btnNabSablona");
    EXPECT_EQ(choose->toolTip(), QStringLiteral("Výběr šablony"));
    ASSERT_TRUE(choose->isEnabled());
    QTest::mouseClick(choose, Qt::LeftButton);
    EXPECT_EQ(code->text(), QStringLiteral("MONTAZ"));
    EXPECT_EQ(window.form().values.profile.defaultTemplate, QStringLiteral("MONTAZ"));

    // Clearing the box disables the field and its button, and form() then gives an empty default
    // template whatever the field holds.
    use->setChecked(false);
    EXPECT_FALSE(code->isEnabled());
    EXPECT_FALSE(choose->isEnabled());
    EXPECT_EQ(window.form().values.profile.defaultTemplate, QString());
}

TEST(SettingsWindow, ChangingThePictureFolderAsksFirst) {
    // The answer is queued before the question. No leaves the folder read-only and unchanged; yes
    // unlocks it, enables btnSlozkaObr, disables the link and drops the trailing slash.
    for (const bool yes : {false, true}) {
        ScriptedPort port;
        port.answer(yes);
        TfrmNastaveni window(port);
        window.setForm(sampleForm());
        window.show();
        auto* folder = child<QLineEdit>(window, "edtSlozkaObr");
        auto* link = child<QLabel>(window, "lblZmenitSlozkuObr");
        EXPECT_EQ(link->toolTip(), QStringLiteral("Změní úložiště obrázků"));
        // The link's signal is emitted directly, as a click on it would, with zmenit as the link.
        Q_EMIT link->linkActivated(QStringLiteral("zmenit"));
        ASSERT_EQ(port.texts(ScriptedPort::Kind::Question).size(), 1);
        EXPECT_TRUE(port.texts(ScriptedPort::Kind::Question)[0].startsWith(QStringLiteral(
            "Upozornění: funkce \"změna úložiště obrázků\" je určena pouze pro zkušené uživatele")));
        EXPECT_TRUE(port.texts(ScriptedPort::Kind::Question)[0].endsWith(
            QStringLiteral("provádět její změnu.\n\nOpravdu chcete pokračovat?")));
        EXPECT_EQ(folder->isReadOnly(), !yes);
        EXPECT_EQ(child<QToolButton>(window, "btnSlozkaObr")->isEnabled(), yes);
        EXPECT_EQ(link->isEnabled(), !yes);
        EXPECT_EQ(folder->text(), yes ? QStringLiteral("/data/DOKUMENTY/FIRMA1/OBRAZKY")
                                      : QStringLiteral("/data/DOKUMENTY/FIRMA1/OBRAZKY/"));
    }
}

TEST(SettingsWindow, LogoAcceptsCommonPictureFormatsAndCanBeCleared) {
    QTemporaryDir dir;
    ScriptedPort port;
    TfrmNastaveni window(port);
    window.setForm(sampleForm());
    window.show();
    auto* img = child<QLabel>(window, "imgLogo");
    struct Case {
        const char* format;
        bool keptAsIs; // otherwise stored as PNG
    };
    // PNG, JPG and BMP bytes are kept byte for byte, while PPM is re-encoded and must start with
    // the PNG signature.
    const Case cases[] = {{"PNG", true}, {"JPG", true}, {"BMP", true}, {"PPM", false}};
    for (const Case& c : cases) {
        const QString file = dir.filePath(QStringLiteral("logo.") + QString::fromLatin1(c.format).toLower());
        const QByteArray bytes = imageBytes(c.format);
        ASSERT_FALSE(bytes.isEmpty()) << c.format;
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        ASSERT_TRUE(window.loadLogoFile(file)) << c.format;
        if (c.keptAsIs)
            EXPECT_EQ(window.logo(), bytes) << c.format;
        else
            EXPECT_TRUE(window.logo().startsWith("\x89PNG")) << c.format;
        // Whatever the stored format, decodeLogo gives back the 30×20 picture, and form() carries
        // the same bytes.
        EXPECT_EQ(TfrmNastaveni::decodeLogo(window.logo()).size(), QSize(30, 20)) << c.format;
        EXPECT_FALSE(img->pixmap().isNull()) << c.format;
        EXPECT_EQ(window.form().values.logo, window.logo());
    }

    const QByteArray before = window.logo();
    // The text file reuses the name logo.bmp and overwrites the earlier BMP, so the extension
    // alone cannot make it pass.
    const QString notAPicture = dir.filePath(QStringLiteral("logo.bmp"));
    QFile f(notAPicture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is text");
    f.close();
    // The refusal shows one Error message and leaves the previous logo in place.
    EXPECT_FALSE(window.loadLogoFile(notAPicture));
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Error).size(), 1);
    EXPECT_EQ(window.logo(), before);

    // acLogoSmazat empties the logo, the label's picture and the form's value.
    child<QAction>(window, "acLogoSmazat")->trigger();
    EXPECT_TRUE(window.logo().isEmpty());
    EXPECT_TRUE(img->pixmap().isNull());
    EXPECT_TRUE(window.form().values.logo.isEmpty());
}

// A chooser that fails on the database leaves the window and the code as
// they were, with the error shown.
TEST(SettingsWindow, TemplateChooserErrorIsShownAndTheWindowStays) {
    ScriptedPort port;
    TfrmNastaveni window(port);
    // The chooser throws a database error; the window shows its text as an error and keeps the
    // code SERVIS.
    window.chooseTemplate = []() -> std::optional<QString> {
        throw db::DbError(QStringLiteral("Soubor šablon je uzamčen."), db::DbError::Cause::Busy);
    };
    window.setForm(sampleForm());
    window.show();
    QTest::mouseClick(child<QToolButton>(window, "btnNabSablona"), Qt::LeftButton);
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("error: Soubor šablon je uzamčen.")});
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(child<QLineEdit>(window, "edtNabSablona")->text(), QStringLiteral("SERVIS"));
}

// The menu's "Nastavení programu" with the real window: the values typed
// reach the company database.
TEST(SettingsWindow, OkSavesThroughTheProgramSettings) {
    // The session runs over a temporary data folder, and setCompanyLabel is captured in label so
    // the name handed on after saving can be checked.
    test::TempData data;
    ScriptedPort port;
    Session session(port);
    session.dataFolder = data.path();
    session.companyName = QStringLiteral("FIRMA1");
    QDir().mkpath(session.lockFolder());
    session.global.open(data.createShared());
    session.agenda.open(data.createCompany(QStringLiteral("FIRMA1.MDB")));
    auto userSettings = InstallUserSettings(session);
    auto host = InstallProgramSettings(session, userSettings);
    QString label;
    host->setCompanyLabel = [&](const QString& name) { label = name; };

    TfrmNastaveni window(port);
    // The zero timer fires once ShowProgramSettings has shown the window and its event loop runs,
    // then fills four fields and presses OK.
    QTimer::singleShot(0, &window, [&] {
        child<QLineEdit>(window, "edtFirma_Nazev")->setText(QStringLiteral("Nová firma s.r.o."));
        child<QLineEdit>(window, "edtPrefix")->setText(QStringLiteral("NAB"));
        child<NumberEdit>(window, "cusSnizSazba")->setValue(12);
        child<QCheckBox>(window, "chckEscDotaz")->setChecked(false);
        QTest::mouseClick(child<QPushButton>(window, "btnOK"), Qt::LeftButton);
    });
    // On failure the assertion prints every message the port recorded.
    ASSERT_EQ(ShowProgramSettings(*host, window), Outcome::Saved)
        << port.shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(label, QStringLiteral("Nová firma s.r.o."));
    EXPECT_EQ(host->values().companyName, QStringLiteral("Nová firma s.r.o."));
    EXPECT_EQ(host->values().reducedVatRate, 12.0);
    EXPECT_FALSE(host->values().profile.askBeforeLeavingOffer);
    // The prefix is read back from the company database itself, not from the host.
    EXPECT_EQ(ReadOfferSeries(session.agenda).prefix, QStringLiteral("NAB"));
}

} // namespace

// Qt's own texts (file dialogs, the menu of every text field) and the number format are Czech
// whatever the workstation's locale, as the program's start sets them.
#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

bool czechTranslationInstalled() {
    return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                         QStringLiteral("/qtbase_cs.qm"));
}

// Captions without their mnemonic marks and shortcuts, one line.
std::string plain(const QStringList& texts) {
    QStringList out;
    for (QString t : texts)
        out << t.remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    return out.join(QStringLiteral(", ")).toStdString();
}

TEST(CzechTexts, NumbersAndDatesFollowTheCzechLocale) {
    const QLocale locale;
    EXPECT_EQ(locale.language(), QLocale::Czech);
    EXPECT_EQ(locale.decimalPoint(), QStringLiteral(","));
    EXPECT_EQ(locale.toString(QDate(2026, 3, 9), QLocale::ShortFormat), QStringLiteral("09.03.26"));
    // Qt's file dialogs date the files with the workstation's locale.
    EXPECT_EQ(QLocale::system().toString(QDate(2026, 3, 9), QLocale::ShortFormat),
              QStringLiteral("09.03.26"));
    EXPECT_EQ(QLocale::system().decimalPoint(), QStringLiteral(","));
}

TEST(CzechTexts, TextFieldMenuAndFileDialogAreCzech) {
    if (!czechTranslationInstalled())
        GTEST_SKIP() << "Qt's Czech translation (qt6-translations-l10n) is not installed";

    QLineEdit edit;
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList actions;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            actions << a->text();
    EXPECT_EQ(plain(actions), "Zpět, Znovu, Vyjmout, Kopírovat, Vložit, Smazat, Vybrat vše");

    QFileDialog dialog(nullptr, QString(), QString(), QStringLiteral("Soubory JPG (*.jpg)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    QStringList buttons;
    for (QPushButton* b : dialog.findChildren<QDialogButtonBox*>().value(0)->findChildren<QPushButton*>())
        buttons << b->text();
    QStringList labels;
    for (QLabel* l : dialog.findChildren<QLabel*>())
        labels << l->text();
    EXPECT_EQ(plain(buttons), "Otevřít, Zrušit");
    EXPECT_EQ(plain(labels), "Hledat v:, Název souboru:, Soubory typu:");
    // The kind of a folder in the file list, which Qt's own translation lacks.
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), QStringLiteral("Složka"));
}

} // namespace

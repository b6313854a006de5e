// The preview window of the report program, driven as a user drives it.

#include "report/tiskovac/PreviewWindow.h"

#include "report/Definition.h"
#include "report/Render.h"
#include "report/tiskovac/Printing.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace orv::report;

namespace {

// Builds one table of 40 text rows and lays it out on 100 × 100 mm pages with 10 mm margins. That
// leaves 80 mm of height, and 6 mm bands fit 13 to a page (78 mm), so the 40 rows take four pages
// (13 + 13 + 13 + 1).
LayoutResult threePages() {
    orv::printing::DataSet ds;
    orv::printing::MemTable t(QStringLiteral("P"));
    t.addField(QStringLiteral("Popis"), orv::printing::FieldType::Text);
    for (int i = 0; i < 40; ++i)
        t.appendRow({QStringLiteral("Řádek %1").arg(i)});
    ds.tables = {t};
    DefinitionLoad def = LoadDefinition("<report title=\"Zkouška\"><page width=\"100\" height=\"100\" "
                                        "marginLeft=\"10\" marginTop=\"10\" marginRight=\"10\" "
                                        "marginBottom=\"10\"/><band type=\"masterData\" height=\"6\" "
                                        "table=\"P\"><text x=\"0\" y=\"0\" w=\"80\" "
                                        "h=\"6\">[Popis]</text></band></report>");
    // EXPECT_TRUE rather than ASSERT_TRUE, because an assertion cannot end a function that returns
    // a value.
    EXPECT_TRUE(def.definition);
    return LayoutReport(*def.definition, ds);
}

// The steps run in order and each starts where the last left off: navigation ends back on page 1,
// the zoom checks use that page, and saving follows.
TEST(PreviewWindow, NavigatesZoomsAndSaves) {
    LayoutResult layout = threePages();
    ASSERT_EQ(layout.pages.size(), 4u); // 13 rows of 6 mm on each 80 mm page
    PreviewWindow w(std::move(layout), QString(), 1);
    w.show();
    // Widgets and actions are found by object name, so renaming any of these in the window makes
    // the ASSERT below fail.
    auto* label = w.findChild<QLabel*>(QStringLiteral("lblStrana"));
    auto* image = w.findChild<QLabel*>(QStringLiteral("imgStranka"));
    auto* next = w.findChild<QAction*>(QStringLiteral("acDalsi"));
    auto* last = w.findChild<QAction*>(QStringLiteral("acPosledni"));
    auto* first = w.findChild<QAction*>(QStringLiteral("acPrvni"));
    ASSERT_TRUE(label && image && next && last && first);
    EXPECT_EQ(label->text(), QStringLiteral("Strana 1 / 4"));
    // On page 1 the "first" action is disabled; on the last page the "next" action is, as checked
    // after the jump to page 4.
    EXPECT_FALSE(first->isEnabled());
    next->trigger();
    EXPECT_EQ(label->text(), QStringLiteral("Strana 2 / 4"));
    last->trigger();
    EXPECT_EQ(label->text(), QStringLiteral("Strana 4 / 4"));
    EXPECT_FALSE(next->isEnabled());
    first->trigger();
    // currentPage counts from 1, like the label's "Strana 1 / 4".
    EXPECT_EQ(w.currentPage(), 1);

    // The width is measured at the starting zoom; at 200 it should double, with 2 pixels allowed
    // for rounding.
    const int width100 = image->width();
    w.setZoom(200);
    EXPECT_NEAR(image->width(), 2 * width100, 2);
    auto* zoom = w.findChild<QComboBox*>(QStringLiteral("cbxZvetseni"));
    ASSERT_TRUE(zoom);
    // The combo box's item data holds the zoom percentage, so setZoom must also select the
    // matching entry.
    EXPECT_EQ(zoom->currentData().toInt(), 200);
    w.setZoom(0); // the whole page fits the window
    // Fit-to-page is checked only by height, against the widget named scStranka.
    EXPECT_LE(image->height(), w.findChild<QWidget*>(QStringLiteral("scStranka"))->height());

    QTemporaryDir dir;
    QString error;
    // The file name holds a non-ASCII letter. Any failure text comes back through `error`.
    ASSERT_TRUE(w.savePdf(dir.filePath(QStringLiteral("náhled.pdf")), &error)) << error.toStdString();
    // More than 1000 bytes shows that real page content was written, not just an empty file.
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("náhled.pdf"))).size(), 1000);
}

// The file dialog of "Uložit jako PDF" speaks Czech, as the desktop program's do.
TEST(PreviewWindow, SaveAsPdfAsksInCzech) {
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_cs.qm")))
        GTEST_SKIP() << "Qt's Czech translation (qt6-translations-l10n) is not installed";
    PreviewWindow w(threePages(), QString(), 1);
    w.show();
    auto* save = w.findChild<QAction*>(QStringLiteral("acUlozitPdf"));
    ASSERT_TRUE(save);
    QStringList buttons, labels;
    QString title;
    // A zero-delay timer fires once the event loop runs, which happens inside the modal file
    // dialog opened by save->trigger(). The lambda reads the dialog's texts and rejects it, so
    // trigger() returns. If the active modal widget is no QFileDialog, the strings stay empty and
    // the checks below fail.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        title = dialog->windowTitle();
        // Only the first button box is read. '&' is stripped so that a mnemonic such as "&Uložit"
        // compares as "Uložit".
        for (QPushButton* b : dialog->findChildren<QDialogButtonBox*>().value(0)->findChildren<QPushButton*>())
            buttons << b->text().remove(QLatin1Char('&'));
        for (QLabel* l : dialog->findChildren<QLabel*>())
            labels << l->text().remove(QLatin1Char('&'));
        dialog->reject();
    });
    save->trigger();
    EXPECT_EQ(title, QStringLiteral("Uložit jako PDF"));
    EXPECT_EQ(buttons.join(QLatin1Char('|')), QStringLiteral("Uložit|Zrušit"));
    EXPECT_TRUE(labels.contains(QStringLiteral("Název souboru:"))) << labels.join(QLatin1Char('|')).toStdString();
}

// Runs poppler's pdfinfo and parses the number after "Pages:", which is six characters long. It
// returns -1 when no such line appears, for example when pdfinfo cannot be found or the file
// cannot be read.
int pdfPages(const QString& pdf) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("pdfinfo")), {pdf});
    p.waitForFinished();
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// Each tuple is from, to and the expected page count. The layout has four pages, so a "to" beyond
// the end counts only the pages that exist: 1–9999 gives 4, 4–9999 gives 1, 2–3 gives 2.
TEST(PageRanges, PrintAndExportTakeOnlyTheRangeThereIs) {
    const LayoutResult layout = threePages(); // four pages
    QTemporaryDir dir;
    const std::tuple<int, int, int> ranges[] = {{1, 9999, 4}, {2, 3, 2}, {3, 3, 1}, {4, 9999, 1}};
    for (const auto& [from, to, pages] : ranges) {
        // The same two file names are reused on each pass, so every pass checks freshly written
        // output.
        const QString exported = dir.filePath(QStringLiteral("export.pdf"));
        QString error;
        ASSERT_TRUE(ExportPdf(layout, exported, &error, from, to)) << error.toStdString();
        EXPECT_EQ(pdfPages(exported), pages) << from << "-" << to;
        // The printer path, with a PDF file standing in for the printer.
        QPrinter printer(QPrinter::HighResolution);
        // PDF output stands in for a physical printer, so the printing path can run without one
        // and pdfPages can count its pages.
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
        printer.setOutputFileName(printed);
        ASSERT_TRUE(PrintLayout(layout, printer, from, to, &error)) << error.toStdString();
        EXPECT_EQ(pdfPages(printed), pages) << from << "-" << to;
    }
}

} // namespace

#include "tests/support/PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace orv::test {

QString NormalisedSpaces(const QString& text) {
    // Unicode white space: Qt's patterns match U+00A0 and U+202F as \s.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return QString(text).replace(space, QStringLiteral(" ")).trimmed();
}

PdfText ReadPdfText(const QString& pdf) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) {
        ADD_FAILURE() << "pdftotext is missing: run scripts/setup.sh (poppler-utils)";
        return {};
    }
    QProcess p;
    p.start(tool, {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                   QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000)) << "pdftotext " << pdf.toStdString();
    const QString raw = QString::fromUtf8(p.readAllStandardOutput());
    PdfText text;
    for (const QString& page : raw.split(QChar(0x0C), Qt::SkipEmptyParts))
        if (const QString normal = NormalisedSpaces(page); !normal.isEmpty())
            text.pages << normal;
    text.all = text.pages.join(QLatin1Char(' '));
    return text;
}

} // namespace orv::test

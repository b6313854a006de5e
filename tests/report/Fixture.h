#pragma once

// The sample company DEMO in a temporary data folder, its offers turned into
// report data files, and the report program run on them as the print dialog
// runs it.

#include "core/ProgramSettings.h"
#include "core/Session.h"
#include "printing/PrintTables.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace orv::test {

struct ProgramRun {
    int exitCode = -1;
    QString errorOutput;
};

class ReportFixture {
public:
    ReportFixture();
    ~ReportFixture();

    Session& session() { return *m_session; }
    const ProgramSettings& settings() const { return m_settings; }
    QString folder() const { return m_data->path(); }

    printing::OfferTables offer(qint64 id) { return printing::BuildOfferTables(*m_session, m_settings, id); }

    // Writes both files into the fixture's folder and runs the program.
    ProgramRun run(const QString& operation, const QString& definition, const QByteArray& reportData,
                   const QString& exportFile = {});
    // Runs the program with its arguments as given.
    static ProgramRun runProgram(const QStringList& arguments);

    static QString definitionFile(const QString& name); // a built-in .FRX
    static PdfText pdfText(const QString& pdf) { return ReadPdfText(pdf); }
    static QString normalised(const QString& text) { return NormalisedSpaces(text); }

private:
    std::unique_ptr<TempData> m_data;
    ScriptedPort m_port;
    std::unique_ptr<Session> m_session;
    ProgramSettings m_settings;
    int m_files = 0;
};

} // namespace orv::test

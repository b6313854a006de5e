#include "import/ReadIsolated.h"

#include "core/TempFolder.h"
#include "import/sources/CsvSource.h"
#include "import/sources/DbfSource.h"
#include "import/sources/MdbSource.h"
#include "import/sources/OdsSource.h"
#include "import/sources/XlsxSource.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using namespace orv::importing;

namespace {

const QString kFixtures = QStringLiteral(ORV_IMPORT_FIXTURES);

QString fixture(const char* name) {
    return kFixtures + u'/' + QString::fromUtf8(name);
}

// Everything a caller can see of a source: every table read to its end.
struct Contents {
    QStringList tables;
    QString defaultTable;
    QList<QStringList> columns;
    QList<QList<Row>> rows;
    QList<QList<qint64>> numbers;
    QString error;

    bool operator==(const Contents&) const = default;
};

void readAll(Source& source, bool header, Contents& contents) {
    contents.tables = source.tables();
    contents.defaultTable = source.defaultTable();
    for (const QString& table : std::as_const(contents.tables)) {
        QList<Row> rows;
        QList<qint64> numbers;
        if (!source.openTable(table, header)) {
            contents.error = source.error();
            return;
        }
        contents.columns.append(source.columns());
        Row row;
        Source::Read read;
        while ((read = source.readRow(row)) == Source::Read::Row) {
            rows.append(row);
            numbers.append(source.rowNumber());
        }
        contents.rows.append(rows);
        contents.numbers.append(numbers);
        if (read == Source::Read::Failed) {
            contents.error = source.error();
            return;
        }
    }
}

template <typename Reader> Contents readDirect(const QString& path, bool header) {
    Contents contents;
    Reader source(path);
    if (!source.open())
        contents.error = source.error();
    else
        readAll(source, header, contents);
    return contents;
}

IsolationOptions readerOptions() {
    IsolationOptions options;
    options.program = QStringLiteral(ORV_READER);
    return options;
}

Contents readThroughReader(const QString& path, bool header) {
    IsolationOptions options = readerOptions();
    options.header = header;
    IsolatedRead read = ReadIsolated(path, options);
    Contents contents;
    if (!read.source)
        contents.error = read.error;
    else
        readAll(*read.source, header, contents);
    return contents;
}

// Staging and message files the reader process left in our folder.
QStringList leftovers() {
    return QDir(orv::PrivateTempFolder()).entryList({QStringLiteral("cteni-*")}, QDir::Files);
}

struct FormatCase {
    const char* file;
    std::function<Contents(const QString&, bool)> direct;
    friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.file; }
};

class ThroughReader : public testing::TestWithParam<FormatCase> {};

// The reader is picked by content, and every table, column, typed cell,
// record number and refusal arrives as the reader itself gives it.
TEST_P(ThroughReader, GivesWhatTheDirectReaderGives) {
    const QString path = fixture(GetParam().file);
    for (bool header : {true, false}) {
        SCOPED_TRACE(header ? "header" : "no header");
        const Contents direct = GetParam().direct(path, header);
        const Contents isolated = readThroughReader(path, header);
        EXPECT_EQ(isolated.tables, direct.tables);
        EXPECT_EQ(isolated.defaultTable, direct.defaultTable);
        EXPECT_EQ(isolated.columns, direct.columns);
        EXPECT_EQ(isolated.numbers, direct.numbers);
        EXPECT_EQ(isolated.error, direct.error);
        EXPECT_TRUE(isolated.rows == direct.rows);
    }
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ThroughReader,
    testing::Values(
        FormatCase{"workbook.xlsx", readDirect<XlsxSource>},
        FormatCase{"date1904.xlsx", readDirect<XlsxSource>},
        FormatCase{"columns.xlsx", readDirect<XlsxSource>}, FormatCase{"badxml.xlsx", readDirect<XlsxSource>},
        FormatCase{"bomb.xlsx", readDirect<XlsxSource>}, FormatCase{"longcell.xlsx", readDirect<XlsxSource>},
        FormatCase{"corrupt.xlsx", readDirect<XlsxSource>},
        FormatCase{"truncated.xlsx", readDirect<XlsxSource>}, FormatCase{"sheets.ods", readDirect<OdsSource>},
        FormatCase{"columns.ods", readDirect<OdsSource>}, FormatCase{"cp1250.dbf", readDirect<DbfSource>},
        FormatCase{"kamenicky.dbf", readDirect<DbfSource>}, FormatCase{"foxpro.dbf", readDirect<DbfSource>},
        FormatCase{"DateTestDatabase.mdb", readDirect<MdbSource>},
        FormatCase{"ASampleDatabase.accdb", readDirect<MdbSource>},
        FormatCase{"utf8.csv", readDirect<CsvSource>}, FormatCase{"cp1250.csv", readDirect<CsvSource>},
        FormatCase{"tab.txt", readDirect<CsvSource>}, FormatCase{"inch.csv", readDirect<CsvSource>},
        // Not a zip despite its name: read as the text it is.
        FormatCase{"notzip.xlsx", readDirect<CsvSource>}),
    [](const testing::TestParamInfo<FormatCase>& info) {
        std::string name = info.param.file;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(ReadIsolated, ReadsOnlyTheTablesAskedFor) {
    const QString path = fixture("workbook.xlsx");
    IsolationOptions options = readerOptions();
    options.tables = {QStringLiteral("Ceník")};
    IsolatedRead read = ReadIsolated(path, options);
    ASSERT_TRUE(read.source) << read.error.toStdString();
    StagedSource& source = *read.source;
    EXPECT_EQ(source.tables(), (QStringList{QStringLiteral("Úvod"), QStringLiteral("Ceník")}));
    EXPECT_TRUE(source.openTable(QStringLiteral("Ceník")));
    EXPECT_FALSE(source.openTable(QStringLiteral("Úvod")));
    EXPECT_EQ(source.error(), refusal(path, QStringLiteral("tabulka \"Úvod\" nebyla načtena")));

    options.tables = {QStringLiteral("Sklad")};
    EXPECT_EQ(ReadIsolated(path, options).error,
              refusal(path, QStringLiteral("tabulka \"Sklad\" v souboru není")));
    read.source.reset();
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

// A file's name promises nothing: a workbook saved as .csv is still read
// as a workbook, a dBase table named .txt as a table.
TEST(ReadIsolated, PicksTheReaderByContentNotName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* fixture;
        const char* renamed;
        QStringList tables;
    } cases[] = {
        {"workbook.xlsx", "cenik.csv", {QStringLiteral("Úvod"), QStringLiteral("Ceník")}},
        {"sheets.ods", "cenik.xlsx", {QStringLiteral("Úvod"), QStringLiteral("Ceník")}},
        {"cp1250.dbf", "cenik.txt", {QStringLiteral("cenik")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.renamed);
        const QString path = dir.filePath(QString::fromUtf8(c.renamed));
        ASSERT_TRUE(QFile::copy(fixture(c.fixture), path));
        const IsolatedRead read = ReadIsolated(path, readerOptions());
        ASSERT_TRUE(read.source) << read.error.toStdString();
        EXPECT_EQ(read.source->tables(), c.tables);
    }
}

// A code page and delimiter chosen by the user reach the text reader.
TEST(ReadIsolated, PassesTheTextFileOptions) {
    const QString path = fixture("cp852.csv");
    CsvSource::Options text;
    text.encoding = Encoding::Cp852;
    text.delimiter = ',';
    CsvSource direct(path, text);
    ASSERT_TRUE(direct.open()) << direct.error().toStdString();
    Contents expected;
    readAll(direct, true, expected);

    IsolationOptions options = readerOptions();
    options.text = text;
    IsolatedRead read = ReadIsolated(path, options);
    ASSERT_TRUE(read.source) << read.error.toStdString();
    Contents isolated;
    readAll(*read.source, true, isolated);
    EXPECT_TRUE(isolated == expected);
    // Detection alone would read the file differently, so the options did
    // make the difference.
    EXPECT_FALSE(readThroughReader(path, true) == expected);
}

TEST(ReadIsolated, StagingFileGoesWithTheSource) {
    IsolatedRead read = ReadIsolated(fixture("workbook.xlsx"), readerOptions());
    ASSERT_TRUE(read.source) << read.error.toStdString();
    const QString staging = read.source->stagingPath();
    EXPECT_TRUE(QFileInfo::exists(staging));
    EXPECT_TRUE(staging.startsWith(orv::PrivateTempFolder()));
    read.source.reset();
    EXPECT_FALSE(QFileInfo::exists(staging));
    EXPECT_TRUE(leftovers().isEmpty());
}

struct FaultCase {
    const char* name;
    const char* fault; // what the test build of the reader does
    std::function<void(IsolationOptions&)> limit;
    QString cause;
    friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

class ReaderFault : public testing::TestWithParam<FaultCase> {};

// However the reader ends badly, the program gets a message naming the file
// and the cause, and nothing is left in the temporary folder.
TEST_P(ReaderFault, EndsInItsMessage) {
    const FaultCase& fault = GetParam();
    IsolationOptions options = readerOptions();
    options.program = QStringLiteral(ORV_FAULTY_READER);
    GetParam().limit(options);
    qputenv("ORVELAN_READER_FAULT", fault.fault);
    const IsolatedRead read = ReadIsolated(fixture("workbook.xlsx"), options);
    qunsetenv("ORVELAN_READER_FAULT");
    EXPECT_FALSE(read.source);
    EXPECT_EQ(read.error, refusal(fixture("workbook.xlsx"), fault.cause));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ReaderFault,
    testing::Values(
        FaultCase{"Crash", "abort", [](IsolationOptions&) {},
                  QStringLiteral("čtecí program při čtení havaroval (signál %1); soubor je nejspíš poškozený")
                      .arg(SIGABRT)},
        FaultCase{"WallClock", "loop", [](IsolationOptions& o) { o.wallSeconds = 1; },
                  QStringLiteral("čtení trvalo déle než 1 s a bylo zastaveno")},
        FaultCase{"ProcessorTime", "loop", [](IsolationOptions& o) { o.cpuSeconds = 1; },
                  QStringLiteral("čtení spotřebovalo víc času procesoru, než je dovoleno (1 s)")},
        FaultCase{"Memory", "memory", [](IsolationOptions& o) { o.memoryBytes = 256 * 1024 * 1024; },
                  QStringLiteral("čtení potřebovalo víc paměti, než je dovoleno (256 MiB)")},
        // No fault: a real workbook whose rows outgrow the staging ceiling.
        FaultCase{"OutputSize", "", [](IsolationOptions& o) { o.outputBytes = 4096; },
                  QStringLiteral("přečtená data přesáhla dovolenou velikost (1 MiB)")},
        FaultCase{"NoProgram", "",
                  [](IsolationOptions& o) { o.program = QStringLiteral("/nonexistent/reader"); },
                  QStringLiteral("nelze spustit čtecí program \"/nonexistent/reader\"")}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

} // namespace

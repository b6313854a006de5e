// The DataSet XML files byte for byte, and read back by the report program's
// reader.

#include "printing/DataSetReader.h"
#include "printing/DotNetBuilder.h"
#include "printing/SystemInfo.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv::printing;

namespace {

QByteArray crlf(std::initializer_list<const char*> lines) {
    QByteArray out;
    for (const char* l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

const char* const kSchemaHead[] = {
    "<xs:schema id=\"SystemDataset\" xmlns=\"\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\">",
    "<xs:element name=\"SystemDataset\" msdata:IsDataSet=\"true\" msdata:UseCurrentLocale=\"true\">",
};

TEST(DataSetWriter, SystemFileWithOneTableIsExact) {
    SystemInfo info;
    info.operationType = QStringLiteral("PDFEXPORT");
    info.reportFileName = QStringLiteral("/data/PRINT/_NABKSP.FRX");
    info.printerName = QString();
    info.pageRangeFrom = 2;
    info.pageRangeTo = 9999;
    info.pageCopies = 3;
    info.exportFileName = QStringLiteral("/tmp/Nabídka 1.pdf");

    const QByteArray expected = crlf({
        "<?xml version=\"1.0\" standalone=\"yes\"?>",
        "<SystemDataset>",
        kSchemaHead[0],
        kSchemaHead[1],
        "<xs:complexType>",
        "<xs:choice minOccurs=\"0\" maxOccurs=\"unbounded\">",
        "<xs:element name=\"Info\">",
        "<xs:complexType>",
        "<xs:sequence>",
        "<xs:element name=\"OperationType\" msdata:Caption=\"OperationType\" type=\"xs:string\" "
        "minOccurs=\"0\" />",
        "<xs:element name=\"ReportFileName\" msdata:Caption=\"ReportFileName\" type=\"xs:string\" "
        "minOccurs=\"0\" />",
        "<xs:element name=\"PrinterName\" msdata:Caption=\"PrinterName\" type=\"xs:string\" minOccurs=\"0\" "
        "/>",
        "<xs:element name=\"PageRangeFrom\" msdata:Caption=\"PageRangeFrom\" type=\"xs:int\" minOccurs=\"0\" "
        "/>",
        "<xs:element name=\"PageRangeTo\" msdata:Caption=\"PageRangeTo\" type=\"xs:int\" minOccurs=\"0\" />",
        "<xs:element name=\"PageCopies\" msdata:Caption=\"PageCopies\" type=\"xs:int\" minOccurs=\"0\" />",
        "<xs:element name=\"ExportFileName\" msdata:Caption=\"ExportFileName\" type=\"xs:string\" "
        "minOccurs=\"0\" />",
        "</xs:sequence>",
        "</xs:complexType>",
        "</xs:element>",
        "</xs:choice>",
        "</xs:complexType>",
        "</xs:element>",
        "</xs:schema>",
        "<Info>",
        "<OperationType>PDFEXPORT</OperationType>",
        "<ReportFileName>/data/PRINT/_NABKSP.FRX</ReportFileName>",
        "<PrinterName></PrinterName>",
        "<PageRangeFrom>2</PageRangeFrom>",
        "<PageRangeTo>9999</PageRangeTo>",
        "<PageCopies>3</PageCopies>",
        "<ExportFileName>/tmp/Nab\xC3\xAD"
        "dka 1.pdf</ExportFileName>",
        "</Info>",
        "</SystemDataset>",
    });
    const QByteArray written = SystemDataSet(info).content();
    EXPECT_EQ(written.toStdString(), expected.toStdString());

    // The report program gets the same values back.
    const DataSetReadResult read = ReadDataSet(written);
    ASSERT_TRUE(read.dataSet) << read.error.toStdString();
    QString error;
    const auto back = ReadSystemInfo(*read.dataSet, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->operationType, info.operationType);
    EXPECT_EQ(back->reportFileName, info.reportFileName);
    EXPECT_EQ(back->printerName, QString());
    EXPECT_EQ(back->pageRangeFrom, 2);
    EXPECT_EQ(back->pageRangeTo, 9999);
    EXPECT_EQ(back->pageCopies, 3);
    EXPECT_EQ(back->exportFileName, info.exportFileName);
}

TEST(DataSetWriter, EscapesNamesCaptionsAndValuesAndWritesUtf8WithoutBom) {
    MemTable t(QStringLiteral("T"));
    t.addField(QStringLiteral("Prijmeni"), FieldType::Text, 30, QStringLiteral("Příjmení"));
    t.addField(QStringLiteral("Pozn"), FieldType::Memo, 0, QStringLiteral("Firm's"));
    t.appendRow({QStringLiteral("A & B <x> \"q\" ščřžýáíé"),
                 QStringLiteral("a\nb") + QChar(0) + QStringLiteral("c")});
    TMemTable2DotNetBuilder b(QStringLiteral("ReportDataset"));
    b.AddTable(t);
    const QByteArray bytes = b.content();
    EXPECT_TRUE(bytes.startsWith("<?xml")) << "no byte-order mark";
    EXPECT_TRUE(bytes.contains("msdata:Caption=\"P\xC5\x99\xC3\xADjmen\xC3\xAD\""));
    EXPECT_TRUE(bytes.contains("msdata:Caption=\"Firm&apos;s\""));
    EXPECT_TRUE(
        bytes.contains("<Prijmeni>A &amp; B &lt;x&gt; &quot;q&quot; "
                       "\xC5\xA1\xC4\x8D\xC5\x99\xC5\xBE\xC3\xBD\xC3\xA1\xC3\xAD\xC3\xA9</Prijmeni>\r\n"));
    EXPECT_TRUE(bytes.contains("<Pozn>a\r\nb c</Pozn>\r\n"));
    EXPECT_TRUE(bytes.endsWith("</ReportDataset>\r\n"));
    // Characters outside any single-byte code page survive too.
    t.set(0, 0, QStringLiteral("Ελλάδα €"));
    TMemTable2DotNetBuilder b2(QStringLiteral("R"));
    b2.AddTable(t);
    const auto back = ReadDataSet(b2.content());
    ASSERT_TRUE(back.dataSet);
    EXPECT_EQ(back.dataSet->tables[0].value(0, 0).toString(), QStringLiteral("Ελλάδα €"));
    EXPECT_EQ(back.dataSet->tables[0].fields()[0].caption, QStringLiteral("Příjmení"));
}

TEST(DataSetWriter, NumbersInTheGeneralFormat) {
    const std::pair<double, const char*> cases[] = {
        {1234.5, "1234.5"},
        {0.1, "0.1"},
        {0.000001, "1E-6"},
        {0.00001, "0.00001"},
        {0.0000015, "1.5E-6"},
        {0, "0"},
        {-0.25, "-0.25"},
        {36419, "36419"},
        {1.5e20, "1.5E20"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {2.0 / 3.0, "0.666666666666667"},
        {-1E-7, "-1E-7"},
        {100, "100"},
        {21055.9, "21055.9"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(DataSetNumber(value).toStdString(), text) << value;
}

TEST(DataSetWriter, ValuesOfEveryFieldType) {
    MemTable t(QStringLiteral("V"));
    t.addField(QStringLiteral("B"), FieldType::Boolean);
    t.addField(QStringLiteral("D"), FieldType::Date);
    t.addField(QStringLiteral("DT"), FieldType::DateTime);
    t.addField(QStringLiteral("TM"), FieldType::Time);
    t.addField(QStringLiteral("I"), FieldType::Integer);
    t.addField(QStringLiteral("S"), FieldType::SmallInt);
    t.addField(QStringLiteral("F"), FieldType::Float);
    t.addField(QStringLiteral("C"), FieldType::Currency);
    t.addField(QStringLiteral("P"), FieldType::Picture);
    t.addField(QStringLiteral("X"), FieldType::Text);
    t.appendRow({true, QDate(2024, 5, 1), QDateTime(QDate(2024, 5, 1), QTime(13, 5, 9)), QTime(7, 8, 9), 42,
                 -3, 1234.5, 0.1, QByteArray("\x01\x02\xff", 3), QStringLiteral("x")});
    t.appendRow({}); // every value null
    TMemTable2DotNetBuilder b(QStringLiteral("R"));
    b.AddTable(t);
    const QByteArray bytes = b.content();
    const QByteArray rows = bytes.mid(bytes.indexOf("</xs:schema>\r\n") + 14);
    EXPECT_EQ(rows.toStdString(), crlf({"<V>",
                                        "<B>1</B>",
                                        "<D>2024-05-01</D>",
                                        "<DT>2024-05-01T13:05:09</DT>",
                                        "<TM>0001-01-01T07:08:09</TM>",
                                        "<I>42</I>",
                                        "<S>-3</S>",
                                        "<F>1234.5</F>",
                                        "<C>0.1</C>",
                                        "<P>AQL/</P>",
                                        "<X>x</X>",
                                        "</V>",
                                        "<V>",
                                        "<B>0</B>",
                                        "<D>0001-01-01T00:00:00</D>",
                                        "<DT>0001-01-01T00:00:00</DT>",
                                        "<TM>0001-01-01T00:00:00</TM>",
                                        "<I>0</I>",
                                        "<S>0</S>",
                                        "<F>0</F>",
                                        "<C>0</C>",
                                        "<X></X>",
                                        "</V>",
                                        "</R>"})
                                      .toStdString());
    EXPECT_TRUE(bytes.contains("type=\"xs:boolean\"") && bytes.contains("type=\"xs:short\"") &&
                bytes.contains("type=\"xs:decimal\"") && bytes.contains("type=\"xs:base64Binary\""));

    // Read back typed; the left-out picture and the zero dates are null.
    const auto back = ReadDataSet(bytes);
    ASSERT_TRUE(back.dataSet) << back.error.toStdString();
    const MemTable& v = back.dataSet->tables.at(0);
    ASSERT_EQ(v.rowCount(), 2);
    EXPECT_EQ(v.value(0, QStringLiteral("B")).toBool(), true);
    EXPECT_EQ(v.value(0, QStringLiteral("D")).toDateTime().date(), QDate(2024, 5, 1));
    EXPECT_EQ(v.value(0, QStringLiteral("DT")).toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(13, 5, 9)));
    EXPECT_EQ(v.value(0, QStringLiteral("I")).toLongLong(), 42);
    EXPECT_DOUBLE_EQ(v.value(0, QStringLiteral("F")).toDouble(), 1234.5);
    EXPECT_EQ(v.value(0, QStringLiteral("P")).toByteArray(), QByteArray("\x01\x02\xff", 3));
    EXPECT_TRUE(v.value(1, QStringLiteral("P")).isNull());
    EXPECT_TRUE(v.value(1, QStringLiteral("D")).isNull());
    EXPECT_EQ(v.value(1, QStringLiteral("B")).toBool(), false);
}

TEST(DataSetWriter, RelationsShareConstraintsPerParentField) {
    MemTable sklady(QStringLiteral("mtTiskSklady")), skupiny(QStringLiteral("mtTiskSkupiny")),
        zasoby(QStringLiteral("mtTiskZasoby"));
    sklady.addField(QStringLiteral("ID"), FieldType::Integer);
    skupiny.addField(QStringLiteral("ID"), FieldType::Integer);
    skupiny.addField(QStringLiteral("Sklad"), FieldType::Integer);
    zasoby.addField(QStringLiteral("Skupina"), FieldType::Integer);
    zasoby.addField(QStringLiteral("Sklad"), FieldType::Integer);
    TMemTable2DotNetBuilder b(QStringLiteral("ReportDataset"));
    b.AddTable(sklady);
    b.AddTable(skupiny);
    b.AddTable(zasoby);
    b.AddRelation(QStringLiteral("Sklady_Skupiny"), QStringLiteral("mtTiskSklady"), QStringLiteral("ID"),
                  QStringLiteral("mtTiskSkupiny"), QStringLiteral("Sklad"));
    b.AddRelation(QStringLiteral("Skupiny_Zasoby"), QStringLiteral("mtTiskSkupiny"), QStringLiteral("ID"),
                  QStringLiteral("mtTiskZasoby"), QStringLiteral("Skupina"));
    b.AddRelation(QStringLiteral("Sklady_Zasoby"), QStringLiteral("mtTiskSklady"), QStringLiteral("ID"),
                  QStringLiteral("mtTiskZasoby"), QStringLiteral("Sklad"));
    const QByteArray bytes = b.content();
    const QByteArray constraints = crlf({"</xs:complexType>",
                                         "<xs:unique name=\"C0\">",
                                         "<xs:selector xpath=\".//mtTiskSklady\" />",
                                         "<xs:field xpath=\"ID\" />",
                                         "</xs:unique>",
                                         "<xs:unique name=\"C1\">",
                                         "<xs:selector xpath=\".//mtTiskSkupiny\" />",
                                         "<xs:field xpath=\"ID\" />",
                                         "</xs:unique>",
                                         "<xs:keyref name=\"Sklady_Skupiny\" refer=\"C0\">",
                                         "<xs:selector xpath=\".//mtTiskSkupiny\" />",
                                         "<xs:field xpath=\"Sklad\" />",
                                         "</xs:keyref>",
                                         "<xs:keyref name=\"Skupiny_Zasoby\" refer=\"C1\">",
                                         "<xs:selector xpath=\".//mtTiskZasoby\" />",
                                         "<xs:field xpath=\"Skupina\" />",
                                         "</xs:keyref>",
                                         "<xs:keyref name=\"Sklady_Zasoby\" refer=\"C0\">",
                                         "<xs:selector xpath=\".//mtTiskZasoby\" />",
                                         "<xs:field xpath=\"Sklad\" />",
                                         "</xs:keyref>",
                                         "</xs:element>",
                                         "</xs:schema>",
                                         "</ReportDataset>"});
    EXPECT_TRUE(bytes.endsWith(constraints)) << bytes.toStdString();

    const auto back = ReadDataSet(bytes);
    ASSERT_TRUE(back.dataSet);
    ASSERT_EQ(back.dataSet->relations.size(), 3u);
    EXPECT_EQ(back.dataSet->relations[1].parentTable, QStringLiteral("mtTiskSkupiny"));
    EXPECT_EQ(back.dataSet->relations[1].childField, QStringLiteral("Skupina"));
    EXPECT_EQ(back.dataSet->relations[2].parentTable, QStringLiteral("mtTiskSklady"));
}

TEST(DataSetWriter, TakesAFilteredCopyWhenTheTableIsAdded) {
    MemTable t(QStringLiteral("N"));
    t.addField(QStringLiteral("I"), FieldType::Integer);
    for (int i = 1; i <= 10; ++i)
        t.appendRow({i});
    t.setFilter([](const MemTable& m, int row) { return m.value(row, 0).toInt() % 3 == 0; });
    TMemTable2DotNetBuilder b(QStringLiteral("R"));
    b.AddTable(t);
    t.set(2, 0, 99); // after the copy: must not reach the file
    t.clearFilter();
    const QByteArray bytes = b.content();
    EXPECT_EQ(bytes.count("<N>"), 3);
    EXPECT_TRUE(bytes.contains("<I>3</I>\r\n</N>\r\n<N>\r\n<I>6</I>\r\n</N>\r\n<N>\r\n<I>9</I>"));
    EXPECT_FALSE(bytes.contains("<I>99</I>"));
}

TEST(DataSetWriter, SaveWritesTheFileOrReportsWhy) {
    QTemporaryDir dir;
    TMemTable2DotNetBuilder b(QStringLiteral("SystemDataset"));
    b.AddTable(SystemInfoTable(SystemInfo{}));
    const QString path = dir.filePath(QStringLiteral("{A-B}"));
    ASSERT_TRUE(b.SaveToFile(path)) << b.lastError().toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), b.content());

    const QString bad = dir.filePath(QStringLiteral("missing/folder/file"));
    EXPECT_FALSE(b.SaveToFile(bad));
    EXPECT_TRUE(b.lastError().startsWith(QStringLiteral("Při ukládání souboru ") + bad +
                                         QStringLiteral(" došlo k chybě. ")))
        << b.lastError().toStdString();
    EXPECT_GT(b.lastError().size(),
              (QStringLiteral("Při ukládání souboru ") + bad + QStringLiteral(" došlo k chybě. ")).size());
}

TEST(DataSetReader, ReadsFilesOfTheSameLayoutWrittenElsewhere) {
    // Indented, in the Central European code page, booleans as words, a date with its zone, a
    // field left out of a row and a field the schema does not declare.
    const QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n"
        "<ReportDataset>\n"
        "  <xs:schema id=\"ReportDataset\" xmlns=\"\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\">\n"
        "    <xs:element name=\"ReportDataset\" msdata:IsDataSet=\"true\">\n"
        "      <xs:complexType><xs:choice minOccurs=\"0\" maxOccurs=\"unbounded\">\n"
        "        <xs:element name=\"mtSeznamAdres\"><xs:complexType><xs:sequence>\n"
        "          <xs:element name=\"Nazev\" msdata:Caption=\"Název firmy\" type=\"xs:string\" "
        "minOccurs=\"0\" />\n"
        "          <xs:element name=\"Aktivni\" type=\"xs:boolean\" minOccurs=\"0\" />\n"
        "          <xs:element name=\"Znacka\" type=\"xs:dateTime\" minOccurs=\"0\" />\n"
        "          <xs:element name=\"ID\" type=\"xs:int\" minOccurs=\"0\" />\n"
        "        </xs:sequence></xs:complexType></xs:element>\n"
        "      </xs:choice></xs:complexType>\n"
        "    </xs:element>\n"
        "  </xs:schema>\n"
        "  <mtSeznamAdres>\n    <Nazev>Žluťoučký kůň s.r.o.</Nazev>\n    <Aktivni>true</Aktivni>\n"
        "    <Znacka>2024-05-01T08:30:00+02:00</Znacka>\n    <ID>7</ID>\n    <Navic>x</Navic>\n  "
        "</mtSeznamAdres>\n"
        "  <mtSeznamAdres>\n    <ID>8</ID>\n  </mtSeznamAdres>\n"
        "</ReportDataset>\n");
    QStringEncoder encoder("windows-1250");
    ASSERT_TRUE(encoder.isValid());
    const QByteArray bytes = encoder.encode(xml);
    const auto r = ReadDataSet(bytes);
    ASSERT_TRUE(r.dataSet) << r.error.toStdString();
    const MemTable* t = r.dataSet->table(QStringLiteral("mtseznamadres"));
    ASSERT_TRUE(t);
    ASSERT_EQ(t->rowCount(), 2);
    EXPECT_EQ(t->value(0, QStringLiteral("Nazev")).toString(), QStringLiteral("Žluťoučký kůň s.r.o."));
    EXPECT_EQ(t->fields()[0].caption, QStringLiteral("Název firmy"));
    EXPECT_TRUE(t->value(0, QStringLiteral("Aktivni")).toBool());
    EXPECT_EQ(t->value(0, QStringLiteral("Znacka")).toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(8, 30)));
    EXPECT_EQ(t->value(0, QStringLiteral("Navic")).toString(), QStringLiteral("x"));
    EXPECT_TRUE(t->value(1, QStringLiteral("Nazev")).isNull());
    EXPECT_EQ(t->value(1, QStringLiteral("ID")).toLongLong(), 8);
}

TEST(DataSetReader, DamagedFilesGiveAReason) {
    const QByteArray good = SystemDataSet(SystemInfo{}).content();
    const QByteArray cases[] = {
        QByteArray(),
        good.left(good.size() / 2),
        QByteArray("<?xml version=\"1.0\"?><a><b></a>"),
        QByteArray("\x00\x01garbage", 9),
    };
    for (const QByteArray& bytes : cases) {
        const auto r = ReadDataSet(bytes);
        EXPECT_FALSE(r.dataSet) << bytes.toStdString();
        EXPECT_FALSE(r.error.isEmpty());
    }
    // Well-formed but without the table the report program needs.
    const auto other = ReadDataSet("<SystemDataset><Jine><A>1</A></Jine></SystemDataset>");
    ASSERT_TRUE(other.dataSet);
    QString error;
    EXPECT_FALSE(ReadSystemInfo(*other.dataSet, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace

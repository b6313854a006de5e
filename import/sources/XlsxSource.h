#pragma once

#include "import/sources/Source.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace orv::importing {

class XmlPart;
struct ZipArchive;

// An Office Open XML workbook (.xlsx): one table per worksheet, in the
// workbook's order.  Told by its content, not its name.  A sheet is read as
// a stream from the archive, so memory is one chunk, one row and the
// workbook's shared strings.  Every part is inflated under a ceiling (a zip
// bomb is refused) and XML carrying a DTD is refused, so entity tricks never
// reach the parser.
class XlsxSource final : public FileSource {
public:
    explicit XlsxSource(QString path);
    ~XlsxSource() override;

    // Checks the archive and reads the sheet list, shared strings and styles.
    bool open();

    // True when the file's first bytes are those of a zip archive holding a
    // workbook, whatever its name.
    static bool looksLikeWorkbook(const QString& path);

    QStringList tables() const override;
    QString defaultTable() const override;
    bool openTable(const QString& table, bool header = true) override;
    QStringList columns() const override { return columns_; }
    Read readRow(Row& row) override;
    qint64 rowNumber() const override { return rowNumber_; }

private:
    struct Sheet {
        QString name;
        QString part;
    };
    enum class Parsed { Row, End, Failed };

    struct Relationship {
        QString target;
        // The last word of its type: "worksheet", "sharedStrings", ...
        QString kind;
    };
    bool readRelationships(const QString& part, QHash<QString, Relationship>& byId,
                           QHash<QString, QString>& byKind);
    bool readWorkbook(const QString& part);
    bool readSharedStrings(const QString& part);
    bool readStyles(const QString& part);
    bool failPart(const XmlPart& xml);
    Parsed parseRow(Row& row, qint64& number);
    bool parseCell(Row& row, qint64 number, std::size_t& rowBytes);
    Value cellValue(const QString& type, int style, const QString& raw, qint64 number, const QString& ref);

    std::unique_ptr<ZipArchive> zip_;
    bool opened_ = false;

    QList<Sheet> sheets_;
    int activeSheet_ = 0;
    bool date1904_ = false;
    QStringList sharedStrings_;
    // Per cell style: whether its number format shows a date.
    QList<bool> dateStyles_;

    std::unique_ptr<XmlPart> sheet_;
    bool header_ = true;
    QStringList columns_;
    qint64 rowNumber_ = 0;
    qint64 nextRow_ = 1;
    std::size_t rowsRead_ = 0;
    bool sheetDone_ = false;
    // A row read ahead while the empty rows before it are handed out.
    bool pending_ = false;
    Row pendingRow_;
    qint64 pendingNumber_ = 0;
};

} // namespace orv::importing

#pragma once

#include "import/sources/Source.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace orv::importing {

class XmlPart;
struct ZipArchive;

// An OpenDocument spreadsheet (.ods): one table per sheet, in the file's
// order, the sheet it was saved on first offered.  Cells carry their own
// type and value, so no styles are read.  Sheets end in long runs of
// repeated empty rows and cells; those are counted, never expanded, and the
// ones at the end of a row or a sheet are dropped.
class OdsSource final : public FileSource {
public:
    explicit OdsSource(QString path);
    ~OdsSource() override;

    bool open();

    // True when the file is a zipped OpenDocument spreadsheet, whatever its
    // name.
    static bool looksLikeSpreadsheet(const QString& path);

    QStringList tables() const override { return sheets_; }
    QString defaultTable() const override;
    bool openTable(const QString& table, bool header = true) override;
    QStringList columns() const override { return columns_; }
    Read readRow(Row& row) override;
    qint64 rowNumber() const override { return rowNumber_; }

private:
    enum class Parsed { Row, End, Failed };

    bool failPart(const XmlPart& xml);
    bool readSheetNames();
    bool readActiveSheet();
    Parsed parseRow(Row& row, qint64& number, qint64& repeat);
    bool parseCell(Row& row, qint64 repeat, qint64& emptyBefore, std::size_t& rowBytes);

    std::unique_ptr<ZipArchive> zip_;
    bool opened_ = false;
    QStringList sheets_;
    QString active_;

    std::unique_ptr<XmlPart> content_;
    bool header_ = true;
    QStringList columns_;
    qint64 rowNumber_ = 0;
    // The sheet row the next parsed row starts at, and the next handed out.
    qint64 parsedTo_ = 1;
    qint64 nextRow_ = 1;
    std::size_t rowsRead_ = 0;
    bool sheetDone_ = false;
    // A row read ahead, handed out after the empty rows before it, as many
    // times as it repeats.
    bool pending_ = false;
    Row pendingRow_;
    qint64 pendingNumber_ = 0;
    qint64 pendingRepeat_ = 0;
};

} // namespace orv::importing

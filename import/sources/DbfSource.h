#pragma once

#include "import/sources/Source.h"
#include "import/sources/TextEncoding.h"

#include <QByteArray>

#include <memory>
#include <vector>

namespace orv::importing {

// A dBase table: one table named after the file, its fields as the columns.
// The header is checked against the file size before the dBase library reads
// it, because the library trusts the counts and lengths it finds there.
class DbfSource final : public FileSource {
public:
    explicit DbfSource(QString path);
    ~DbfSource() override;

    // Checks the header and settles the code page.
    bool open();

    Encoding encoding() const { return encoding_; }

    QStringList tables() const override;
    QString defaultTable() const override;
    // A dBase table always names its fields; the header flag does not apply.
    bool openTable(const QString& table, bool header = true) override;
    QStringList columns() const override { return columns_; }
    Read readRow(Row& row) override;
    qint64 rowNumber() const override { return rowNumber_; }

private:
    struct Field {
        QByteArray name;
        char type = 'C';
        int offset = 0; // in the record, after the deletion flag
        int width = 0;
    };
    struct Closer {
        void operator()(void* handle) const;
    };

    // The refusal, with the open file let go.
    bool fail(const QString& cause);
    bool checkHeader(const QByteArray& head, qint64 fileSize);
    Encoding codePage(unsigned char languageDriver) const;
    bool convert(const Field& field, QByteArrayView bytes, Value& value);

    Encoding encoding_ = Encoding::Windows1250;
    std::unique_ptr<TextDecoder> decoder_;
    std::unique_ptr<void, Closer> handle_;
    std::vector<Field> fields_;
    qint64 recordCount_ = 0;
    int recordLength_ = 0;
    bool opened_ = false;
    bool tableOpen_ = false;
    QStringList columns_;
    qint64 next_ = 0;
    qint64 rowNumber_ = 0;
};

} // namespace orv::importing

#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <zip.h>

namespace orv::importing {

namespace zipparts {
inline constexpr qint64 kChunk = 64 * 1024;
// Inflated bytes of one part of the archive.  A sheet of the largest price
// list is a fraction of this.
inline constexpr quint64 kMaxPartBytes = 256ULL * 1024 * 1024;
// XML compresses about tenfold; beyond this ratio a large part is a bomb.
inline constexpr quint64 kMaxRatio = 500;
inline constexpr quint64 kRatioFrom = 8ULL * 1024 * 1024;
} // namespace zipparts

struct ZipArchive {
    zip_t* zip = nullptr;
    ~ZipArchive() {
        if (zip)
            zip_discard(zip);
    }
};

// One XML part of the archive read as a stream: inflated a chunk at a time
// under the part ceiling, and refused at the first DTD.
class XmlPart {
public:
    explicit XmlPart(QString name) : name(std::move(name)) {}
    ~XmlPart() {
        if (file_)
            zip_fclose(file_);
    }

    // False with cause() set when the part cannot be read; a missing part is
    // not an error here (exists() tells).
    bool open(zip_t* zip) {
        const zip_int64_t index = zip_name_locate(zip, name.toUtf8().constData(), 0);
        if (index < 0)
            return true;
        exists_ = true;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, zip_uint64_t(index), 0, &st) != 0)
            return setCause(QStringLiteral("část %1 nelze rozbalit, archiv je poškozený.").arg(name));
        if ((st.valid & ZIP_STAT_SIZE) && (st.valid & ZIP_STAT_COMP_SIZE)) {
            declared_ = st.size;
            sizeKnown_ = true;
            if (st.size > zipparts::kMaxPartBytes ||
                (st.size > zipparts::kRatioFrom &&
                 st.size / qMax<quint64>(st.comp_size, 1) > zipparts::kMaxRatio))
                return tooLarge();
        }
        file_ = zip_fopen_index(zip, zip_uint64_t(index), 0);
        if (!file_)
            return setCause(QStringLiteral("část %1 nelze rozbalit, archiv je poškozený.").arg(name));
        return true;
    }

    bool exists() const { return exists_; }
    const QString& cause() const { return cause_; }

    // The next token; Invalid with cause() set on any fault.
    QXmlStreamReader::TokenType next() {
        if (!cause_.isEmpty())
            return QXmlStreamReader::Invalid;
        for (;;) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::DTD) {
                setCause(
                    QStringLiteral("část %1 obsahuje deklaraci typu dokumentu (DTD), kterou sešit mít nesmí.")
                        .arg(name));
                return QXmlStreamReader::Invalid;
            }
            if (token != QXmlStreamReader::Invalid)
                return token;
            if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError || atEnd_ || !file_) {
                setCause(QStringLiteral("část %1 není platné XML (řádek %2, znak %3).")
                             .arg(name)
                             .arg(xml.lineNumber())
                             .arg(xml.columnNumber()));
                return QXmlStreamReader::Invalid;
            }
            if (!feed())
                return QXmlStreamReader::Invalid;
        }
    }

    // Text of the element just started, up to its end; nested elements are
    // passed over.
    bool readText(QString& out, std::size_t limit) {
        int depth = 0;
        for (;;) {
            switch (next()) {
            case QXmlStreamReader::Invalid:
                return false;
            case QXmlStreamReader::StartElement:
                ++depth;
                break;
            case QXmlStreamReader::EndElement:
                if (depth-- == 0)
                    return true;
                break;
            case QXmlStreamReader::Characters:
                if (depth == 0) {
                    out += xml.text();
                    if (std::size_t(out.size()) > limit)
                        return setCause(
                            QStringLiteral("část %1 má text delší než %2 znaků.").arg(name).arg(limit));
                }
                break;
            default:
                break;
            }
        }
    }

    bool skipElement() {
        int depth = 0;
        for (;;) {
            const QXmlStreamReader::TokenType token = next();
            if (token == QXmlStreamReader::Invalid)
                return false;
            if (token == QXmlStreamReader::StartElement)
                ++depth;
            else if (token == QXmlStreamReader::EndElement && depth-- == 0)
                return true;
        }
    }

    bool setCause(const QString& cause) {
        if (cause_.isEmpty())
            cause_ = cause;
        return false;
    }

    const QString name;
    QXmlStreamReader xml;

private:
    bool tooLarge() {
        return setCause(
            QStringLiteral(
                "část %1 je po rozbalení příliš velká (sešit je poškozený nebo záměrně nafouknutý).")
                .arg(name));
    }

    bool feed() {
        QByteArray chunk(zipparts::kChunk, Qt::Uninitialized);
        const zip_int64_t got = zip_fread(file_, chunk.data(), zip_uint64_t(chunk.size()));
        if (got < 0)
            return setCause(QStringLiteral("část %1 nelze rozbalit, archiv je poškozený.").arg(name));
        if (got == 0) {
            atEnd_ = true;
            return true;
        }
        inflated_ += quint64(got);
        // The stated size may lie; the bytes actually inflated decide.
        if (inflated_ > zipparts::kMaxPartBytes || (sizeKnown_ && inflated_ > declared_))
            return tooLarge();
        chunk.truncate(qsizetype(got));
        xml.addData(chunk);
        return true;
    }

    zip_file_t* file_ = nullptr;
    bool exists_ = false;
    bool atEnd_ = false;
    bool sizeKnown_ = false;
    quint64 declared_ = 0;
    quint64 inflated_ = 0;
    QString cause_;
};

// A short entry such as an OpenDocument media type, or null when it is
// missing, unreadable or longer than max bytes.
QByteArray readShortEntry(zip_t* zip, const char* name, qint64 max);

// Opens a workbook archive after the checks every zipped format shares; on
// failure returns null and sets the cause.
zip_t* openWorkbookArchive(const QString& path, const QString& kind, QString& cause);

} // namespace orv::importing

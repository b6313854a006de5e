#include "backup/Archive.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace orv::backup {

namespace {

zip_t* zipOf(void* p) {
    return static_cast<zip_t*>(p);
}

QString codeText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

struct WriteState {
    const ArchiveProgress* progress;
    bool stopRequested = false;
};

void onProgress(zip_t*, double done, void* ud) {
    auto* state = static_cast<WriteState*>(ud);
    if (*state->progress && !(*state->progress)(static_cast<int>(done * 100.0)))
        state->stopRequested = true;
}

int onCancel(zip_t*, void* ud) {
    return static_cast<WriteState*>(ud)->stopRequested ? 1 : 0;
}

constexpr qint64 kChunk = 256 * 1024;

} // namespace

bool IsSafeEntryName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // Folder separators of either system, a drive letter ("C:x") and
        // control characters have no place in a bare file name.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20 ||
            c.unicode() == 0x7f)
            return false;
    }
    return true;
}

ArchiveWrite WriteArchive(const QString& path, const std::vector<ArchiveSource>& entries,
                          const ArchiveProgress& progress, QString* error) {
    auto failWith = [&](const QString& text) {
        if (error)
            *error = text;
        return ArchiveWrite::Failed;
    };
    // An archive holds password hashes and purchase prices: only its owner
    // may read it.  The library keeps the mode of the file it replaces, so
    // the file is made first, exclusively and private, and then filled.
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return failWith(QString::fromLocal8Bit(std::strerror(errno)));
    ::close(fd);
    int code = 0;
    zip_t* za = zip_open(name.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        QFile::remove(path);
        return failWith(codeText(code));
    }
    const auto failWithout = [&](const QString& text) {
        zip_discard(za);
        QFile::remove(path);
        return failWith(text);
    };
    for (const ArchiveSource& e : entries) {
        if (!IsSafeEntryName(e.name))
            return failWithout(QStringLiteral("nepřípustný název položky ") + e.name);
        zip_source_t* src =
            e.file.isEmpty()
                ? zip_source_buffer(za, e.bytes.constData(), static_cast<zip_uint64_t>(e.bytes.size()), 0)
                : zip_source_file(za, QFile::encodeName(e.file).constData(), 0, -1);
        if (!src) {
            const QString text = QString::fromUtf8(zip_strerror(za));
            return failWithout(e.file.isEmpty() ? text : e.file + QStringLiteral(": ") + text);
        }
        const zip_int64_t index =
            zip_file_add(za, e.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(src);
            return failWithout(QString::fromUtf8(zip_strerror(za)));
        }
        if (zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9) != 0)
            return failWithout(QString::fromUtf8(zip_strerror(za)));
    }
    // The state outlives zip_close (the library calls back until then).
    auto state = std::make_unique<WriteState>();
    state->progress = &progress;
    zip_register_progress_callback_with_state(za, 0.01, onProgress, nullptr, state.get());
    zip_register_cancel_callback_with_state(za, onCancel, nullptr, state.get());
    if (zip_close(za) != 0) {
        const bool stopped = zip_error_code_zip(zip_get_error(za)) == ZIP_ER_CANCELLED;
        const QString text = QString::fromUtf8(zip_strerror(za));
        zip_discard(za);
        QFile::remove(path); // the empty file made above; the library removes its own temporary file
        if (stopped)
            return ArchiveWrite::Stopped;
        return failWith(text);
    }
    return ArchiveWrite::Written;
}

ArchiveReader::~ArchiveReader() {
    if (m_zip)
        zip_discard(zipOf(m_zip));
}

bool ArchiveReader::open(const QString& path, QString* error) {
    if (m_zip) {
        zip_discard(zipOf(m_zip));
        m_zip = nullptr;
    }
    m_entries.clear();
    m_path = path;
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za) {
        if (error)
            *error = codeText(code);
        return false;
    }
    m_zip = za;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0) {
            if (error)
                *error = QString::fromUtf8(zip_strerror(za));
            return false;
        }
        ArchiveEntry e;
        e.name = QString::fromUtf8(st.name ? st.name : "");
        e.size = (st.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(st.size) : -1;
        e.crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
        m_entries.push_back(e);
    }
    return true;
}

int ArchiveReader::find(const QString& name) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

std::optional<QString> ArchiveReader::unsafeName() const {
    for (const ArchiveEntry& e : m_entries)
        if (!IsSafeEntryName(e.name))
            return e.name;
    return std::nullopt;
}

template <class Sink> bool ArchiveReader::stream(int index, Sink&& sink, QString* error) const {
    auto failWith = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!m_zip || index < 0 || index >= static_cast<int>(m_entries.size()))
        return failWith(QStringLiteral("položka nenalezena"));
    const qint64 declared = m_entries[static_cast<std::size_t>(index)].size;
    if (declared < 0)
        return failWith(QStringLiteral("velikost položky není uvedena"));
    zip_file_t* zf = zip_fopen_index(zipOf(m_zip), static_cast<zip_uint64_t>(index), 0);
    if (!zf)
        return failWith(QString::fromUtf8(zip_strerror(zipOf(m_zip))));
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    qint64 total = 0;
    while (true) {
        const zip_int64_t n = zip_fread(zf, buffer.get(), kChunk);
        if (n < 0) {
            const QString text = QString::fromUtf8(zip_file_strerror(zf));
            zip_fclose(zf);
            return failWith(text);
        }
        if (n == 0)
            break;
        total += n;
        // An entry that grows past what it declared is refused before the
        // surplus is written anywhere.
        if (total > declared) {
            zip_fclose(zf);
            return failWith(QStringLiteral("položka je delší, než uvádí archiv"));
        }
        if (!sink(buffer.get(), n)) {
            zip_fclose(zf);
            return false;
        }
    }
    const int closed = zip_fclose(zf);
    if (closed != 0)
        return failWith(codeText(closed));
    if (total != declared)
        return failWith(QStringLiteral("položka je kratší, než uvádí archiv"));
    return true;
}

std::optional<QByteArray> ArchiveReader::read(int index, qint64 limit, QString* error) const {
    if (index >= 0 && index < static_cast<int>(m_entries.size()) &&
        m_entries[static_cast<std::size_t>(index)].size > limit) {
        if (error)
            *error = QStringLiteral("položka je příliš velká");
        return std::nullopt;
    }
    QByteArray bytes;
    if (!stream(
            index,
            [&bytes](const char* data, qint64 n) {
                bytes.append(data, n);
                return true;
            },
            error))
        return std::nullopt;
    return bytes;
}

bool ArchiveReader::extract(int index, int fd, QString* error) const {
    auto systemError = [&] {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    };
    const bool ok = stream(
        index,
        [&](const char* data, qint64 n) {
            while (n > 0) {
                const ssize_t written = ::write(fd, data, static_cast<size_t>(n));
                if (written < 0 && errno == EINTR)
                    continue;
                if (written <= 0)
                    return systemError();
                data += written;
                n -= written;
            }
            return true;
        },
        error);
    if (!ok)
        return false;
    if (::fsync(fd) != 0)
        return systemError();
    return true;
}

bool ArchiveReader::sameAsFile(int index, const QString& file, QString* error) const {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    bool differs = false;
    std::unique_ptr<char[]> other(new char[kChunk]);
    const bool ok = stream(
        index,
        [&](const char* data, qint64 n) {
            if (in.read(other.get(), n) != n ||
                std::memcmp(other.get(), data, static_cast<std::size_t>(n)) != 0)
                differs = true;
            return !differs;
        },
        error);
    if (differs || (ok && !in.atEnd())) {
        if (error)
            *error = QStringLiteral("obsah položky se liší od zálohovaného souboru");
        return false;
    }
    return ok;
}

} // namespace orv::backup

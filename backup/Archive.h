#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace orv::backup {

// Standard ZIP archives through libzip: deflate at level 9, every entry
// under its bare file name.

// No backup of ours holds more entries (the description, two databases and
// the reports of the print folder).
inline constexpr std::size_t kArchiveEntryLimit = 5000;

struct ArchiveSource {
    QString name;     // entry name, no folder part
    QString file;     // read from this file, or
    QByteArray bytes; // these bytes when file is empty
};

// Percent 0-100 of the compression; false asks the library to stop.
using ArchiveProgress = std::function<bool(int percent)>;

enum class ArchiveWrite { Written, Stopped, Failed };

// Writes a new archive at `path` (which must not exist) with the entries in
// the order given.  On anything but Written no file of that name is left.
ArchiveWrite WriteArchive(const QString& path, const std::vector<ArchiveSource>& entries,
                          const ArchiveProgress& progress, QString* error);

struct ArchiveEntry {
    QString name;
    qint64 size = 0; // uncompressed, as the archive declares it
    quint32 crc = 0;
};

// An archive opened for reading.
class ArchiveReader {
public:
    ArchiveReader() = default;
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // False with the library's text when the file is no readable archive.
    bool open(const QString& path, QString* error);
    const std::vector<ArchiveEntry>& entries() const { return m_entries; }
    // The entry named `name` (letter case ignored), or -1.
    int find(const QString& name) const;

    // The first entry name that could leave the folder it is extracted to
    // (a folder part, "..", an absolute path, a drive letter, a control
    // character), or nothing when every name is a bare file name.
    std::optional<QString> unsafeName() const;

    // The whole entry in memory, refused when it declares more than `limit`
    // bytes.  Reading to the end checks its CRC.
    std::optional<QByteArray> read(int index, qint64 limit, QString* error) const;
    // Streams the entry into the open file `fd` (one the caller has just
    // created) and flushes it to the disk.  Never writes more than the entry
    // declares; reading to the end checks its CRC.  On failure the caller
    // removes the file.
    bool extract(int index, int fd, QString* error) const;
    // Reads the entry to the end (CRC checked) and compares it with `file`.
    bool sameAsFile(int index, const QString& file, QString* error) const;

private:
    template <class Sink> bool stream(int index, Sink&& sink, QString* error) const;
    void* m_zip = nullptr;
    QString m_path;
    std::vector<ArchiveEntry> m_entries;
};

// True when `name` is a bare file name that cannot leave its folder.
bool IsSafeEntryName(const QString& name);

} // namespace orv::backup

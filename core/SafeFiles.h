#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <functional>
#include <optional>

namespace orv {

// Whoever can write into the shared data folder can plant symbolic links,
// pipes and second names of files there.  The files the program keeps in
// the folder are opened so that none of these leads it to a file elsewhere
// on the workstation, and the folders it works in are walked by descriptor,
// one real folder at a time.

// The errno of a file refused below.  It is what open() with O_NOFOLLOW gives
// for a link, so one test covers both.
inline constexpr int kNotPlainFileError = ELOOP;

// "Soubor … není obyčejný soubor – data nelze bezpečně použít."
QString NotPlainFileText(const QString& path);
// "Složka … není obyčejná složka – data nelze bezpečně použít."
QString NotPlainFolderText(const QString& path);

// A regular file with at most one name.  No name at all: another
// workstation removed it after it was opened, which the callers notice by
// comparing the path with the descriptor.
bool IsPlainFile(const struct stat& st);

// Opens a file of the data folder.  O_NOFOLLOW and O_CLOEXEC are added, and
// O_NONBLOCK for the open itself (a planted pipe must not stop the
// program); the file must be plain (IsPlainFile), otherwise -1 with errno
// kNotPlainFileError.  O_TRUNC is never passed on: only a file the program
// has just created may be cut, and a file just created is empty.
int OpenPlainFile(const QByteArray& path, int flags, mode_t mode = 0666);
int OpenPlainFileAt(int folderFd, const QByteArray& name, int flags, mode_t mode = 0666);
// The check of OpenPlainFile for a descriptor opened elsewhere: returns fd
// with O_NONBLOCK cleared, or closes it and returns -1 with errno set.
int AcceptPlainFile(int fd);

// A folder opened once.  Every name below is one component relative to its
// descriptor and is never followed when it is a symbolic link, so a link
// planted in the folder cannot lead an operation outside, however the path
// strings read.
class SafeFolder {
public:
    SafeFolder() = default;
    ~SafeFolder();
    SafeFolder(SafeFolder&& other) noexcept;
    SafeFolder& operator=(SafeFolder&& other) noexcept;
    SafeFolder(const SafeFolder&) = delete;
    SafeFolder& operator=(const SafeFolder&) = delete;

    // The folder the user chose.  A link in its own path is followed: that
    // one was chosen, not planted.
    static SafeFolder open(const QString& path);
    // The real folder `name` inside this one; not open (error ELOOP or
    // ENOTDIR) when the name is a link or no folder.
    SafeFolder folder(const QString& name) const;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // errno of a failed open.
    int error() const { return m_error; }
    // The folder's path ending with "/", for messages and for the engine,
    // which opens databases by name.
    const QString& path() const { return m_path; }
    QString pathOf(const QString& name) const { return m_path + name; }

    // What `name` is, a link taken as itself; nothing when it does not exist.
    std::optional<struct stat> status(const QString& name) const;
    bool exists(const QString& name) const { return status(name).has_value(); }
    // The entry named like `name` when only the letter case differs, else `name`.
    QString existingName(const QString& name) const;
    // Every name in the folder but "." and "..".
    QStringList entries() const;

    int openFile(const QString& name, int flags, mode_t mode = 0666) const;
    bool makeFolder(const QString& name, mode_t mode = 0777) const;
    // Removes the name itself (a link, not what it points to).  True also
    // when there was nothing to remove.
    bool removeFile(const QString& name) const;
    // Removes an empty folder; true also when there was none.
    bool removeFolder(const QString& name) const;
    bool sync() const;

private:
    int m_fd = -1;
    int m_error = 0;
    QString m_path;
};

// renameat: the name moves, never what a link points to.
bool RenameBetween(const SafeFolder& from, const QString& fromName, const SafeFolder& to,
                   const QString& toName);
// Replaces the file `name` of `folder` whole: `write` fills a new file
// beside it (its descriptor), which then takes the name by renameat, so a
// link planted under the name is replaced, never written through, and
// nobody sees half a file.  A name that exists but is no plain file
// (IsPlainFile) is refused before anything is written, errno
// kNotPlainFileError.  False with errno set; nothing is left behind.
bool ReplaceFileIn(const SafeFolder& folder, const QString& name, const std::function<bool(int fd)>& write);
// Writes all of `bytes` to `fd`; false with errno set.
bool WriteAll(int fd, const char* bytes, qsizetype size);

// linkat without following: a second name of the file `fromName` itself.
bool LinkBetween(const SafeFolder& from, const QString& fromName, const SafeFolder& to, const QString& toName);

} // namespace orv

/*
 * Wraps POSIX descriptor calls so that files and folders in the shared data folder are reached one
 * name at a time, relative to an open folder descriptor. SafeFolder holds that descriptor, the
 * folder's path for messages and the errno of a failed open. open() starts from the chosen path,
 * folder() descends one component, and every name-taking method rejects anything that is not a
 * single component. OpenPlainFileAt and AcceptPlainFile refuse links, non-regular files and files
 * with extra names, setting kNotPlainFileError. ReplaceFileIn builds on these: it writes a
 * temporary file beside the target and renames it into place.
 */
#include "core/SafeFiles.h"

#include <QFile>
#include <QUuid>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace orv {

namespace {

QByteArray nameBytes(const QString& name) {
    // Converts to the local 8-bit file-name encoding that Qt uses for the file system; every name
    // handed to an *at call goes through here.
    return QFile::encodeName(name);
}

// One component: no separator, not "." or "..".
bool isOneComponent(const QString& name) {
    // The NUL test matters because the bytes are passed on as a C string, where a NUL would cut
    // the name short; "x\0y" is refused rather than becoming "x".
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace

QString NotPlainFileText(const QString& path) {
    return QStringLiteral("Soubor ") + path +
           QStringLiteral(" není obyčejný soubor – data nelze bezpečně použít.");
}

QString NotPlainFolderText(const QString& path) {
    return QStringLiteral("Složka ") + path +
           QStringLiteral(" není obyčejná složka – data nelze bezpečně použít.");
}

bool IsPlainFile(const struct stat& st) {
    // An st_nlink of 0 also passes, which covers a file already unlinked; 2 or more means a second
    // name exists, and the file is refused.
    return S_ISREG(st.st_mode) && st.st_nlink <= 1;
}

int AcceptPlainFile(int fd) {
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // errno is saved around close(), which may overwrite it, so the caller still sees the
        // fstat failure.
        const int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    if (!IsPlainFile(st)) {
        ::close(fd);
        errno = kNotPlainFileError;
        return -1;
    }
    // O_NONBLOCK was only needed so the open would not wait on a pipe. It is cleared so later
    // reads and writes on the regular file block normally. If F_GETFL fails, the flags are left
    // alone.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

int OpenPlainFile(const QByteArray& path, int flags, mode_t mode) {
    return OpenPlainFileAt(AT_FDCWD, path, flags, mode);
}

int OpenPlainFileAt(int folderFd, const QByteArray& name, int flags, mode_t mode) {
    // O_TRUNC is stripped so an existing file is never cut at open. O_NOFOLLOW makes openat fail
    // with ELOOP on a link, the same errno as kNotPlainFileError.
    flags = (flags & ~O_TRUNC) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    return AcceptPlainFile(::openat(folderFd, name.constData(), flags, mode));
}

SafeFolder::~SafeFolder() {
    if (m_fd >= 0)
        ::close(m_fd);
}

SafeFolder::SafeFolder(SafeFolder&& other) noexcept
    : m_fd(other.m_fd), m_error(other.m_error), m_path(std::move(other.m_path)) {
    // Leaving other at -1 keeps its destructor from closing the descriptor now owned here.
    other.m_fd = -1;
}

SafeFolder& SafeFolder::operator=(SafeFolder&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far is closed before taking over the other one. The self-check
        // keeps x = std::move(x) from closing its own fd.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_error = other.m_error;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

SafeFolder SafeFolder::open(const QString& path) {
    SafeFolder f;
    // m_path always ends with a slash, so "/data" becomes "/data/", while the open uses the path
    // exactly as given.
    f.m_path = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    f.m_fd = ::open(nameBytes(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (f.m_fd < 0)
        f.m_error = errno;
    return f;
}

SafeFolder SafeFolder::folder(const QString& name) const {
    SafeFolder f;
    f.m_path = m_path + name + QLatin1Char('/');
    if (m_fd < 0 || !isOneComponent(name)) {
        // A child of an unopened folder inherits that folder's error, and a bad name gives EINVAL
        // without any system call; m_path is still set so messages can name it.
        f.m_error = m_fd < 0 ? m_error : EINVAL;
        return f;
    }
    // O_NONBLOCK: a pipe planted under the name is refused, not waited for.
    f.m_fd = ::openat(m_fd, nameBytes(name).constData(),
                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (f.m_fd < 0)
        f.m_error = errno;
    return f;
}

std::optional<struct stat> SafeFolder::status(const QString& name) const {
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW describes a link itself. Any failure, not only ENOENT, yields nullopt,
    // so exists() is then false too.
    if (m_fd < 0 || !isOneComponent(name) ||
        ::fstatat(m_fd, nameBytes(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return st;
}

QStringList SafeFolder::entries() const {
    QStringList names;
    if (m_fd < 0)
        return names;
    // A descriptor of its own, so the listing starts at the beginning.
    const int fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return names;
    // fdopendir takes over fd on success, after which only closedir closes it; on failure the
    // descriptor is closed by hand.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    while (const dirent* e = ::readdir(dir)) {
        // Names come in whatever order readdir returns and are decoded with the same encoding that
        // nameBytes uses.
        const QString name = QFile::decodeName(e->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
    }
    ::closedir(dir);
    return names;
}

QString SafeFolder::existingName(const QString& name) const {
    // An exact match wins. Otherwise the first case-insensitive match in listing order is
    // returned, so asking for "global.mdb" when only "Global.MDB" exists gives "Global.MDB".
    if (exists(name))
        return name;
    for (const QString& entry : entries())
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return name;
}

int SafeFolder::openFile(const QString& name, int flags, mode_t mode) const {
    if (m_fd < 0 || !isOneComponent(name)) {
        // EBADF for an unopened folder, EINVAL for a name that is not one component.
        errno = m_fd < 0 ? EBADF : EINVAL;
        return -1;
    }
    return OpenPlainFileAt(m_fd, nameBytes(name), flags, mode);
}

bool SafeFolder::makeFolder(const QString& name, mode_t mode) const {
    // An existing name (EEXIST) counts as failure, unlike the two remove methods.
    return m_fd >= 0 && isOneComponent(name) && ::mkdirat(m_fd, nameBytes(name).constData(), mode) == 0;
}

bool SafeFolder::removeFile(const QString& name) const {
    if (m_fd < 0 || !isOneComponent(name))
        return false;
    // ENOENT counts as done, so removing a name twice is not an error. Flag 0 unlinks a link
    // itself and fails on a folder.
    return ::unlinkat(m_fd, nameBytes(name).constData(), 0) == 0 || errno == ENOENT;
}

bool SafeFolder::removeFolder(const QString& name) const {
    if (m_fd < 0 || !isOneComponent(name))
        return false;
    return ::unlinkat(m_fd, nameBytes(name).constData(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

bool SafeFolder::sync() const {
    // fsync on the folder descriptor makes entry changes, such as a rename, durable.
    return m_fd >= 0 && ::fsync(m_fd) == 0;
}

bool RenameBetween(const SafeFolder& from, const QString& fromName, const SafeFolder& to,
                   const QString& toName) {
    if (!from.isOpen() || !to.isOpen() || !isOneComponent(fromName) || !isOneComponent(toName)) {
        errno = EINVAL;
        return false;
    }
    // An existing toName is replaced atomically, and each name resolves against its own folder's
    // descriptor.
    return ::renameat(from.fd(), nameBytes(fromName).constData(), to.fd(), nameBytes(toName).constData()) ==
           0;
}

bool WriteAll(int fd, const char* bytes, qsizetype size) {
    qsizetype written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, bytes + written, static_cast<size_t>(size - written));
        // An interrupted write is retried. A write of 0 bytes while bytes remain is reported as
        // ENOSPC, so a false result always comes with an errno.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        // A partial write advances the offset and the loop writes the rest.
        written += n;
    }
    return true;
}

bool ReplaceFileIn(const SafeFolder& folder, const QString& name, const std::function<bool(int fd)>& write) {
    if (!folder.isOpen() || !isOneComponent(name)) {
        errno = folder.isOpen() ? EINVAL : folder.error();
        return false;
    }
    // Checked before anything is created, so a link or a second name under the target is refused
    // at once; a missing name is fine.
    if (const std::optional<struct stat> st = folder.status(name); st && !IsPlainFile(*st)) {
        errno = kNotPlainFileError;
        return false;
    }
    // For "Data.ini" this gives ".Data.ini." followed by the first 12 hex digits of a fresh UUID
    // and ".tmp".
    const QString temp = QStringLiteral(".") + name + QLatin1Char('.') +
                         QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".tmp");
    // O_EXCL: if an entry with that temporary name already exists, the open fails rather than
    // reusing it.
    const int fd = folder.openFile(temp, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return false;
    // Closes the file, removes the temporary name and only then sets errno, because removeFile may
    // change it.
    const auto abandon = [&](int code) {
        ::close(fd);
        folder.removeFile(temp);
        errno = code;
        return false;
    };
    // Cleared so that a callback which fails without setting errno is reported as EIO.
    errno = 0;
    if (!write(fd))
        return abandon(errno ? errno : EIO);
    // The new content is on disk before it takes the name.
    if (::fsync(fd) != 0)
        return abandon(errno);
    // After close the descriptor is gone whether or not close failed, so abandon, which would
    // close it again, is not used here.
    if (::close(fd) != 0) {
        const int code = errno;
        folder.removeFile(temp);
        errno = code;
        return false;
    }
    // Checked again just before: what was planted meanwhile is refused as well.
    if (const std::optional<struct stat> st = folder.status(name); st && !IsPlainFile(*st)) {
        folder.removeFile(temp);
        errno = kNotPlainFileError;
        return false;
    }
    if (!RenameBetween(folder, temp, folder, name)) {
        const int code = errno;
        folder.removeFile(temp);
        errno = code;
        return false;
    }
    // The result of the folder sync does not change the return value, because the rename has
    // already taken effect.
    folder.sync();
    return true;
}

bool LinkBetween(const SafeFolder& from, const QString& fromName, const SafeFolder& to, const QString& toName) {
    if (!from.isOpen() || !to.isOpen() || !isOneComponent(fromName) || !isOneComponent(toName)) {
        errno = EINVAL;
        return false;
    }
    // Flags 0 means a link named fromName gets a second name itself, not its target.
    return ::linkat(from.fd(), nameBytes(fromName).constData(), to.fd(), nameBytes(toName).constData(), 0) ==
           0;
}

} // namespace orv

/*
 * Gives the process one private temporary folder and writes new files into it without following
 * links or overwriting. makeFolder tries $XDG_RUNTIME_DIR first, and only when it passes
 * isPrivateFolder, then the system temporary path. It accepts a created folder only if that folder
 * passes the same test again. PrivateTempFolder makes the folder once through a function-local
 * static, and that static's destructor removes it at exit.
 */
#include "core/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

// A folder only the user can enter: a real folder (not a link), the user's
// own, without rights for the group or others.
bool isPrivateFolder(const QString& path) {
    struct stat st {};
    // lstat, not stat, so a link pointing at a folder is judged as the link itself and refused.
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    // 077 masks every group and other permission bit; a single one of them set, such as 0750,
    // makes the folder not private.
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

std::unique_ptr<QTemporaryDir> makeFolder() {
    QStringList bases;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && isPrivateFolder(QDir::cleanPath(runtime)))
        bases << QDir::cleanPath(runtime);
    bases << QDir::tempPath();
    for (const QString& base : bases) {
        // mkdtemp: a new folder of a random name, mode 0700.
        auto dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/orvelan-XXXXXX"));
        // The new folder is tested again, so a base whose folder turns out to be a link,
        // foreign-owned or group-accessible falls through to the next base.
        if (dir->isValid() && isPrivateFolder(dir->path()))
            return dir;
    }
    return nullptr;
}

} // namespace

QString PrivateTempFolder() {
    // Made once, on the first call; when making fails, the null pointer stays, and every later
    // call returns an empty string.
    static const std::unique_ptr<QTemporaryDir> folder = makeFolder();
    return folder ? folder->path() + QLatin1Char('/') : QString();
}

bool WriteNewPrivateFile(const QString& path, const QByteArray& bytes, QString* error) {
    const QByteArray name = QFile::encodeName(path);
    // Turns an errno value into the Czech message, when a message was asked for, and always yields
    // false.
    const auto fail = [&](int code) {
        if (error)
            *error = QStringLiteral("Soubor %1 nelze vytvořit: %2")
                         .arg(path, QString::fromLocal8Bit(std::strerror(code)));
        return false;
    };
    // O_EXCL with O_CREAT fails on any existing name, O_NOFOLLOW refuses a link in the last
    // component, and 0600 limits the new file to the owner.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(errno);
    qsizetype done = 0;
    // write may store fewer bytes than asked, so the loop continues from `done` until every byte
    // is written.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        // An interrupted call wrote nothing, so it is retried without advancing.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so ENOSPC stands in as the reason.
            const int code = n < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(name.constData());
            return fail(code);
        }
        done += n;
    }
    // A failing close can still mean lost data, so the file is removed then too.
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(name.constData());
        return fail(code);
    }
    return true;
}

} // namespace orv

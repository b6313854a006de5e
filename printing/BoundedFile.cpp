/*
 * Reads a whole file into memory under a size cap and returns either its bytes or a Czech message
 * naming the file. The file is opened without blocking and without following a link as its last
 * component, then checked with fstat on that same descriptor, so the type and size tested are
 * those of the file actually opened. It is then read in a loop up to the size fstat reported.
 */
#include "printing/BoundedFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::printing {

namespace {

// Turns a byte count into megabytes with one decimal and a decimal comma, e.g. 1572864 bytes gives
// "1,5".
QString megabytes(qint64 bytes) {
    return QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 1).replace(QLatin1Char('.'),
                                                                                            QLatin1Char(','));
}

} // namespace

BoundedRead ReadBoundedFile(const QString& path, qint64 maxBytes) {
    const auto refuse = [&](const QString& why) { return BoundedRead{std::nullopt, why}; };
    const auto notRegular = [&] {
        return refuse(QStringLiteral("Soubor %1 nelze číst: není to běžný soubor (ale složka, zařízení, roura "
                                     "nebo odkaz).")
                          .arg(path));
    };
    // O_NONBLOCK keeps the open of a FIFO with no writer from waiting. O_NOFOLLOW makes a link as
    // the last component fail with ELOOP, which is reported as not a regular file. O_CLOEXEC keeps
    // the descriptor out of started programs.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        const int code = errno;
        if (code == ELOOP)
            return notRegular();
        return refuse(QStringLiteral("Soubor %1 nelze otevřít: %2")
                          .arg(path, QString::fromLocal8Bit(std::strerror(code))));
    }
    // Closes the descriptor on every return after the open, the refusals included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return notRegular();
    // A file of exactly maxBytes is still accepted; the size is checked before any buffer is
    // allocated.
    if (st.st_size > maxBytes)
        return refuse(QStringLiteral("Soubor %1 je příliš velký (%2 MB, nejvýše %3 MB).")
                          .arg(path, megabytes(st.st_size), megabytes(maxBytes)));
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(st.st_size));
    qsizetype done = 0;
    // A file that grows while it is read stops at the size it had.
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
        // A read interrupted by a signal is retried rather than reported.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return refuse(QStringLiteral("Soubor %1 nelze přečíst: %2")
                              .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        if (n == 0)
            break;
        done += n;
    }
    // A file that shrank after fstat ends early at 278; truncating drops the unfilled tail.
    bytes.truncate(done);
    return {std::move(bytes), {}};
}

} // namespace orv::printing

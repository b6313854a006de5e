/*
 * Turns stored document links into paths and copies documents into an owner's shared folder below
 * the data folder. A link starting with the placeholder names a file in the folder DocumentFolder
 * builds. ResolveDocumentLink expands such a link and checks, through the canonical paths from
 * expectedRealFolder and LiesDirectlyIn, that the file really lies in that folder.
 * CopyDocumentToSharedFolder makes all its checks, reports each refusal through the session's
 * message port and asks before replacing an entry. It then calls copyFile, which writes a
 * temporary file beside the target and renames it over the target.
 */
#include "core/DocumentLinks.h"

#include "core/Paths.h"
#include "core/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

const QString& placeholder() {
    // Built once from the UTF-16 constant; its size is the prefix length that sharedName skips, so
    // a placeholder in any letter case is cut off the same way.
    static const QString text = QString::fromUtf16(kSharedFolderPlaceholder);
    return text;
}

// A stored link holds at most 255 characters after the placeholder.
QString sharedName(const QString& link) {
    // For the placeholder followed by "report.pdf" this gives "report.pdf"; any characters beyond
    // 255 after the placeholder are dropped.
    return link.mid(placeholder().size(), 255);
}

// The real path `folder` (below the data folder) must have: the data folder's
// real path and then the folder's own components.  A link anywhere below the
// data folder would change the real path, so a folder that differs leads
// somewhere else.
QString expectedRealFolder(const Session& session, const QString& folder) {
    // Empty when the data folder is empty or does not exist (canonicalFilePath is then empty), or
    // when `folder` does not start with it, compared without regard to case.
    const QString data = NormaliseFolder(session.dataFolder);
    const QString dataReal = QFileInfo(data).canonicalFilePath();
    if (data.isEmpty() || dataReal.isEmpty() || !folder.startsWith(data, Qt::CaseInsensitive))
        return {};
    // With data "/srv/data/" whose real path is "/mnt/x/data" and folder
    // "/srv/data/Dokumenty/F/7/", the result is "/mnt/x/data/Dokumenty/F/7"; cleanPath removes the
    // doubled and the trailing "/".
    return QDir::cleanPath(dataReal + QLatin1Char('/') + folder.mid(data.size()));
}

bool folderIsWhatItClaims(const Session& session, const QString& folder) {
    const QString expected = expectedRealFolder(session, folder);
    // canonicalFilePath resolves every link and is empty for a missing folder, so both a link
    // below the data folder and a missing folder fail the comparison.
    return !expected.isEmpty() && QFileInfo(folder).canonicalFilePath() == expected;
}

// Present in the folder in any form, a dangling link included.
bool entryExists(const QString& path) {
    // lstat does not follow a final link, so a dangling link counts as present, whereas
    // QFileInfo::exists would report it missing.
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString linkOutsideText(const QString& path, const QString& folder) {
    return QStringLiteral("Dokument %1 neleží ve sdílené složce %2 (odkaz vede jinam) - z bezpečnostních "
                          "důvodů ho nelze otevřít ani zkopírovat.")
        .arg(path, folder);
}

// Owns one POSIX descriptor and closes it on destruction or reset; copying is deleted so the
// descriptor is closed only once. close() returns the result of closing, so copyFile can count a
// failed close as a failed copy.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    void reset(int fd) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

enum class CopyResult { Copied, NotRegular, Failed };

// Reads `source` (a regular file, opened without waiting, so a FIFO or a
// device never blocks; a shared source also without following a link) into
// a new file beside `target`, created exclusively, and renames it over the
// target: an entry already there, a link included, is replaced, never
// written through.
CopyResult copyFile(const QString& source, bool noFollow, const QString& target) {
    const QByteArray from = QFile::encodeName(source);
    // O_NONBLOCK keeps the open from waiting on a FIFO; with O_NOFOLLOW a link as the last
    // component fails with ELOOP, which is reported as NotRegular.
    Fd in(::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (noFollow ? O_NOFOLLOW : 0)));
    if (in.get() < 0)
        return errno == ELOOP ? CopyResult::NotRegular : CopyResult::Failed;
    struct stat st {};
    if (::fstat(in.get(), &st) != 0)
        return CopyResult::Failed;
    // The type is checked on the open descriptor, so the file checked is the file read.
    if (!S_ISREG(st.st_mode))
        return CopyResult::NotRegular;
    // Blocking mode is restored for reading the regular file; if F_GETFL fails, the flags stay as
    // they are.
    const int flags = ::fcntl(in.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(in.get(), F_SETFL, flags & ~O_NONBLOCK);

    const QFileInfo targetInfo(target);
    QByteArray temp;
    Fd out;
    // Up to 16 random names are tried in the target's own folder, so rename does not cross
    // folders. O_EXCL with O_NOFOLLOW never reuses an existing entry or follows a link. EEXIST
    // moves on to the next name, and any other error ends the copy.
    for (int attempt = 0; attempt < 16 && out.get() < 0; ++attempt) {
        temp = QFile::encodeName(targetInfo.absolutePath() + QStringLiteral("/.orvelan-%1.tmp").arg(
                                                                QRandomGenerator::global()->generate64(), 0, 36));
        out.reset(::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (out.get() < 0 && errno != EEXIST)
            return CopyResult::Failed;
    }
    if (out.get() < 0)
        return CopyResult::Failed;
    bool ok = true;
    char buffer[1 << 16];
    // Reads retry on EINTR; the inner loop writes a short write's remainder from `done` onward,
    // and a write of zero bytes counts as failure.
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out.get(), buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    // close() stands first so it always runs, and its failure fails the copy.
    ok = out.close() && ok;
    // rename replaces whatever entry has the target name, a link included, without writing through
    // it; on any failure the temporary file is unlinked.
    if (ok && ::rename(temp.constData(), QFile::encodeName(target).constData()) != 0)
        ok = false;
    if (!ok) {
        ::unlink(temp.constData());
        return CopyResult::Failed;
    }
    return CopyResult::Copied;
}

} // namespace

bool IsSharedFolderLink(const QString& link) {
    return link.startsWith(placeholder(), Qt::CaseInsensitive);
}

QString SharedFolderLink(const QString& fileName) {
    return placeholder() + fileName;
}

// For company "Firma" and offer 42 under data folder "/d/" this builds
// "/d/Dokumenty/Firma/Nabidky/42/" before resolveCaseInsensitive; an address omits "Nabidky/".
QString DocumentFolder(const Session& session, DocumentOwner owner, int ownerId) {
    QString folder =
        session.dataFolder + QStringLiteral("Dokumenty/") + session.companyName + QLatin1Char('/');
    if (owner == DocumentOwner::Offer)
        folder += QStringLiteral("Nabidky/");
    folder += QString::number(ownerId) + QLatin1Char('/');
    return resolveCaseInsensitive(folder);
}

QString ExpandDocumentLink(const Session& session, const QString& link, DocumentOwner owner, int ownerId) {
    if (!IsSharedFolderLink(link))
        return link;
    // A shared link becomes folder plus name; any other link is returned exactly as stored.
    return DocumentFolder(session, owner, ownerId) + sharedName(link);
}

QString SharedLinkNameRefusal(const QString& link) {
    if (!IsSharedFolderLink(link) || IsPlainFileName(sharedName(link)))
        return {};
    return QStringLiteral("Odkaz na dokument \"%1\" není platný: odkaz do sdílené složky smí obsahovat jen "
                          "název souboru (bez složek, \"..\" a řídicích znaků).")
        .arg(link);
}

DocumentLinkTarget ResolveDocumentLink(const Session& session, const QString& link, DocumentOwner owner,
                                       int ownerId) {
    DocumentLinkTarget t;
    const QString folder = DocumentFolder(session, owner, ownerId);
    // ownerFolder is filled in for non-shared links too.
    t.ownerFolder = expectedRealFolder(session, folder);
    t.shared = IsSharedFolderLink(link);
    if (!t.shared) {
        t.path = link;
        return t;
    }
    t.path = folder + sharedName(link);
    t.refusal = SharedLinkNameRefusal(link);
    // The name is checked first. Only an existing entry is compared with the real folder, so a
    // missing file gets no refusal here. A dangling link exists but has no canonical path, so it
    // is refused.
    if (t.refusal.isEmpty() && entryExists(t.path) && !LiesDirectlyIn(t.ownerFolder, t.path))
        t.refusal = linkOutsideText(t.path, folder);
    return t;
}

bool LiesDirectlyIn(const QString& realFolder, const QString& path) {
    // The parent of the file the path really names, links followed.
    const QString parent = QFileInfo(path).canonicalPath();
    // canonicalPath is empty for a missing file, so a missing file gives false; the comparison is
    // exact, letter case included.
    return !realFolder.isEmpty() && !parent.isEmpty() && parent == realFolder;
}

std::optional<QString> CopyDocumentToSharedFolder(const Session& session, const DocumentSource& source,
                                                  DocumentOwner owner, int ownerId) {
    // session.port must be set; it is dereferenced without a check.
    MessagePort& port = *session.port;
    const QString folder = DocumentFolder(session, owner, ownerId);
    const QString name = QFileInfo(source.path).fileName();
    const QString target = folder + name;
    bool refused = false;
    // The first checks are all made, so one document can show several reasons.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        port.error(
            QStringLiteral("Nelze vytvořit sdílený adresář %1 pro zkopírování dokumentu.").arg(folder));
        refused = true;
    } else if (!folderIsWhatItClaims(session, folder)) {
        port.error(QStringLiteral("Sdílený adresář %1 vede mimo datovou složku - z bezpečnostních důvodů do "
                                  "něj nelze dokument zkopírovat.")
                       .arg(folder));
        refused = true;
    }
    if (!QFileInfo::exists(source.path)) {
        port.error(
            QStringLiteral("Odkaz na dokument %1 již není platný (soubor fyzicky neexistuje) - nelze ho "
                           "proto zkopírovat do sdílené složky.")
                .arg(source.path));
        refused = true;
    } else if (source.sharedOwnerId != 0) {
        // A file of another card's shared folder: it must still be the one its link names there.
        const DocumentLinkTarget from =
            ResolveDocumentLink(session, SharedFolderLink(name), owner, source.sharedOwnerId);
        if (!from.refusal.isEmpty()) {
            port.error(from.refusal);
            refused = true;
        } else if (QFileInfo(from.path).absoluteFilePath() != QFileInfo(source.path).absoluteFilePath()) {
            port.error(linkOutsideText(source.path, DocumentFolder(session, owner, source.sharedOwnerId)));
            refused = true;
        }
    }
    // The name check runs only when no earlier check refused.
    if (!refused && !IsPlainFileName(name)) {
        port.error(QStringLiteral("Název souboru \"%1\" obsahuje řídicí znaky - dokument nelze zkopírovat do "
                                  "sdílené složky.")
                       .arg(name));
        refused = true;
    }
    // The same file is caught both by equal paths ignoring case and, when the target exists, by
    // equal canonical paths, as when it is reached through a link.
    if (source.path.compare(target, Qt::CaseInsensitive) == 0 ||
        (QFileInfo::exists(target) &&
         QFileInfo(source.path).canonicalFilePath() == QFileInfo(target).canonicalFilePath())) {
        port.error(QStringLiteral(
            "Zdrojový odkaz dokumentu je stejný jako cílový - nelze kopírovat soubor sám na sebe."));
        refused = true;
    }
    if (refused)
        return std::nullopt;
    // A dangling link or folder at the target also counts as existing and leads to the question.
    const bool replacing = entryExists(target);
    if (replacing &&
        !port.question(QStringLiteral("Soubor %1 již existuje, opravdu ho chcete přepsat ?").arg(target)))
        return std::nullopt;
    // Only a source from a shared folder is opened without following a link; a file the user chose
    // may be reached through one.
    switch (copyFile(source.path, source.sharedOwnerId != 0, target)) {
    case CopyResult::Copied:
        return SharedFolderLink(name);
    case CopyResult::NotRegular:
        port.error(QStringLiteral("%1 není běžný soubor (ale např. složka, zařízení nebo roura) - nelze ho "
                                  "zkopírovat do sdílené složky.")
                       .arg(source.path));
        return std::nullopt;
    case CopyResult::Failed:
        break;
    }
    // rename cannot replace a folder, so a folder at the target gets its own message.
    if (replacing && QFileInfo(target).isDir())
        port.error(QStringLiteral("Nelze přepsat soubor (dokument) %1.").arg(target));
    else
        port.error(QStringLiteral("Při kopírování souboru %1 na %2 došlo k chybě.").arg(source.path, target));
    return std::nullopt;
}

} // namespace orv

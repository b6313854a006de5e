/*
 * Path helpers for files in a data folder. NormaliseFolder turns folder text into a forward-slash
 * form that ends in '/'. resolveCaseInsensitive replaces each missing path part with an existing
 * entry that differs only in letter case, and fileInFolder joins the two. IsPlainFileName refuses
 * names that could point outside a folder. isInsideFolder compares real locations, with links
 * followed.
 */
#include "core/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace orv {

QString NormaliseFolder(const QString& text) {
    QString folder = text.trimmed();
    // Empty text stays empty and gets no '/', so fileInFolder("", name) gives just name.
    if (folder.isEmpty())
        return folder;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString resolveCaseInsensitive(const QString& path) {
    // A path that already exists is returned unchanged, without listing any directory.
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    QString normal = path;
    normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool absolute = normal.startsWith(QLatin1Char('/'));
    const bool trailing = normal.endsWith(QLatin1Char('/'));
    const QStringList parts = normal.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    bool resolving = true;
    // The path is walked part by part. The first part with no case-insensitive match stops
    // resolving, and the rest is appended as given. Example: "/Data/FIRMA.dbf" becomes
    // "/data/firma.dbf" when that file exists.
    for (const QString& part : parts) {
        QString next = current.isEmpty() || current.endsWith(QLatin1Char('/')) ? current + part
                                                                                 : current + QLatin1Char('/') + part;
        if (resolving && !QFileInfo::exists(next)) {
            const QDir dir(current.isEmpty() ? QStringLiteral(".") : current);
            QString match;
            const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QString& entry : entries) {
                // If several entries differ only in case, the first one in the listing order is
                // used.
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    match = entry;
                    break;
                }
            }
            if (match.isEmpty())
                resolving = false;
            else
                next = current.isEmpty() || current.endsWith(QLatin1Char('/')) ? current + match
                                                                                 : current + QLatin1Char('/') + match;
        }
        current = next;
    }
    // Splitting drops a trailing '/', so it is put back here.
    if (trailing && !current.endsWith(QLatin1Char('/')))
        current += QLatin1Char('/');
    return current;
}

QString fileInFolder(const QString& folder, const QString& name) {
    return resolveCaseInsensitive(NormaliseFolder(folder) + name);
}

bool IsPlainFileName(const QString& name) {
    // Any "..", even inside a name such as "a..b", is refused, and so is ".".
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

namespace {

// Where `path` really lies: its deepest existing part as the system resolves
// it (links followed), the rest appended.  Empty when a part is a link that
// leads nowhere: what would be written through it cannot be told.
QString realLocation(const QString& path) {
    // The loop climbs from the full path toward the root until a part exists, collecting the
    // missing tail in rest.
    QString head = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    for (;;) {
        const QFileInfo info(head);
        const QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty())
            return rest.isEmpty() ? canonical : QDir::cleanPath(canonical + QLatin1Char('/') + rest);
        if (info.isSymLink())
            return {};
        const qsizetype slash = head.lastIndexOf(QLatin1Char('/'));
        // With no '/' past the first character, the climb has reached the top: the cleaned path is
        // returned without resolution.
        if (slash <= 0)
            return QDir::cleanPath(head + QLatin1Char('/') + rest);
        rest = rest.isEmpty() ? head.mid(slash + 1) : head.mid(slash + 1) + QLatin1Char('/') + rest;
        head = head.left(slash);
    }
}

} // namespace

bool isInsideFolder(const QString& folder, const QString& path) {
    const QString base = realLocation(folder);
    const QString target = realLocation(path);
    // The '/' appended to base requires target to lie strictly below the folder: the folder itself
    // and "/dataX" for "/data" fail, and so does either location being empty.
    return !base.isEmpty() && !target.isEmpty() && target.startsWith(base + QLatin1Char('/'));
}

} // namespace orv

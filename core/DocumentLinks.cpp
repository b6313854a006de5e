#include "core/DocumentLinks.h"

#include "core/Paths.h"
#include "core/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orv {

namespace {

const QString& placeholder() {
    static const QString text = QString::fromUtf16(kSharedFolderPlaceholder);
    return text;
}

} // namespace

bool IsSharedFolderLink(const QString& link) {
    return link.startsWith(placeholder(), Qt::CaseInsensitive);
}

QString SharedFolderLink(const QString& fileName) {
    return placeholder() + fileName;
}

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
    // A stored link holds at most 255 characters after the placeholder.
    return DocumentFolder(session, owner, ownerId) + link.mid(placeholder().size(), 255);
}

std::optional<QString> CopyDocumentToSharedFolder(MessagePort& port, const QString& source,
                                                  const QString& folder) {
    const QString name = QFileInfo(source).fileName();
    const QString target = folder + name;
    bool refused = false;
    // The first three checks are all made, so one document can show several reasons.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        port.error(
            QStringLiteral("Nelze vytvořit sdílený adresář %1 pro zkopírování dokumentu.").arg(folder));
        refused = true;
    }
    if (!QFileInfo::exists(source)) {
        port.error(
            QStringLiteral("Odkaz na dokument %1 již není platný (soubor fyzicky neexistuje) - nelze ho "
                           "proto zkopírovat do sdílené složky.")
                .arg(source));
        refused = true;
    }
    if (source.compare(target, Qt::CaseInsensitive) == 0 ||
        (QFileInfo::exists(target) &&
         QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())) {
        port.error(QStringLiteral(
            "Zdrojový odkaz dokumentu je stejný jako cílový - nelze kopírovat soubor sám na sebe."));
        refused = true;
    }
    if (refused)
        return std::nullopt;
    if (QFileInfo::exists(target)) {
        if (!port.question(QStringLiteral("Soubor %1 již existuje, opravdu ho chcete přepsat ?").arg(target)))
            return std::nullopt;
        QFile::remove(target);
        if (QFileInfo::exists(target)) {
            port.error(QStringLiteral("Nelze přepsat soubor (dokument) %1.").arg(target));
            return std::nullopt;
        }
    }
    if (!QFile::copy(source, target) || !QFileInfo::exists(target)) {
        port.error(QStringLiteral("Při kopírování souboru %1 na %2 došlo k chybě.").arg(source, target));
        return std::nullopt;
    }
    return SharedFolderLink(name);
}

} // namespace orv

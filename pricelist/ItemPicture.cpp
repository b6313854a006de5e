#include "pricelist/ItemPicture.h"

#include "core/Paths.h"
#include "core/SafeFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orv::pricelist {

namespace {

// The store's folders below the data folder, outermost first; nullopt when the store does not lie
// inside it (after "." and ".." are resolved).
std::optional<QStringList> foldersBelow(const QString& dataFolder, const QString& store) {
    if (dataFolder.isEmpty())
        return std::nullopt;
    const QString data = QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath());
    const QString path = QDir::cleanPath(QFileInfo(store).absoluteFilePath());
    QString below;
    if (path.startsWith(data + QLatin1Char('/'))) {
        below = path.mid(data.size() + 1);
    } else {
        // The store may be spelled through the data folder's real path.
        const QString real = QFileInfo(data).canonicalFilePath();
        if (real.isEmpty() || !path.startsWith(real + QLatin1Char('/')))
            return std::nullopt;
        below = path.mid(real.size() + 1);
    }
    return below.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

QString PicturePath(const QString& folder, const QString& name) {
    if (folder.isEmpty() || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return {};
    // The store as it exists on disk, whatever letter case the setting spells it in.
    const QString store = resolveCaseInsensitive(NormaliseFolder(folder));
    const QString path = fileInFolder(store, name);
    if (!isInsideFolder(store, path))
        return {};
    return path;
}

QString StoredPictureName(const QString& fileName) {
    if (fileName.size() <= kPictureNameLength)
        return fileName;
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    QString extension = dot > 0 ? fileName.mid(dot) : QString();
    if (extension.size() >= kPictureNameLength)
        extension.clear(); // no room for a name: cut the whole
    return fileName.left(kPictureNameLength - extension.size()) + extension;
}

std::optional<QString> StorePicture(const QString& folder, const QString& dataFolder, const QString& source,
                                    MessagePort& port) {
    const QString cannotCreate = QStringLiteral("Nelze vytvořit adresář pro úložiště obrázků ") + folder;
    // An existing folder of another letter case is used, never a second one created beside it.
    const QString storePath = resolveCaseInsensitive(NormaliseFolder(folder));
    const std::optional<QStringList> below = foldersBelow(dataFolder, storePath);
    SafeFolder store;
    if (below) {
        // Folder by folder from the data folder: a link planted on the way is refused, not followed.
        store = SafeFolder::open(dataFolder);
        for (const QString& part : *below) {
            if (!store.isOpen())
                break;
            if (!store.exists(part))
                store.makeFolder(part);
            if (const std::optional<struct stat> st = store.status(part); st && S_ISLNK(st->st_mode)) {
                port.error(NotPlainFolderText(store.pathOf(part)));
                return std::nullopt;
            }
            store = store.folder(part);
        }
    } else {
        // A store outside the data folder was chosen in the settings on purpose ("Změnit"): the
        // folder is taken as set; the file inside it is still never written through a link.
        QDir().mkpath(storePath);
        store = SafeFolder::open(storePath);
    }
    if (!store.isOpen()) {
        port.error(cannotCreate);
        return std::nullopt;
    }
    const QString chosenName = QFileInfo(source).fileName();
    QString name = StoredPictureName(chosenName);
    if (name != chosenName)
        port.warning(
            QStringLiteral("Maximální délka názvu souboru včetně přípony je ") +
            QString::number(kPictureNameLength) +
            QStringLiteral(" znaků. Do interního úložiště obrázků bude soubor zkopírován s oříznutým "
                           "názvem \"") +
            name + QStringLiteral("\"."));
    // A file of the store that differs only in letter case is the same picture.
    name = store.existingName(name);
    const QString target = store.pathOf(name);
    const QString copyFailed = QStringLiteral("Při kopírování souboru ") + source + QStringLiteral(" na ") +
                               target + QStringLiteral(" došlo k chybě.");
    if (!IsPlainFileName(name)) {
        port.error(copyFailed);
        return std::nullopt;
    }
    if (QFileInfo(source).absoluteFilePath().compare(QFileInfo(target).absoluteFilePath(),
                                                     Qt::CaseInsensitive) == 0)
        return name;
    if (const std::optional<struct stat> st = store.status(name)) {
        if (!IsPlainFile(*st)) {
            port.error(NotPlainFileText(target));
            return std::nullopt;
        }
        if (!port.question(QStringLiteral("Soubor s názvem ") + name +
                           QStringLiteral(" již v úložišti obrázků existuje. Opravdu ho chcete přepsat?")))
            return std::nullopt;
    }

    QFile in(source);
    const bool copied = in.open(QIODevice::ReadOnly) && ReplaceFileIn(store, name, [&in](int fd) {
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(1 << 16);
            if (chunk.isEmpty()) {
                errno = EIO;
                return false;
            }
            if (!WriteAll(fd, chunk.constData(), chunk.size()))
                return false;
        }
        return in.error() == QFileDevice::NoError;
    });
    if (!copied) {
        port.error(errno == kNotPlainFileError && in.isOpen() ? NotPlainFileText(target) : copyFailed);
        return std::nullopt;
    }
    return name;
}

bool ClearPicture(QString& obrazek, MessagePort& port) {
    if (!port.question(QStringLiteral("Opravdu chcete zrušit odkaz na obrázek?")))
        return false;
    obrazek.clear();
    return true;
}

PictureState PictureStateOf(const QString& folder, const QString& name) {
    if (name.isEmpty())
        return PictureState::None;
    const QString path = PicturePath(folder, name);
    return !path.isEmpty() && QFileInfo(path).isFile() ? PictureState::Present : PictureState::Missing;
}

QString pictureMissingText() {
    return QStringLiteral("Soubor s obrázkem nebyl na disku nalezen!");
}

QString pictureStoreText(const QString& folder) {
    return QStringLiteral(
               "Program používá společné úložiště, do kterého kopíruje všechny nově přidané obrázky. "
               "Složka s úložištěm obrázků:\n\n") +
           folder;
}

} // namespace orv::pricelist

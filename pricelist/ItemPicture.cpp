#include "pricelist/ItemPicture.h"

#include "core/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace orv::pricelist {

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

std::optional<QString> StorePicture(const QString& folder, const QString& source, MessagePort& port) {
    // An existing folder of another letter case is used, never a second one created beside it.
    if (!QDir().mkpath(resolveCaseInsensitive(folder))) {
        port.error(QStringLiteral("Nelze vytvořit adresář pro úložiště obrázků ") + folder);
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
    const QString target = PicturePath(folder, name);
    if (target.isEmpty())
        return std::nullopt;
    // A file of the store that differs only in letter case is the same picture.
    name = QFileInfo(target).fileName();
    if (QFileInfo(source).absoluteFilePath().compare(QFileInfo(target).absoluteFilePath(),
                                                     Qt::CaseInsensitive) == 0)
        return name;
    if (QFileInfo::exists(target) &&
        !port.question(QStringLiteral("Soubor s názvem ") + name +
                       QStringLiteral(" již v úložišti obrázků existuje. Opravdu ho chcete přepsat?")))
        return std::nullopt;

    QFile in(source);
    QSaveFile out(target);
    bool copied = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly);
    while (copied && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        copied = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    copied = copied && in.error() == QFileDevice::NoError && out.commit();
    if (!copied) {
        out.cancelWriting();
        port.error(QStringLiteral("Při kopírování souboru ") + source + QStringLiteral(" na ") + target +
                   QStringLiteral(" došlo k chybě."));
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

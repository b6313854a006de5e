#include "import/sources/ZipPart.h"

#include <QFile>
#include <QFileInfo>

namespace orv::importing {

zip_t* openWorkbookArchive(const QString& path, const QString& kind, QString& cause) {
    const QFileInfo info(path);
    if (!info.exists()) {
        cause = QStringLiteral("soubor neexistuje.");
        return nullptr;
    }
    if (info.isDir()) {
        cause = QStringLiteral("je to složka, ne soubor.");
        return nullptr;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        cause = QStringLiteral("soubor nelze otevřít (%1).").arg(file.errorString());
        return nullptr;
    }
    const QByteArray magic = file.read(4);
    if (magic.isEmpty()) {
        cause = QStringLiteral("soubor je prázdný.");
        return nullptr;
    }
    if (magic != QByteArrayLiteral("PK\x03\x04") && magic != QByteArrayLiteral("PK\x05\x06")) {
        cause = kind;
        return nullptr;
    }
    file.close();
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!zip)
        cause = QStringLiteral("archiv sešitu je poškozený nebo neúplný.");
    return zip;
}

} // namespace orv::importing

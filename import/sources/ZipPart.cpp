#include "import/sources/ZipPart.h"

#include <QFile>
#include <QFileInfo>

namespace orv::importing {

QByteArray readShortEntry(zip_t* zip, const char* name, qint64 max) {
    zip_file_t* file = zip_fopen(zip, name, 0);
    if (!file)
        return {};
    QByteArray data(max + 1, Qt::Uninitialized);
    const zip_int64_t got = zip_fread(file, data.data(), zip_uint64_t(data.size()));
    zip_fclose(file);
    if (got < 0 || got > max)
        return {};
    data.truncate(qsizetype(got));
    return data;
}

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

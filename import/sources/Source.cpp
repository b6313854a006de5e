#include "import/sources/Source.h"

#include <QDir>

namespace orv::importing {

QStringList sheetColumnNames(const Row& firstRow) {
    QStringList names;
    names.reserve(firstRow.size());
    for (qsizetype i = 0; i < firstRow.size(); ++i) {
        const QString title = firstRow[i].toText().trimmed();
        names.append(title.isEmpty() ? QStringLiteral("F%1").arg(i + 1) : title);
    }
    return names;
}

bool FileSource::fail(const QString& cause) {
    failed_ = true;
    error_ = refusal(path_, cause);
    return false;
}

QString refusal(const QString& fileName, const QString& cause) {
    return QStringLiteral("Soubor \"%1\" nelze načíst: %2").arg(QDir::toNativeSeparators(fileName), cause);
}

} // namespace orv::importing

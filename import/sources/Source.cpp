#include "import/sources/Source.h"

#include <QDir>

namespace orv::importing {

QString refusal(const QString& fileName, const QString& cause) {
    return QStringLiteral("Soubor \"%1\" nelze načíst: %2").arg(QDir::toNativeSeparators(fileName), cause);
}

}  // namespace orv::importing

#include "tests/support/TempData.h"

#include <QFile>

namespace orv::test {

TempData::TempData() : m_dir(QDir::tempPath() + QStringLiteral("/orvelan-test-XXXXXX")) {}

QString TempData::path() const { return m_dir.path() + QLatin1Char('/'); }

QString TempData::createShared(const QString& name) const {
    const QString f = file(name);
    schema::CreateEmptyDatabase(f, schema::DatabaseKind::Shared);
    return f;
}

QString TempData::createCompany(const QString& name) const {
    const QString f = file(name);
    schema::CreateEmptyDatabase(f, schema::DatabaseKind::Company);
    return f;
}

QByteArray fileBytes(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace orv::test

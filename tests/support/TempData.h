#pragma once

#include "core/schema/Schema.h"

#include <QString>
#include <QTemporaryDir>

namespace orv::test {

// A temporary data folder, removed with the object.  path() ends with "/".
class TempData {
public:
    TempData();
    QString path() const;
    QString file(const QString& name) const { return path() + name; }

    // A fresh database of the current version, made from the schema.
    QString createShared(const QString& name = QStringLiteral("Global.MDB")) const;
    QString createCompany(const QString& name = QStringLiteral("DEMO.MDB")) const;

private:
    QTemporaryDir m_dir;
};

// Whole file content, for "nothing was written" checks.
QByteArray fileBytes(const QString& file);

} // namespace orv::test

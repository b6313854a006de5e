#include "core/db/Value.h"

#include "core/db/OleDate.h"

#include <cmath>

namespace orv::db {

QString Field::toString() const {
    if (!m_cell)
        return {};
    switch (m_cell->type) {
    case StorageType::Null:
        return {};
    case StorageType::Integer:
        return QString::number(m_cell->integer);
    case StorageType::Real:
        return QString::number(m_cell->real, 'g', 17);
    case StorageType::Text:
    case StorageType::Blob:
        return QString::fromUtf8(m_arena + m_cell->offset, m_cell->length);
    }
    return {};
}

qint64 Field::toInt() const {
    if (!m_cell)
        return 0;
    switch (m_cell->type) {
    case StorageType::Integer:
        return m_cell->integer;
    case StorageType::Real:
        return std::isfinite(m_cell->real) ? static_cast<qint64>(m_cell->real) : 0;
    case StorageType::Text:
        return toString().trimmed().toLongLong();
    default:
        return 0;
    }
}

double Field::toDouble() const {
    if (!m_cell)
        return 0.0;
    switch (m_cell->type) {
    case StorageType::Integer:
        return static_cast<double>(m_cell->integer);
    case StorageType::Real:
        return m_cell->real;
    case StorageType::Text:
        return toString().trimmed().toDouble();
    default:
        return 0.0;
    }
}

bool Field::toBool() const {
    if (!m_cell)
        return false;
    switch (m_cell->type) {
    case StorageType::Integer:
        return m_cell->integer != 0;
    case StorageType::Real:
        return m_cell->real != 0.0;
    case StorageType::Text: {
        const QString s = toString().trimmed();
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || (s.toLongLong() != 0);
    }
    default:
        return false;
    }
}

QByteArray Field::toBytes() const {
    if (!m_cell)
        return {};
    if (m_cell->type == StorageType::Text || m_cell->type == StorageType::Blob)
        return QByteArray(m_arena + m_cell->offset, m_cell->length);
    return toString().toUtf8();
}

QDateTime Field::toDateTime() const {
    if (isNull())
        return {};
    return fromOleDate(toDouble());
}

QVariant Field::toVariant() const {
    if (!m_cell)
        return {};
    switch (m_cell->type) {
    case StorageType::Null:
        return {};
    case StorageType::Integer:
        return QVariant::fromValue<qlonglong>(m_cell->integer);
    case StorageType::Real:
        return m_cell->real;
    case StorageType::Text:
        return toString();
    case StorageType::Blob:
        return toBytes();
    }
    return {};
}

} // namespace orv::db

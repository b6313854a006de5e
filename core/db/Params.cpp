/*
 * Keeps named statement values as name/value pairs in insertion order, each name stored without
 * its leading colon, so that lookups and the positional readers see the same key. set, value and
 * contains search linearly and compare names regardless of case; the constructor and append add
 * without searching, so a name given twice there is stored twice.
 */
#include "core/db/Params.h"

namespace orv::db {

Params::Params(std::initializer_list<std::pair<QString, QVariant>> values) {
    // A statement's values are listed once each; no search for duplicates.
    m_items.reserve(values.size());
    for (const auto& [name, value] : values)
        m_items.emplace_back(normalisedName(name), value);
}

QString Params::normalisedName(const QString& name) {
    // Only one leading colon is removed: "::a" becomes ":a".
    return name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
}

Params& Params::set(const QString& name, const QVariant& value) {
    const QString key = normalisedName(name);
    for (auto& item : m_items) {
        // Replacing in place keeps the name's first position and its stored spelling: set("A")
        // after "a" leaves the name "a".
        if (item.first.compare(key, Qt::CaseInsensitive) == 0) {
            item.second = value;
            return *this;
        }
    }
    m_items.emplace_back(key, value);
    return *this;
}

Params& Params::append(const QString& name, const QVariant& value) {
    m_items.emplace_back(normalisedName(name), value);
    return *this;
}

Params& Params::setNull(const QString& name) {
    return set(name, QVariant());
}

QVariant Params::value(const QString& name) const {
    const QString key = normalisedName(name);
    for (const auto& item : m_items)
        if (item.first.compare(key, Qt::CaseInsensitive) == 0)
            return item.second;
    return {};
}

bool Params::contains(const QString& name) const {
    const QString key = normalisedName(name);
    for (const auto& item : m_items)
        if (item.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace orv::db

#pragma once

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>
#include <vector>

namespace orv::db {

// Named statement parameters.  Statements write each parameter as a colon
// followed by its name and values are bound by that name, never by position.
// Supported values: null, bool (stored 0/1), integers, double, QString (an
// empty string stays empty text, distinct from null), QByteArray (blob),
// QDate/QDateTime (stored as OLE day count).
class Params {
public:
    Params() = default;
    // Each name once; set() replaces the value of a name already present.
    Params(std::initializer_list<std::pair<QString, QVariant>> values);

    Params& set(const QString& name, const QVariant& value);
    Params& setNull(const QString& name);
    // Appends a name the caller knows is not set yet, without searching.
    Params& append(const QString& name, const QVariant& value);

    bool isEmpty() const { return m_items.empty(); }
    std::size_t size() const { return m_items.size(); }
    const QString& nameAt(std::size_t i) const { return m_items[i].first; }
    const QVariant& valueAt(std::size_t i) const { return m_items[i].second; }
    // Null QVariant when the name is not set.
    QVariant value(const QString& name) const;
    bool contains(const QString& name) const;

    // Names compare without the leading colon and regardless of case, as the
    // engine's parameter names do.
    static QString normalisedName(const QString& name);

private:
    std::vector<std::pair<QString, QVariant>> m_items;
};

} // namespace orv::db

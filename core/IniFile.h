#pragma once

#include <QString>
#include <QStringList>

namespace orv {

// A Windows-style INI file ("[Section]" lines and "Key=Value" lines).
// Sections and keys are found without regard to letter case; writing a value
// keeps every other line of the file as it was.  Text is UTF-8.
class IniFile {
public:
    // False when the file is missing or unreadable; the content is then empty.
    bool load(const QString& path);
    // The same from bytes already read (an entry of an archive).
    void loadText(const QByteArray& bytes);
    // The file's content as save() writes it.
    QByteArray text() const;
    // Written whole to a temporary file and renamed into place.
    bool save(const QString& path) const;

    bool contains(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& fallback = {}) const;
    // "1"/"0" as written; any other integer counts as true when non-zero,
    // text that is no integer gives the fallback.
    bool boolValue(const QString& section, const QString& key, bool fallback) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    void setBool(const QString& section, const QString& key, bool value) {
        setValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
    }

private:
    // Index of the line holding key in section, or -1; sectionEnd receives
    // the index after the section's last line (or -1 when there is no such section).
    int find(const QString& section, const QString& key, int* sectionEnd = nullptr) const;
    QStringList m_lines;
};

} // namespace orv

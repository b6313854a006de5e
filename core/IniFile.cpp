#include "core/IniFile.h"

#include <QFile>
#include <QSaveFile>

namespace orv {

namespace {
bool isSectionLine(const QString& trimmed) {
    return trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
}
} // namespace

bool IniFile::load(const QString& path) {
    m_lines.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    loadText(f.readAll());
    return true;
}

void IniFile::loadText(const QByteArray& bytes) {
    m_lines.clear();
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_lines = text.split(QLatin1Char('\n'));
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

QByteArray IniFile::text() const {
    QByteArray bytes;
    for (const QString& line : m_lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

bool IniFile::save(const QString& path) const {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(text());
    return f.commit();
}

int IniFile::find(const QString& section, const QString& key, int* sectionEnd) const {
    bool inSection = false;
    int found = -1;
    if (sectionEnd)
        *sectionEnd = -1;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString t = m_lines[i].trimmed();
        if (isSectionLine(t)) {
            inSection = t.mid(1, t.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            if (inSection && sectionEnd)
                *sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (sectionEnd && !t.isEmpty())
            *sectionEnd = i + 1;
        const int eq = t.indexOf(QLatin1Char('='));
        if (eq > 0 && found < 0 && t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            found = i;
    }
    return found;
}

bool IniFile::contains(const QString& section, const QString& key) const {
    return find(section, key) >= 0;
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const {
    const int i = find(section, key);
    if (i < 0)
        return fallback;
    const QString& line = m_lines[i];
    return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}

bool IniFile::boolValue(const QString& section, const QString& key, bool fallback) const {
    if (!contains(section, key))
        return fallback;
    bool ok = false;
    const int n = value(section, key).trimmed().toInt(&ok);
    return ok ? n != 0 : fallback;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    int sectionEnd = -1;
    const int i = find(section, key, &sectionEnd);
    const QString line = key + QLatin1Char('=') + value;
    if (i >= 0) {
        m_lines[i] = line;
    } else if (sectionEnd >= 0) {
        m_lines.insert(sectionEnd, line);
    } else {
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines << QString();
        m_lines << QLatin1Char('[') + section + QLatin1Char(']') << line;
    }
}

} // namespace orv

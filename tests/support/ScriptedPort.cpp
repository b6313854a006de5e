#include "tests/support/ScriptedPort.h"

namespace orv::test {

void ScriptedPort::record(Kind kind, const QString& text) {
    m_log.push_back({kind, text});
    if (onShown)
        onShown(m_log.back());
}

bool ScriptedPort::question(const QString& text) {
    record(Kind::Question, text);
    if (m_answers.empty()) {
        ++m_unanswered;
        return false;
    }
    const bool yes = m_answers.front();
    m_answers.pop_front();
    return yes;
}

void ScriptedPort::informationWindow(const QString& heading, const QStringList& lines) {
    QString text = heading + QStringLiteral("\n\n");
    for (const QString& line : lines)
        text += QStringLiteral("• ") + line + QLatin1Char('\n');
    record(Kind::InformationWindow, text);
}

void ScriptedPort::showBusy(const QString& text, bool) {
    m_log.push_back({Kind::Busy, text});
    m_busyVisible = true;
}

QStringList ScriptedPort::shown() const {
    static const char* const names[] = {"information", "warning", "error", "question", "window", "busy"};
    QStringList out;
    for (const Message& m : m_log)
        if (m.kind != Kind::Busy)
            out << QLatin1String(names[static_cast<int>(m.kind)]) + QStringLiteral(": ") + m.text;
    return out;
}

QStringList ScriptedPort::texts(Kind kind) const {
    QStringList out;
    for (const Message& m : m_log)
        if (m.kind == kind)
            out << m.text;
    return out;
}

} // namespace orv::test

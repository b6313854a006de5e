#include "tests/support/ScriptedPort.h"

#include "core/db/Connection.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace orv::test {

void ScriptedPort::record(Kind kind, const QString& text) {
    m_log.push_back({kind, text});
    checkNoTransaction(m_log.back());
    if (onShown)
        onShown(m_log.back());
}

void ScriptedPort::checkNoTransaction(const Message& shown) const {
    for (const db::Connection* c : m_watched) {
        // The engine's own state as well: a transaction begun behind the
        // connection's back holds the lock just the same.
        const bool open = c->transactionDepth() != 0 || (c->isOpen() && !sqlite3_get_autocommit(c->handle()));
        if (open)
            ADD_FAILURE() << "shown inside a transaction: " << shown.text.toStdString();
    }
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

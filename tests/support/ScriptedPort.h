#pragma once

#include "core/Messages.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace orv::db {
class Connection;
}

namespace orv::test {

// Records every message the logic shows and answers its questions from a
// script, in order.  A question without a scripted answer is recorded and
// answered No, and unansweredQuestions() tells the test about it.
class ScriptedPort : public MessagePort {
public:
    enum class Kind { Information, Warning, Error, Question, InformationWindow, Busy };
    struct Message {
        Kind kind;
        QString text;
    };

    void answer(bool yes) { m_answers.push_back(yes); }

    void information(const QString& text) override { record(Kind::Information, text); }
    void warning(const QString& text) override { record(Kind::Warning, text); }
    void error(const QString& text) override { record(Kind::Error, text); }
    bool question(const QString& text) override;
    void informationWindow(const QString& heading, const QStringList& lines) override;
    void showBusy(const QString& text, bool abortable) override;
    void hideBusy() override { m_busyVisible = false; }

    const std::vector<Message>& log() const { return m_log; }
    // Messages other than the busy window, as "kind: text" lines.
    QStringList shown() const;
    QStringList texts(Kind kind) const;
    bool busyVisible() const { return m_busyVisible; }
    int unansweredQuestions() const { return m_unanswered; }
    void clear() { m_log.clear(); }

    // No message may wait for the user while this workstation holds a write
    // lock: every other workstation would wait with it.  From this call on,
    // a message shown while one of these connections is inside a
    // transaction fails the test.  The connections must outlive the port's
    // use (they are usually the session's, declared after the port).
    void failWhenShownInTransaction(std::vector<const db::Connection*> connections) {
        m_watched = std::move(connections);
    }

    // Called whenever a message box or the information window opens, while
    // it would be on the screen: tests look at what the program holds then
    // (an open transaction, a lock).
    std::function<void(const Message&)> onShown;

private:
    void record(Kind kind, const QString& text);

    void checkNoTransaction(const Message& shown) const;

    std::vector<Message> m_log;
    std::vector<const db::Connection*> m_watched;
    std::deque<bool> m_answers;
    bool m_busyVisible = false;
    int m_unanswered = 0;
};

} // namespace orv::test

#pragma once

#include <QString>
#include <QStringList>

namespace orv {

// The four message boxes, the information window and the busy window, as the
// logic sees them.  The desktop program draws them with Qt; tests answer them
// from a script; the command-line tool writes them to standard error.  Logic
// code decides the order of questions and messages, never how they look.
class MessagePort {
public:
    virtual ~MessagePort() = default;

    virtual void information(const QString& text) = 0;
    virtual void warning(const QString& text) = 0;
    virtual void error(const QString& text) = 0;
    // Yes/No question; only Yes (true) acts.
    virtual bool question(const QString& text) = 0;

    // Heading, an empty line, then one "• " line per finding.
    virtual void informationWindow(const QString& heading, const QStringList& lines) = 0;

    // Busy window: text is "what is being done\nprosím čekejte..."; abortable
    // shows the "<zrušit>" link that sets the process-wide abort request.
    virtual void showBusy(const QString& text, bool abortable = false) = 0;
    virtual void hideBusy() = 0;
};

// Process-wide abort request of long operations: the busy window's link sets
// it, an operation clears it when it starts and looks at it between steps.
namespace abort_request {
void clear();
void set();
bool isSet();
} // namespace abort_request

// Keeps the busy window up for a scope, hiding it on every way out.
class BusyScope {
public:
    BusyScope(MessagePort& port, const QString& text, bool abortable = false);
    ~BusyScope();
    void hide();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    MessagePort& m_port;
    bool m_shown = true;
};

} // namespace orv

#pragma once

// The message port of the report program: modal message boxes with Czech
// buttons over the editor's window.  The report program has no busy window;
// its work is quick.

#include "core/Messages.h"

#include <QPointer>
#include <QWidget>

namespace orv::report {

class MessageBoxPort : public MessagePort {
public:
    void setOwner(QWidget* owner) { m_owner = owner; }

    void information(const QString& text) override;
    void warning(const QString& text) override;
    void error(const QString& text) override;
    bool question(const QString& text) override;
    void informationWindow(const QString& heading, const QStringList& lines) override;
    void showBusy(const QString&, bool) override {}
    void hideBusy() override {}

private:
    int box(int icon, const QString& text, bool question);
    QPointer<QWidget> m_owner;
};

} // namespace orv::report

#pragma once

#include "core/Messages.h"

#include <QPointer>

#include "ui/TfrmWorking.h"

class QWidget;

namespace orv::ui {

// The message port drawn with Qt: modal message boxes with Czech buttons,
// the information window and the busy window.
class QtMessagePort : public MessagePort {
public:
    explicit QtMessagePort(QWidget* owner = nullptr);
    ~QtMessagePort() override;
    void setOwner(QWidget* owner) { m_owner = owner; }

    void information(const QString& text) override;
    void warning(const QString& text) override;
    void error(const QString& text) override;
    bool question(const QString& text) override;
    void informationWindow(const QString& heading, const QStringList& lines) override;
    void showBusy(const QString& text, bool abortable) override;
    void hideBusy() override;

private:
    void box(int icon, const QString& title, const QString& text);
    QWidget* dialogParent() const;
    QPointer<QWidget> m_owner;
    QPointer<TfrmWorking> m_busy;
};

} // namespace orv::ui

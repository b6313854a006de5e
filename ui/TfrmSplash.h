#pragma once

#include "core/Login.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QLabel;
class QLineEdit;
class QWidget;

namespace orv::ui {

// "Vítejte...": shown without a border while the program starts.  In
// password mode it asks for the log-in password: Enter is OK, Esc "Zpět".
class TfrmSplash : public QDialog, public PasswordPrompt {
    Q_OBJECT
public:
    explicit TfrmSplash(const QString& version, QWidget* parent = nullptr);
    // Shows the window and lets it paint before the start-up work begins.
    void showNow();

    std::optional<QString> askPassword() override;

protected:
    // Steps aside while another window of the program is up: a window that
    // stays on top would otherwise hide a message or a dialog behind it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPointer<QWidget>> m_covered;
    bool m_steppedAside = false;
    QLabel* m_wait;
    QWidget* m_passwordPanel;
    QLineEdit* m_password;
};

} // namespace orv::ui

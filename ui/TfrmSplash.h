#pragma once

#include "core/Login.h"

#include <QDialog>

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

private:
    QLabel* m_wait;
    QWidget* m_passwordPanel;
    QLineEdit* m_password;
};

} // namespace orv::ui

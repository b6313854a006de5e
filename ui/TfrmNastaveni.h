#pragma once

#include "core/ProgramSettings.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QImage;
class QLineEdit;

namespace Ui {
class TfrmNastaveni;
}

namespace orv {
class MessagePort;
}

namespace orv::ui {

// "Nastavení": the company's own data with its logo, the global settings
// and the options of the user's profile, one page each; a page the user has
// no right to is not shown, and its values pass through unchanged.
class TfrmNastaveni : public QDialog, public ProgramSettingsView {
    Q_OBJECT
public:
    explicit TfrmNastaveni(MessagePort& port, QWidget* parent = nullptr);
    ~TfrmNastaveni() override;

    // ProgramSettingsView: fills the fields, runs the window modally and on
    // OK hands the edited values back.
    bool showSettings(ProgramSettingsForm& form) override;

    // The same in two steps, for a window shown without its own loop.
    void setForm(const ProgramSettingsForm& form);
    ProgramSettingsForm form() const;

    // Reads a picture file as the new logo; false after the message when it
    // is not a picture the program can read.
    bool loadLogoFile(const QString& file);
    void clearLogo();
    const QByteArray& logo() const { return m_logo; }

    // Opens the template list for choosing and returns the chosen code;
    // without it the "..." button stays disabled and the code is typed.
    std::function<std::optional<QString>()> chooseTemplate;

    // The picture of stored logo bytes, empty when they are not a picture.
    static QImage decodeLogo(const QByteArray& bytes);

    void accept() override;

private:
    void showLogo();
    void changePictureFolder();
    void updateTemplateEnabled();

    MessagePort& m_port;
    ProgramSettingsForm m_form;
    QByteArray m_logo;

    std::unique_ptr<Ui::TfrmNastaveni> m_ui;
    std::vector<std::pair<SettingKey, QLineEdit*>> m_companyFields;
};

} // namespace orv::ui

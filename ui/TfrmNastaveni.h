#pragma once

#include "core/ProgramSettings.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QImage;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QPushButton;

namespace orv {
class MessagePort;
}

namespace orv::ui {

class NumberEdit;

// "Nastavení": the company's own data with its logo, the global settings
// and the options of the user's profile, one page each; a page the user has
// no right to is not shown, and its values pass through unchanged.
class TfrmNastaveni : public QDialog, public ProgramSettingsView {
    Q_OBJECT
public:
    explicit TfrmNastaveni(MessagePort& port, QWidget* parent = nullptr);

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
    QWidget* buildCompanyPage();
    QWidget* buildGlobalPage();
    QWidget* buildProfilePage();
    QLineEdit* addCompanyField(QWidget* page, QFormLayout* layout, SettingKey key, const char* objectName,
                               const char* caption);
    void showLogo();
    void changePictureFolder();
    void updateTemplateEnabled();

    MessagePort& m_port;
    ProgramSettingsForm m_form;
    QByteArray m_logo;

    QTabWidget* m_pages;
    QWidget* m_tsFirma;
    QWidget* m_tsCisRady;
    QWidget* m_tsUzivatelske;
    std::vector<std::pair<SettingKey, QLineEdit*>> m_companyFields;
    QLabel* m_imgLogo;
    QToolButton* m_btnLogo;

    QLineEdit* m_prefix;
    NumberEdit* m_nextNumber;
    NumberEdit* m_places;
    QLineEdit* m_pictureFolder;
    QLabel* m_changeFolder;
    QToolButton* m_browseFolder;
    NumberEdit* m_basicRate;
    NumberEdit* m_reducedRate;
    QCheckBox* m_roundTotal;
    QLineEdit* m_currency;
    QComboBox* m_history;
    QLineEdit* m_registerUrl;
    QComboBox* m_registerFormat;
    NumberEdit* m_registerTimeout;

    QCheckBox* m_printAfterNew;
    QCheckBox* m_useTemplate;
    QLineEdit* m_template;
    QToolButton* m_chooseTemplate;
    QCheckBox* m_askOnLeave;
    QCheckBox* m_hidePurchase;
    QCheckBox* m_addInBulk;
};

} // namespace orv::ui

#pragma once

#include "core/UserCard.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace orv::ui {

class NumberEdit;

// The user card "Uživatel".
class TfrmDetailUzivatele : public QDialog, public UserCardView {
    Q_OBJECT
public:
    TfrmDetailUzivatele(Session& session, QWidget* parent = nullptr);

    bool showCard(UserCardData& data, const UserCardCheck& check) override;
    void accept() override;

private:
    void load(const UserCardData& d);
    void store(UserCardData& d) const;
    void updatePrefilterButton();

    QWidget* fieldWidget(UserCardField field) const;

    Session& m_session;
    const UserCardCheck* m_check = nullptr;
    bool m_isNew = true;
    QString m_prefilter;
    QLineEdit* m_name;
    NumberEdit* m_id;
    QLineEdit* m_profile;
    QLineEdit* m_password;
    QLineEdit* m_confirm;
    QLineEdit* m_phone;
    QLineEdit* m_email;
    std::array<QComboBox*, kModuleCount> m_levels{};
    QCheckBox* m_admin;
    std::array<QCheckBox*, kRightCount> m_rights{};
    QPushButton* m_prefilterButton;
};

// "Prefiltr": whose offers a user without "zobrazovat všechny nabídky" sees.
class TfrmPrefiltrNabidky : public QDialog {
    Q_OBJECT
public:
    TfrmPrefiltrNabidky(Session& session, const QString& prefilter, QWidget* parent = nullptr);
    QString prefilter() const;
};

} // namespace orv::ui

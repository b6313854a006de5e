#pragma once

#include "addressbook/Ares.h"

#include <QDialog>

class QLabel;

namespace orv::ui {

using addressbook::TAresOvereni;

// "Ověření dle registru ARES": the card's name, street, postal code and town
// beside the register's, every register value that differs in bold red, and
// the question whether the card takes them ("Ano" default, "Ne" on Esc).
class TfrmAresOvereni : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAresOvereni(QWidget* parent = nullptr);

    // Modal; true for "Ano".
    bool showVerification(const TAresOvereni& verification);
    void fill(const TAresOvereni& verification);

private:
    QLabel* m_title;
    QLabel* m_card[TAresOvereni::kFields];
    QLabel* m_registry[TAresOvereni::kFields];
};

} // namespace orv::ui

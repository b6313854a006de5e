#pragma once

#include "addressbook/AddressCard.h"
#include "core/Session.h"

#include <QDialog>
#include <QHash>
#include <QList>

#include <memory>

class QLineEdit;
class QPushButton;

namespace Ui {
class TfrmAdrKart;
}

namespace orv::ui {

using addressbook::AddressCard;

class ContactsModel;
class DocumentsModel;

// The address card "Karta adresy": the fields of the address, the pages
// "Kontakty" and "Dokumenty" over the card's working sets, and the buttons
// that reach the postal codes, the mail program and the web.  Everything the
// card does is the card object's; the window edits fields and redraws.
class TfrmAdrKart : public QDialog {
    Q_OBJECT
public:
    TfrmAdrKart(Session& session, QWidget* parent = nullptr);
    ~TfrmAdrKart() override;

    // Modal; true after OK passed the card's check.
    bool showCard(AddressCard& card);

    void accept() override;

private:
    void build();
    void loadFields();
    void storeFields();
    void redrawContacts();
    void redrawDocuments();
    void updateButtons();
    // Runs a card command with the fields stored first and redrawn after.
    template <class F> void run(F&& command);

    Session& m_session;
    AddressCard* m_card = nullptr;
    std::unique_ptr<Ui::TfrmAdrKart> m_ui;
    QHash<QString, QLineEdit*> m_edits; // by column name
    ContactsModel* m_contacts = nullptr;
    DocumentsModel* m_documents = nullptr;
    // The buttons that change the card: off while it cannot be saved.
    QList<QPushButton*> m_changing;
    bool m_syncing = false;
};

} // namespace orv::ui

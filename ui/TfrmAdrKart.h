#pragma once

#include "addressbook/AddressCard.h"
#include "core/Session.h"

#include <QDialog>
#include <QHash>
#include <QList>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace orv::ui {

using addressbook::AddressCard;

class ContactsModel;
class DocumentsModel;
class FindBox;
class ListGrid;

// The address card "Karta adresy": the fields of the address, the pages
// "Kontakty" and "Dokumenty" over the card's working sets, and the buttons
// that reach the postal codes, the mail program and the web.  Everything the
// card does is the card object's; the window edits fields and redraws.
class TfrmAdrKart : public QDialog {
    Q_OBJECT
public:
    TfrmAdrKart(Session& session, QWidget* parent = nullptr);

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
    QHash<QString, QLineEdit*> m_edits; // by column name
    QPlainTextEdit* m_note = nullptr;
    QTabWidget* m_pages = nullptr;
    ListGrid* m_contactGrid = nullptr;
    ListGrid* m_documentGrid = nullptr;
    FindBox* m_findContact = nullptr;
    FindBox* m_findDocument = nullptr;
    ContactsModel* m_contacts = nullptr;
    DocumentsModel* m_documents = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_levelPick = nullptr;
    // The buttons that change the card: off while it cannot be saved.
    QList<QPushButton*> m_changing;
    QPushButton* m_addContact = nullptr;
    QPushButton* m_editContact = nullptr;
    QPushButton* m_removeContact = nullptr;
    QPushButton* m_openDocument = nullptr;
    QPushButton* m_addLink = nullptr;
    QPushButton* m_editDocument = nullptr;
    QPushButton* m_removeDocument = nullptr;
    bool m_syncing = false;
};

} // namespace orv::ui

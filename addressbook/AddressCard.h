#pragma once

#include "addressbook/Desktop.h"
#include "core/DocumentLinks.h"
#include "core/Messages.h"
#include "core/Outcome.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace orv {
struct Session;
namespace db {
class Query;
}
} // namespace orv

namespace orv::addressbook {

class AresVerificationView;

// The written columns of Adresar in statement order, with the longest text
// each field takes (0: memo).
struct FieldDef {
    const char* name;
    int maxLength;
};
const std::vector<FieldDef>& AddressFieldSpecs();
const std::vector<FieldDef>& ContactFieldSpecs(); // text fields of Kontakty; Zobrazit apart

// A contact person of the card's working set.
struct ContactRow {
    qint64 LockID = -1; // Kontakty.ID; -1 not yet stored
    QHash<QString, QString> text;
    bool zobrazit = false; // the primary contact
    QString value(const QString& field) const { return text.value(field); }
};

// A linked document of the card's working set.
struct DocumentRow {
    qint64 ID = -1; // Dokumenty.ID; -1 a new link
    QString popis;
    QString file; // the link as it will be stored, or a full path
    bool copyFile = false;
    // For a copy: the address whose shared folder holds the file (0 for a file the user chose).
    qint64 copyFrom = 0;
    QString iconPath; // the expanded link, for the file's icon; empty when the file is missing
};

// The titles offered before and after a name.
QStringList TitlesBeforeName();
QStringList TitlesAfterName();

// The contact dialog "Kontakt adresy" on one working-set row.
struct ContactDialog {
    ContactRow row;
    bool adding = false;
    // OK: a surname is required ("Musíte vyplnit alespoň Příjmení.").
    std::function<bool(const ContactRow&)> check;
    // The "..." at the postal code: true after a pick filled PSC and Misto.
    std::function<bool(ContactRow&)> pickPostalCode;
    // The town after the postal-code field was left.
    std::function<QString(const QString& psc, const QString& town)> townAfterPostalCode;
    std::function<void(const QString&)> sendMail;
};
class ContactDialogView {
public:
    virtual ~ContactDialogView() = default;
    virtual bool exec(ContactDialog& dialog) = 0; // true after OK passed the check
};

// The link dialog "Přidat/Opravit odkaz na dokument".
class LinkDialog {
public:
    QString caption;
    QString popis;
    QString link;
    bool copyVisible = false;
    bool copyChecked = false;
    bool browseAtStart = false; // adding opens the file dialog as soon as the dialog shows
    QString startFolder;        // the folder browsed last

    // The browse button is off and the shared folder shown while the link
    // names a file in the shared folder.
    bool browseEnabled() const;
    QString sharedFolderText() const;
    // A file chosen in the file dialog: the link is its full path, the
    // description its name without the extension; remembered as the last folder.
    void fileChosen(const QString& path);
    // OK: false keeps the dialog open (after its message or a No).
    bool accept();

    // The dialog for a new link or for the given one: its caption, a new
    // link's copy option and the user's last document folder.
    static LinkDialog For(Session& session, bool adding, const QString& popis = {}, const QString& link = {});

    // Set by the card.
    std::function<QString(const QString& link)> expand;
    QString sharedFolder;
    MessagePort* port = nullptr;
    std::function<void(const QString& folder)> rememberFolder;
};
class LinkDialogView {
public:
    virtual ~LinkDialogView() = default;
    virtual bool exec(LinkDialog& dialog) = 0;
};

// The address card's working copy and commands: the fields of Adresar, the
// contacts and documents edited in memory, and the card's rules.  Nothing is
// written before OK; the save writes the address row, its documents and its
// contacts in one transaction.
class AddressCard {
public:
    AddressCard(Session& session, Desktop* desktop);

    // Fields by column name (AddressFieldSpecs).
    QHash<QString, QString> fields;
    QString field(const char* name) const { return fields.value(QLatin1String(name)); }
    void setField(const char* name, const QString& value) { fields[QLatin1String(name)] = value; }

    std::vector<ContactRow> contacts;
    std::vector<DocumentRow> documents;
    int currentContact = -1;
    int currentDocument = -1;
    QString contactSort = QStringLiteral("Prijmeni");
    QString documentSort = QStringLiteral("Popis");

    bool isNew = false; // new or copy
    bool viewOnly = false;
    bool okEnabled = true; // false while another station holds the address
    // The card's changes can be saved.  Otherwise every command that would
    // change the card does nothing, and the window offers none of them.
    bool editable() const { return !viewOnly && okEnabled; }
    qint64 id = 0;           // Adresar.ID of an existing address; the new one after a save
    QString caption() const; // "Karta adresy" (" - prohlížení" in view mode)

    // Views set by the list; a command whose view is missing does nothing.
    ContactDialogView* contactView = nullptr;
    LinkDialogView* linkView = nullptr;
    std::function<bool(QString& psc, QString& town)> pickPostalCode;
    AresVerificationView* aresView = nullptr;
    // Unset: the level can only be cleared.
    std::function<std::optional<QString>(const QString& currentCode)> choosePriceLevel;

    // Commands of the card; all but opening a document, mail and web change it.
    bool EditContact(bool adding); // on currentContact when editing
    void removeContact();          // asks first
    bool EditDocumentLink(bool adding);
    void removeDocument(); // asks first; the file stays
    void openDocument();   // the current document with its program
    void postalCodeLeft(); // fills the town from the postal codes
    void pickAddressPostalCode();
    void sendMail();
    void openWeb();
    void pickLevel();
    void clearLevel();
    // The "..." at the IČ: fetches the address from the business register
    // while the name is empty, verifies the card against it otherwise.
    void registerLookup();

    void sortContacts(const QString& field);
    void sortDocuments(const QString& field);
    bool findContact(const QString& text);
    bool findDocument(const QString& text);

    // OK: the name is required ("Musíte vyplnit název adresy.").
    bool check();

    // The link of a document for opening and its icon.
    QString expandedLink(const QString& link) const;
    void refreshIcon(DocumentRow& row) const;

    Session& session() const { return m_session; }

private:
    void applyPrimaryRule(int confirmed);

    Session& m_session;
    Desktop* m_desktop;
};

class AddressCardView {
public:
    virtual ~AddressCardView() = default;
    // Shows the card modally; true after OK (which ran card.check()).
    virtual bool exec(AddressCard& card) = 0;
};

// Loads the current row of the address query into the card; a copy takes
// the expanded links marked for copying and -1 keys.
void LoadAddressRow(AddressCard& card, const db::Query& addresses, bool asCopy);

// Writes the card: the address row, its documents and its contacts in one
// transaction (a failure rolls all of it back and shows its message after
// the rollback), then copies the documents marked for copying into the
// address's shared folder and stores their new links in a second short
// transaction.  The card's id is the saved address's.  Saved, or Refused
// when nothing was stored.
Outcome SaveAddress(AddressCard& card);

} // namespace orv::addressbook

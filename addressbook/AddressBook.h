#pragma once

#include "addressbook/AddressCard.h"
#include "addressbook/Ares.h"
#include "addressbook/Desktop.h"
#include "addressbook/PostalCodes.h"
#include "core/GridColumns.h"
#include "core/ListBrowser.h"
#include "core/db/Query.h"

#include <QSet>
#include <QString>

#include <optional>

#include <vector>

namespace orv {
struct Session;
class UserSettings;
} // namespace orv

namespace orv::addressbook {

class AddressBook;

// The address list window "Adresář firem" as the logic sees it.
class AddressListWindow {
public:
    virtual ~AddressListWindow() = default;
    // Modal: Chosen after OK (pick mode), Closed.
    virtual Outcome exec(AddressBook& book) = 0;
    virtual void rowsChanged() {} // the query was read again or moved
    virtual void marksChanged() {}
    virtual void buttonsChanged() {}
};

// Every window the address book may open; a null one is not available.
struct AddressBookViews {
    AddressListWindow* list = nullptr;
    AddressCardView* card = nullptr;
    ContactDialogView* contact = nullptr;
    LinkDialogView* link = nullptr;
    PostalCodeListView* postalList = nullptr;
    PostalCodeDetailView* postalDetail = nullptr;
    Desktop* desktop = nullptr;
    // The price level list in choose mode on the given code; the chosen code, or nullopt.
    std::function<std::optional<QString>(const QString& currentCode)> choosePriceLevel;
    // The dialog comparing a card with the business register.
    AresVerificationView* aresVerification = nullptr;
    // An input box (caption, prompt); nullopt after Storno.
    std::function<std::optional<QString>(const QString& caption, const QString& prompt)> askText;
};

enum class AddressListMode { Browse = 0, Pick = 1 };

struct AddressListButtons {
    bool okVisible = false; // pick mode
    bool okEnabled = false;
    bool editEnabled = false;   // "Opravit"
    bool copyEnabled = false;   // "Kopírovat"
    bool deleteEnabled = false; // "Vyjmout"
};

// The address book of the open company: the shared address query
// (adqAdresar), whose current row is the chosen address after a pick, the
// remembered sort, current address and change stamp, the marks, and every
// command of the list.  One per session (AddressBookOf).
class AddressBook {
public:
    explicit AddressBook(Session& session);

    void setViews(const AddressBookViews& views);
    const AddressBookViews& views() const { return m_views; }
    // Binds the sort field and current address to the user settings.
    void attachSettings(UserSettings& settings);

    // A non-zero address ID opens that one address view-only instead.
    // Chosen after OK, Closed, Refused; with an ID the card's result, or
    // Refused when the address is gone.
    Outcome ShowAddressList(AddressListMode mode, bool closeAfter, qint64 addressId = 0);
    // The list in pick mode for a caller that takes one address: the choice
    // is read while the list's query is still open, then the query is
    // closed.  Nothing when the list was closed or refused.
    std::optional<qint64> PickAddress();
    // Saved, Cancelled, or Refused (also when it failed).  A register IČ
    // fills the new card from the business register before it shows.
    Outcome OpenAddressCard(bool isNew, bool isCopy, bool viewOnly, const QString& registerIco = {});

    db::Query& addresses() { return m_addresses; }
    AddressListMode mode() const { return m_mode; }
    qint64 currentId() const;
    const std::vector<GridColumn>& columns() const { return m_list.columns(); }
    std::vector<GridColumn>& columns() { return m_list.columns(); }
    const QString& sortField() const { return m_list.sortField(); }
    qint64 rememberedId() const { return m_list.rememberedId(); }
    // The list state the window's grid binds to.
    ListBrowser& list() { return m_list; }

    void setCurrentRow(int row);
    // Title click: sorts by a sortable column and keeps the current address.
    void sort(const QString& field);
    // Type-to-find in the sort column; false when nothing matches.
    bool find(const QString& text);

    void setMarked(qint64 id, bool marked);
    bool isMarked(qint64 id) const { return m_list.isMarked(id); }
    std::vector<qint64> marked() const; // in list order
    void clearMarks();

    AddressListButtons buttons() const;

    // Another company is about to be opened: drop its addresses and marks.
    void companyClosing();

    // Commands of the list.
    bool ok();       // pick mode: true closes with Chosen
    bool activate(); // Enter or double click: true closes with Chosen (pick mode)
    void add();
    void edit();
    void copy();
    void remove(); // "Vyjmout": the marked addresses or the current one
    void refresh();
    // "Přidat adresu z internetového registru ARES": asks for an IČ and
    // opens a new card filled from the register.
    void addFromRegister();

    // Deletes the addresses with their contacts and documents after testing
    // every lock: one in use deletes none.  Done, or Refused after the message.
    Outcome DeleteAddresses(const std::vector<qint64>& ids);

private:
    void open(const QString& where = {});
    void changed();
    void notifyButtons();

    Session& m_session;
    AddressBookViews m_views;
    db::Query m_addresses;
    ListBrowser m_list;
    AddressListMode m_mode = AddressListMode::Browse;
};

// The session's address book.
AddressBook& AddressBookOf(Session& session);

} // namespace orv::addressbook

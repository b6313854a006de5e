#pragma once

#include "addressbook/AddressBook.h"
#include "core/Session.h"
#include "core/UserSettings.h"
#include "ui/ListWindow.h"

#include <memory>

class QPushButton;

namespace orv::ui {

class PrintService;

using addressbook::AddressBook;
using addressbook::AddressListMode;
using addressbook::AddressListWindow;

class PriceListModel;

// The address list "Adresář firem" over the session's address book: the
// grid of the shared address query with marks, sorting by a title click and
// the find box.  All behaviour is the address book's; the window draws and
// forwards.  Created once; it binds its placement, grid layout, sort and
// current address to the user settings given.
class TfrmAdresar : public ListWindow, public AddressListWindow {
    Q_OBJECT
public:
    TfrmAdresar(Session& session, UserSettings* settings = nullptr, QWidget* parent = nullptr);
    ~TfrmAdresar() override;

    // An address ID opens that one address view-only.
    Outcome ShowAddressList(AddressListMode mode, bool closeAfter, qint64 addressId = 0);
    AddressBook& book() { return m_book; }

    // AddressListWindow
    using QDialog::exec;
    Outcome exec(AddressBook& book) override;
    void rowsChanged() override;
    void marksChanged() override;
    void buttonsChanged() override;

private:
    class Views;
    void build();
    void bindSettings();
    void confirm();
    void activate();

    Session& m_session;
    UserSettings* m_settings;
    AddressBook& m_book;
    std::unique_ptr<Views> m_views;
    PriceListModel* m_model = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_delete = nullptr;
};

} // namespace orv::ui

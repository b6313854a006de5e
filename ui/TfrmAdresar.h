#pragma once

#include "addressbook/AddressBook.h"
#include "core/Session.h"
#include "core/UserSettings.h"

#include <QDialog>

#include <memory>

class QPushButton;

namespace orv::ui {

class PrintService;

using addressbook::AddressBook;
using addressbook::AddressListMode;
using addressbook::AddressListWindow;

class FindBox;
class ListGrid;
class PriceListModel;

// The address list "Adresář firem" over the session's address book: the
// grid of the shared address query with marks, sorting by a title click and
// the find box.  All behaviour is the address book's; the window draws and
// forwards.  Created once; it binds its placement, grid layout, sort and
// current address to the user settings given.
class TfrmAdresar : public QDialog, public AddressListWindow {
    Q_OBJECT
public:
    TfrmAdresar(Session& session, UserSettings* settings = nullptr, QWidget* parent = nullptr);
    ~TfrmAdresar() override;

    // An address ID opens that one address view-only.
    Outcome ShowAddressList(AddressListMode mode, bool closeAfter, qint64 addressId = 0);
    AddressBook& book() { return m_book; }
    // The print dialog; without it "Tisk" is not shown.
    void setPrintService(PrintService* service);

    // AddressListWindow
    using QDialog::exec;
    Outcome exec(AddressBook& book) override;
    void rowsChanged() override;
    void marksChanged() override;
    void buttonsChanged() override;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Views;
    void build();
    void bindSettings();
    void confirm();
    void activate();
    void toggleMark(int row);

    Session& m_session;
    UserSettings* m_settings;
    AddressBook& m_book;
    std::unique_ptr<Views> m_views;
    ListGrid* m_grid = nullptr;
    FindBox* m_find = nullptr;
    PriceListModel* m_model = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_print = nullptr;
    PrintService* m_printService = nullptr;
    bool m_syncing = false;
};

} // namespace orv::ui

#pragma once

#include "addressbook/PostalCodes.h"
#include "core/Messages.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace orv::ui {

class FindBox;
class ListGrid;
class ListGridBinder;
class PriceListModel;

// The postal-code list "Seznam PSČ" over the session's postal codes.
class TfrmPsc : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPsc(MessagePort& port, QWidget* parent = nullptr);

    // Modal: Chosen after OK, Closed.
    Outcome showList(addressbook::PostalCodeList& list);
    void rowsChanged();

    void reject() override;

private:
    void activate();
    void updateButtons();

    MessagePort& m_port;
    addressbook::PostalCodeList* m_list = nullptr;
    ListGrid* m_grid = nullptr;
    FindBox* m_find = nullptr;
    PriceListModel* m_model = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    ListGridBinder* m_binder = nullptr;
};

// The postal-code detail "Detail PSČ".
class TfrmPscDetail : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPscDetail(MessagePort& port, QWidget* parent = nullptr);
    bool showDetail(addressbook::PostalCodeDetail& detail);
    void accept() override;

private:
    MessagePort& m_port;
    addressbook::PostalCodeDetail* m_detail = nullptr;
    QLineEdit* m_psc = nullptr;
    QLineEdit* m_misto = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace orv::ui

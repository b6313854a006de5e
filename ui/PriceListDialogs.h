#pragma once

#include "core/Messages.h"
#include "pricelist/Views.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

namespace orv::pricelist {
class GroupPicker;
class MoveMarkedDialog;
class SheetList;
} // namespace orv::pricelist

namespace orv::ui {

// The price list's logic objects and view interfaces these windows draw.
using pricelist::GroupCardCopy;
using pricelist::GroupCardView;
using pricelist::GroupPicker;
using pricelist::GroupPickerView;
using pricelist::MoveDialogView;
using pricelist::MoveMarkedDialog;
using pricelist::PriceListViews;
using pricelist::SheetCardCopy;
using pricelist::SheetCardView;
using pricelist::SheetList;
using pricelist::SheetListView;

class QueryModel;

// "Ceníkový list": the name of one sheet.
class TfrmKartaSkladu : public QDialog, public SheetCardView {
    Q_OBJECT
public:
    explicit TfrmKartaSkladu(MessagePort& port, QWidget* parent = nullptr);
    bool exec(SheetCardCopy& copy, bool readOnly) override;
    void accept() override;

private:
    MessagePort& m_port;
    SheetCardCopy* m_copy = nullptr;
    QLineEdit* m_nazev;
    QPushButton* m_ok;
};

// "Ceníková skupina": code and name of one group.
class TfrmKartaSkupiny : public QDialog, public GroupCardView {
    Q_OBJECT
public:
    explicit TfrmKartaSkupiny(MessagePort& port, QWidget* parent = nullptr);
    bool exec(GroupCardCopy& copy, bool readOnly) override;
    void accept() override;

private:
    MessagePort& m_port;
    GroupCardCopy* m_copy = nullptr;
    QLineEdit* m_kod;
    QLineEdit* m_nazev;
    QPushButton* m_ok;
};

// "Seznam listů": the sheets in their order, with their maintenance when
// the list manages them.
class TfrmSklady : public QDialog, public SheetListView {
    Q_OBJECT
public:
    explicit TfrmSklady(MessagePort& port, QWidget* parent = nullptr);
    bool exec(SheetList& list) override;
    void accept() override;

private:
    void run(void (*command)(SheetList&));
    void redraw();

    MessagePort& m_port;
    SheetList* m_list = nullptr;
    QueryModel* m_model = nullptr;
    QTableView* m_grid;
    QPushButton* m_add;
    QPushButton* m_edit;
    QPushButton* m_delete;
    QPushButton* m_refresh;
    QPushButton* m_forward;
    QPushButton* m_backward;
    QLabel* m_order;
    QPushButton* m_ok;
};

// "Výběr skladové skupiny": the groups of one sheet to choose from.
class TfrmSklSkupiny : public QDialog, public GroupPickerView {
    Q_OBJECT
public:
    explicit TfrmSklSkupiny(MessagePort& port, QWidget* parent = nullptr);
    bool exec(GroupPicker& picker) override;
    void accept() override;

private:
    void syncFromGrid();
    void redraw();

    MessagePort& m_port;
    GroupPicker* m_picker = nullptr;
    QueryModel* m_model = nullptr;
    QTableView* m_grid;
    QPushButton* m_ok;
};

// "Hromadné operace": where the marked rows go, and the move's progress.
class TfrmPresunZkopiruj : public QDialog, public MoveDialogView {
    Q_OBJECT
public:
    explicit TfrmPresunZkopiruj(MessagePort& port, QWidget* parent = nullptr);
    bool exec(MoveMarkedDialog& dialog) override;
    void moveStarted(int maximum) override;
    void moveProgressed(int value) override;
    void reject() override;

private:
    void redraw();
    void moveEnded();

    MessagePort& m_port;
    MoveMarkedDialog* m_dialog = nullptr;
    QLabel* m_text;
    QLabel* m_sheetLabel;
    QLineEdit* m_sheet;
    QPushButton* m_sheetChoose;
    QLabel* m_groupLabel;
    QLineEdit* m_group;
    QPushButton* m_groupChoose;
    QProgressBar* m_progress;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_abort;
};

// The price list's small windows as its logic reaches them: every call
// opens a fresh window over the window that is active at that moment.
class PriceListDialogs : public SheetCardView,
                         public GroupCardView,
                         public SheetListView,
                         public GroupPickerView,
                         public MoveDialogView {
public:
    PriceListDialogs(QWidget* fallbackParent, MessagePort& port) : m_parent(fallbackParent), m_port(port) {}

    bool exec(SheetCardCopy& copy, bool readOnly) override;
    bool exec(GroupCardCopy& copy, bool readOnly) override;
    bool exec(SheetList& list) override;
    bool exec(GroupPicker& picker) override;
    bool exec(MoveMarkedDialog& dialog) override;
    void moveStarted(int maximum) override;
    void moveProgressed(int value) override;

    // Fills the views these windows provide; the window and the item card
    // are left as they were.
    void fill(PriceListViews& views);

private:
    QWidget* parent() const;

    QWidget* m_parent;
    MessagePort& m_port;
    MoveDialogView* m_move = nullptr;
};

} // namespace orv::ui

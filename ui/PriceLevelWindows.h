#pragma once

#include "core/Messages.h"
#include "pricelist/PriceLevels.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTableWidget;

namespace orv::ui {

// The logic objects and view interfaces of price levels and groups these windows draw.
using pricelist::LevelCardCopy;
using pricelist::LevelCardMode;
using pricelist::LevelCardView;
using pricelist::PriceColumnChoice;
using pricelist::PriceColumnView;
using pricelist::PriceGroupCard;
using pricelist::PriceGroupCardView;
using pricelist::PriceGroupList;
using pricelist::PriceGroupListView;
using pricelist::PriceLevelList;
using pricelist::PriceLevelListView;
using pricelist::PriceLevelViews;

class NumberEdit;
class QueryModel;

// What the two code lists share: a grid of code and description, "Přidat", "Opravit", "Vyjmout",
// "Obnovit", a help panel and OK/Storno. Enter and a double click activate the current row.
class CodeListWindow : public QDialog {
    Q_OBJECT
public:
    void accept() override;

protected:
    CodeListWindow(MessagePort& port, const char* name, const QString& caption, const char* gridName,
                   const QString& help, QWidget* parent);
    void keyPressEvent(QKeyEvent* event) override;

    // Set by the window over its logic object.
    struct Commands {
        std::function<db::Query&()> query;
        std::function<bool()> activate;
        std::function<void()> add, edit, remove, refresh;
        std::function<void()> redrawButtons;
    };
    void attach(Commands commands, const QString& descriptionCaption);
    void detach();
    bool runExec();
    void run(const std::function<void()>& command);
    void redraw();

    MessagePort& m_port;
    Commands m_commands;
    QueryModel* m_model = nullptr;
    QTableView* m_grid;
    QPushButton* m_add;
    QPushButton* m_edit;
    QPushButton* m_delete;
    QPushButton* m_refresh;
    QLabel* m_help;
    QPushButton* m_ok;
};

// "Cenové hladiny".
class TfrmCenHlad : public CodeListWindow, public PriceLevelListView {
    Q_OBJECT
public:
    explicit TfrmCenHlad(MessagePort& port, QWidget* parent = nullptr);
    bool exec(PriceLevelList& list) override;
};

// "Cenové skupiny".
class TfrmCenSkup : public CodeListWindow, public PriceGroupListView {
    Q_OBJECT
public:
    explicit TfrmCenSkup(MessagePort& port, QWidget* parent = nullptr);
    bool exec(PriceGroupList& list) override;
};

// "Cenová hladina": a level, or in group mode a group's row of that level.
class TfrmCenHladDetail : public QDialog, public LevelCardView {
    Q_OBJECT
public:
    explicit TfrmCenHladDetail(MessagePort& port, QWidget* parent = nullptr);
    bool exec(LevelCardCopy& copy, bool readOnly, LevelCardMode mode) override;
    void accept() override;

private:
    void fill(LevelCardCopy& copy) const;
    void updateEnabled();

    MessagePort& m_port;
    LevelCardCopy* m_copy = nullptr;
    bool m_readOnly = false;
    LevelCardMode m_mode = LevelCardMode::Level;
    QFormLayout* m_form;
    QLineEdit* m_zkratka;
    QLineEdit* m_nazev;
    NumberEdit* m_hodnota;
    QComboBox* m_typ;
    QComboBox* m_vychCena;
    QComboBox* m_zaok;
    QComboBox* m_typCeny;
    QCheckBox* m_fixni;
    QCheckBox* m_prevzato;
    QPushButton* m_ok;
};

// "Karta cenové skupiny".
class TfrmCenSkupDetail : public QDialog, public PriceGroupCardView {
    Q_OBJECT
public:
    explicit TfrmCenSkupDetail(MessagePort& port, QWidget* parent = nullptr);
    bool exec(PriceGroupCard& card) override;
    void accept() override;

private:
    void loadHeader();
    bool storeHeader(); // false when a number field refused its text
    void redrawRows();
    void updateEnabled();
    void runRowCommand(void (PriceGroupCard::*command)());

    MessagePort& m_port;
    PriceGroupCard* m_card = nullptr;
    QLineEdit* m_zkratka;
    QLineEdit* m_nazev;
    QComboBox* m_typCeny;
    QComboBox* m_zaok;
    QCheckBox* m_prepocitat;
    QComboBox* m_typHodnoty;
    NumberEdit* m_marze;
    NumberEdit* m_rabat;
    QCheckBox* m_vlastni;
    QGroupBox* m_levelsBox;
    QTableWidget* m_rows;
    QPushButton* m_addRow;
    QPushButton* m_editRow;
    QPushButton* m_editLevel;
    QPushButton* m_removeRow;
    QPushButton* m_ok;
};

// "Výběr ceny".
class TfrmVyberDealerCeny : public QDialog, public PriceColumnView {
    Q_OBJECT
public:
    explicit TfrmVyberDealerCeny(MessagePort& port, QWidget* parent = nullptr);
    bool exec(PriceColumnChoice& choice) override;
    void accept() override;

private:
    void redraw();

    MessagePort& m_port;
    PriceColumnChoice* m_choice = nullptr;
    QGroupBox* m_box;
    QRadioButton* m_none;
    QRadioButton* m_basic;
    QRadioButton* m_level;
    QLineEdit* m_code;
    QPushButton* m_chooseLevel;
};

// The windows of levels and groups as the logic reaches them: every call opens a fresh window over the
// window active at that moment.
class PriceLevelDialogs : public PriceLevelListView,
                          public LevelCardView,
                          public PriceGroupListView,
                          public PriceGroupCardView,
                          public PriceColumnView {
public:
    PriceLevelDialogs(QWidget* fallbackParent, MessagePort& port) : m_parent(fallbackParent), m_port(port) {}

    bool exec(PriceLevelList& list) override;
    bool exec(LevelCardCopy& copy, bool readOnly, LevelCardMode mode) override;
    bool exec(PriceGroupList& list) override;
    bool exec(PriceGroupCard& card) override;
    bool exec(PriceColumnChoice& choice) override;

    PriceLevelViews views();

private:
    QWidget* parent() const;

    QWidget* m_parent;
    MessagePort& m_port;
};

} // namespace orv::ui

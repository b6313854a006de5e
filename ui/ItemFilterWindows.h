#pragma once

#include "core/Messages.h"
#include "pricelist/ItemFilter.h"
#include "pricelist/NamedSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace orv::ui {

using pricelist::ItemFilterDialog;
using pricelist::ItemFilterView;
using pricelist::NamedSettingChooser;
using pricelist::NamedSettingChooserView;
using pricelist::NamedSettingViews;
using pricelist::SettingNameView;

class QueryModel;

// "Filtr" of the price list window.
class TfrmZasobyFiltr : public QDialog, public ItemFilterView {
    Q_OBJECT
public:
    explicit TfrmZasobyFiltr(MessagePort& port, QWidget* parent = nullptr);
    bool exec(ItemFilterDialog& dialog) override;
    void accept() override;

private:
    void load();
    void store();
    void updateEnabled();
    void run(void (ItemFilterDialog::*command)());

    MessagePort& m_port;
    ItemFilterDialog* m_dialog = nullptr;
    QCheckBox* m_byPopis;
    QLineEdit* m_popis;
    QCheckBox* m_popisPart;
    QCheckBox* m_byKatalog;
    QLineEdit* m_katalog;
    QCheckBox* m_katalogPart;
    QCheckBox* m_byIdentif;
    QLineEdit* m_identif;
    QPushButton* m_identifButton;
    QCheckBox* m_byGroup;
    QLineEdit* m_group;
    QPushButton* m_groupButton;
    QPushButton* m_groupClear;
    QCheckBox* m_byDostupnost;
    QComboBox* m_dostupnost;
    QCheckBox* m_active;
};

// "Výběr nastavení".
class TfrmVyberFiltru : public QDialog, public NamedSettingChooserView {
    Q_OBJECT
public:
    explicit TfrmVyberFiltru(MessagePort& port, QWidget* parent = nullptr);
    bool exec(NamedSettingChooser& chooser) override;
    void accept() override;

private:
    void run(void (NamedSettingChooser::*command)());
    void redraw();

    MessagePort& m_port;
    NamedSettingChooser* m_chooser = nullptr;
    QueryModel* m_model = nullptr;
    QTableView* m_grid;
    QPushButton* m_ok;
    QPushButton* m_rename;
    QPushButton* m_delete;
};

// "Nastavení": the name of a setting.
class TfrmVyberFiltruDetail : public QDialog, public SettingNameView {
    Q_OBJECT
public:
    explicit TfrmVyberFiltruDetail(MessagePort& port, QWidget* parent = nullptr);
    bool exec(QString& name, const std::function<bool(const QString&)>& check) override;
    void accept() override;

private:
    MessagePort& m_port;
    std::function<bool(const QString&)> m_check;
    QLineEdit* m_name;
};

// The filter and named-setting windows as the logic reaches them, each opened fresh over the window
// active at that moment.
class ItemFilterDialogs : public ItemFilterView, public NamedSettingChooserView, public SettingNameView {
public:
    ItemFilterDialogs(QWidget* fallbackParent, MessagePort& port) : m_parent(fallbackParent), m_port(port) {}

    bool exec(ItemFilterDialog& dialog) override;
    bool exec(NamedSettingChooser& chooser) override;
    bool exec(QString& name, const std::function<bool(const QString&)>& check) override;

    NamedSettingViews namedSettingViews() { return {this, this}; }

private:
    QWidget* parent() const;

    QWidget* m_parent;
    MessagePort& m_port;
};

} // namespace orv::ui

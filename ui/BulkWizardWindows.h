#pragma once

#include "core/Messages.h"
#include "pricelist/Repricing.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace orv::ui {

using pricelist::BulkSetWizard;
using pricelist::BulkSetWizardView;
using pricelist::BulkWizardBase;
using pricelist::RepricingWizard;
using pricelist::RepricingWizardView;

class NumberEdit;

// What both wizards draw: the five pages, the buttons "< Zpět", "Další >", "Storno", "Přerušit", and the
// progress of the pass while the last page works. The page order and every check are the wizard's.
class BulkWizardWindow : public QDialog, public pricelist::BulkProgress {
    Q_OBJECT
public:
    BulkWizardWindow(MessagePort& port, QWidget* parent);

    // BulkProgress: the working page, painted between items; a click on "Přerušit" gets through here.
    void phase(const QString& text) override;
    void groupLabel(const QString& text) override;
    void setMaximum(int maximum) override;
    void setValue(int value) override;
    void setAbortable(bool abortable) override;
    void checkpoint() override;

    void reject() override;

protected:
    // The pages of one wizard: built once, then kept in step with the wizard's state.
    void buildPages(const QString& heading, QWidget* welcomeExtra, QWidget* settingsPage, bool vatFilter);
    void runWizard(BulkWizardBase& wizard);
    virtual void collect() = 0; // controls -> wizard
    virtual void redraw() = 0;  // wizard -> controls
    virtual BulkWizardBase::Step next() = 0;
    virtual BulkWizardBase::Step back() = 0;
    void collectFilter();
    void redrawCommon();
    QCheckBox* checkBox(const char* name, const QString& caption);

    MessagePort& m_port;
    BulkWizardBase* m_base = nullptr;
    bool m_syncing = false;

    QStackedWidget* m_pages = nullptr;
    QLabel* m_others = nullptr;
    QLabel* m_tip = nullptr;
    // Filter page.
    QCheckBox* m_all = nullptr;
    QCheckBox* m_bySheet = nullptr;
    QLineEdit* m_sheet = nullptr;
    QPushButton* m_sheetChoose = nullptr;
    QCheckBox* m_byGroup = nullptr;
    QLineEdit* m_group = nullptr;
    QPushButton* m_groupChoose = nullptr;
    QCheckBox* m_byVat = nullptr;
    NumberEdit* m_vat = nullptr;
    // Working page.
    QLabel* m_groupLabel = nullptr;
    QLabel* m_phase = nullptr;
    QProgressBar* m_progress = nullptr;

    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_abort = nullptr;

private:
    void step(bool forward);
};

// "Hromadné operace - přecenění".
class TfrmPreceneni : public BulkWizardWindow, public RepricingWizardView {
    Q_OBJECT
public:
    explicit TfrmPreceneni(MessagePort& port, QWidget* parent = nullptr);
    bool exec(RepricingWizard& wizard) override;

protected:
    void collect() override;
    void redraw() override;
    BulkWizardBase::Step next() override;
    BulkWizardBase::Step back() override;

private:
    struct AmountRow {
        QCheckBox* box;
        QComboBox* how;
        NumberEdit* amount;
    };
    RepricingWizard* m_wizard = nullptr;
    QCheckBox* m_settingsOn = nullptr;
    QCheckBox* m_setVat = nullptr;
    NumberEdit* m_vatRate = nullptr;
    AmountRow m_purchase{};
    AmountRow m_margin{};
    AmountRow m_rabat{};
    AmountRow m_basic{};
    QCheckBox* m_setGroup = nullptr;
    QLineEdit* m_priceGroup = nullptr;
    QPushButton* m_groupPick = nullptr;
    QPushButton* m_groupClear = nullptr;
    QCheckBox* m_setRounding = nullptr;
    QComboBox* m_rounding = nullptr;
    QCheckBox* m_setType = nullptr;
    QComboBox* m_type = nullptr;
    QCheckBox* m_setRecompute = nullptr;
    QComboBox* m_recompute = nullptr;
    QComboBox* m_valueType = nullptr;
};

// "Hromadné operace - nastavení textových údajů".
class TfrmNastavText : public BulkWizardWindow, public BulkSetWizardView {
    Q_OBJECT
public:
    explicit TfrmNastavText(MessagePort& port, QWidget* parent = nullptr);
    bool exec(BulkSetWizard& wizard) override;

protected:
    void collect() override;
    void redraw() override;
    BulkWizardBase::Step next() override;
    BulkWizardBase::Step back() override;

private:
    struct TextRow {
        QCheckBox* box;
        QLineEdit* edit;
    };
    BulkSetWizard* m_wizard = nullptr;
    TextRow m_popis{}, m_katalog{}, m_barCode{}, m_plu{}, m_zkratka{}, m_textMJ{};
    QCheckBox* m_setPoznamka = nullptr;
    QPlainTextEdit* m_poznamka = nullptr;
    QCheckBox* m_setIdentif = nullptr;
    QComboBox* m_identifHow = nullptr;
    QLineEdit* m_identif = nullptr;
    QPushButton* m_identifEdit = nullptr;
    QCheckBox* m_setDostupnost = nullptr;
    QComboBox* m_dostupnost = nullptr;
};

// Both wizards as the logic reaches them: each call opens a fresh window over the active one.
class BulkWizardDialogs : public RepricingWizardView, public BulkSetWizardView {
public:
    BulkWizardDialogs(QWidget* fallbackParent, MessagePort& port) : m_parent(fallbackParent), m_port(port) {}
    bool exec(RepricingWizard& wizard) override;
    bool exec(BulkSetWizard& wizard) override;

private:
    QWidget* parent() const;
    QWidget* m_parent;
    MessagePort& m_port;
};

} // namespace orv::ui

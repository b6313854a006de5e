#pragma once

#include "core/Messages.h"
#include "pricelist/Identifiers.h"
#include "ui/PriceLevelWindows.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace orv::ui {

using pricelist::IdentifierBreakdownDialog;
using pricelist::IdentifierBreakdownView;
using pricelist::IdentifierCardCopy;
using pricelist::IdentifierCardView;
using pricelist::IdentifierEditor;
using pricelist::IdentifierEditorView;
using pricelist::IdentifierList;
using pricelist::IdentifierListView;
using pricelist::IdentifierViews;

// "Editor položek": the codes of one identifier string.
class TfrmEditorIdentif : public QDialog, public IdentifierEditorView {
    Q_OBJECT
public:
    explicit TfrmEditorIdentif(MessagePort& port, QWidget* parent = nullptr);
    bool exec(IdentifierEditor& editor) override;
    void accept() override;

private:
    void run(void (IdentifierEditor::*command)());
    void redraw();

    MessagePort& m_port;
    IdentifierEditor* m_editor = nullptr;
    QListWidget* m_codes;
    QPushButton* m_add;
    QPushButton* m_remove;
};

// "Seznam identifikátorů".
class TfrmSezIdentif : public CodeListWindow, public IdentifierListView {
    Q_OBJECT
public:
    explicit TfrmSezIdentif(MessagePort& port, QWidget* parent = nullptr);
    bool exec(IdentifierList& list) override;
};

// "Identifikátor".
class TfrmIdentifDetail : public QDialog, public IdentifierCardView {
    Q_OBJECT
public:
    explicit TfrmIdentifDetail(MessagePort& port, QWidget* parent = nullptr);
    bool exec(IdentifierCardCopy& copy, bool readOnly) override;
    void accept() override;

private:
    MessagePort& m_port;
    IdentifierCardCopy* m_copy = nullptr;
    bool m_readOnly = false;
    QLineEdit* m_zkratka;
    QLineEdit* m_nazev;
    QCheckBox* m_nepouzivat;
    QPushButton* m_ok;
};

// "Rozpis identifikátorů".
class TfrmRozpisIdentif : public QDialog, public IdentifierBreakdownView {
    Q_OBJECT
public:
    TfrmRozpisIdentif(MessagePort& port, bool purchasePricesVisible, QWidget* parent = nullptr);
    bool exec(IdentifierBreakdownDialog& dialog) override;

    // Ctrl+Q: switches the purchase prices of the program and returns whether they are now shown; the
    // purchase and profit columns follow. Unset: Ctrl+Q does nothing.
    std::function<bool()> togglePurchasePrices;

    // "součet ozn." is remembered until the program ends.
    static bool s_sumMarked;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void redraw();
    void setMarked(int row, bool marked);
    void markAll(bool marked);
    void showPurchasePrices(bool shown);

    MessagePort& m_port;
    IdentifierBreakdownDialog* m_dialog = nullptr;
    QTableWidget* m_grid;
    QCheckBox* m_sum;
    QLabel* m_sums[4];
    QPushButton* m_mark;
};

// The identifier windows as the logic reaches them: every call opens a fresh window over the window
// active at that moment.
class IdentifierDialogs : public IdentifierEditorView, public IdentifierListView, public IdentifierCardView {
public:
    IdentifierDialogs(QWidget* fallbackParent, MessagePort& port) : m_parent(fallbackParent), m_port(port) {}

    bool exec(IdentifierEditor& editor) override;
    bool exec(IdentifierList& list) override;
    bool exec(IdentifierCardCopy& copy, bool readOnly) override;

    IdentifierViews views() { return {this, this, this}; }

private:
    QWidget* parent() const;

    QWidget* m_parent;
    MessagePort& m_port;
};

} // namespace orv::ui

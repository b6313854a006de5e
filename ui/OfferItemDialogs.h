#pragma once

// The offer card's item dialogs: "Položka nabídky" for priced items and the
// heading/text dialog.  All arithmetic is the pricing library's; the dialog
// only reads fields and shows the recalculated values.

#include "core/Messages.h"
#include "core/Users.h"
#include "offers/OfferCard.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace orv::ui {

class NumberEdit;

class TfrmPolozkaNab : public QDialog {
    Q_OBJECT
public:
    // rates: the offer's VAT rates offered in "DPH %"; purchasePricesVisible: whether the
    // purchase price, margin, rabat and profit are shown (the session's switch).
    // user: whose rights the purchase-price calculator checks.
    TfrmPolozkaNab(MessagePort& port, const TUser& user, const QString& currency,
                   const pricing::OfferRates& rates, bool purchasePricesVisible, QWidget* parent = nullptr);
    // Shows the dialog over data; on OK data.row holds every field.
    bool run(offers::ItemDialogData& data);
    void accept() override;

    // "..." and F3 at "Identifikátory": the identifier editor on the string; true on OK.
    // Unset: the field stays read-only without its button.
    std::function<bool(QString& identif)> editIdentifiers;
    // Ctrl+Q: switches the program's purchase prices and answers whether they are shown now.
    // Unset: Ctrl+Q does nothing here.
    std::function<bool()> togglePurchasePrices;

    // Shows or hides the purchase price, margin, rabat and profit with their captions.
    void showPurchasePrices(bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void chooseIdentifiers();
    void load();
    void showValues();
    void enter(pricing::ItemField field, double value);
    void levelChosen(int index);
    void percentCalculator(bool purchase);
    void updateCues();

    MessagePort& m_port;
    const TUser& m_user;
    QString m_currency;
    pricing::OfferRates m_rates;
    offers::ItemDialogData* m_data = nullptr;
    bool m_loading = false;
    bool m_purchaseShown = true;
    // What showPurchasePrices hides: the fields with their captions, buttons and currency.
    QList<QWidget*> m_purchaseWidgets;

    QLineEdit* m_popis;
    QLineEdit* m_katalog;
    QLineEdit* m_barCode;
    QLineEdit* m_plu;
    QLineEdit* m_zkratka;
    QPlainTextEdit* m_poznamka;
    QLineEdit* m_identif;
    QToolButton* m_identifButton;
    NumberEdit* m_nakCena;
    NumberEdit* m_prodCena;
    QComboBox* m_typCeny;
    QComboBox* m_sazba;
    NumberEdit* m_sleva;
    QLabel* m_slevaLabel;
    NumberEdit* m_prodCenaPo;
    NumberEdit* m_marze;
    NumberEdit* m_rabat;
    QComboBox* m_zaok;
    QComboBox* m_hladina;
    QLabel* m_neexistuje;
    QLabel* m_ziskMJ;
    QLabel* m_ziskPol;
    QLabel* m_bezMJ;
    QLabel* m_sMJ;
    QLabel* m_bezPol;
    QLabel* m_sPol;
    NumberEdit* m_pocet;
    QLineEdit* m_mj;
    NumberEdit* m_poradi;
    QCheckBox* m_nakladova;
    QCheckBox* m_ignor;
    QLabel* m_nakladovaMarker;
    QPushButton* m_obrazek;
};

// "Nadpis položek" / "Textová položka".
class TfrmNadpisovaPol : public QDialog {
    Q_OBJECT
public:
    TfrmNadpisovaPol(MessagePort& port, bool heading, QWidget* parent = nullptr);
    bool run(offers::OfferItemRow& row);
    void accept() override;

private:
    MessagePort& m_port;
    bool m_heading;
    QLineEdit* m_text;
    QPlainTextEdit* m_note;
    NumberEdit* m_poradi;
};

} // namespace orv::ui

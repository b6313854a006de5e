#pragma once

#include "core/Messages.h"
#include "offers/OfferList.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orv::ui {

using offers::OfferFilter;
using offers::OfferSums;

class DateEdit;
class NumberEdit;

// The filter dialog "Filtr" of the offer list: every condition with its own
// box; a condition's fields are enabled only while its box is ticked.
class TfrmNabFiltr : public QDialog, public offers::OfferFilterView {
    Q_OBJECT
public:
    struct ChosenAddress {
        qint64 id = 0;
        QString name;
    };
    TfrmNabFiltr(MessagePort& port, QWidget* parent = nullptr);

    // "..." "Výběr firmy z adresáře": the address book in pick mode.
    std::function<std::optional<ChosenAddress>()> pickAddress;

    using QDialog::exec;
    bool exec(OfferFilter& filter, const std::function<bool(const OfferFilter&)>& check) override;

    void accept() override;

private:
    void build();
    void load(const OfferFilter& f);
    OfferFilter collect() const;
    void updateEnabled();
    void chooseAddress();

    MessagePort& m_port;
    const std::function<bool(const OfferFilter&)>* m_check = nullptr;
    OfferFilter m_base;
    qint64 m_addressId = 0;
    QString m_addressName;

    QCheckBox* m_byState;
    QComboBox* m_state;
    QCheckBox* m_unsettled;
    QCheckBox* m_byAddress;
    QPushButton* m_pickAddress;
    QLabel* m_address;
    QCheckBox* m_byName;
    QLineEdit* m_name;
    QCheckBox* m_byIssued;
    DateEdit* m_issuedFrom;
    DateEdit* m_issuedTo;
    QCheckBox* m_byValidity;
    DateEdit* m_validFrom;
    DateEdit* m_validTo;
    QCheckBox* m_bySettled;
    DateEdit* m_settledFrom;
    DateEdit* m_settledTo;
    QCheckBox* m_byDescription;
    QLineEdit* m_description;
    QCheckBox* m_byAmount;
    QRadioButton* m_withVat;
    QRadioButton* m_withoutVat;
    NumberEdit* m_amountFrom;
    NumberEdit* m_amountTo;
    QCheckBox* m_byCreator;
    QLineEdit* m_creator;
    QCheckBox* m_active;
};

// "Součet cen": the count and totals of the offers summed, for all of them
// or for one state.
class TfrmSoucetCen : public QDialog, public offers::OfferSumsView {
    Q_OBJECT
public:
    explicit TfrmSoucetCen(QWidget* parent = nullptr);

    using QDialog::exec;
    void exec(const OfferSums& sums) override;
    // Fills in the sums without running the dialog (the window tests look at it).
    void setSums(const OfferSums& sums);

private:
    void showEntry(int index);

    OfferSums m_sums;
    QComboBox* m_entry;
    QLabel* m_count;
    QLabel* m_withoutVat;
    QLabel* m_withVat;
    QLabel* m_profitCaption;
    QLabel* m_profit;
};

} // namespace orv::ui

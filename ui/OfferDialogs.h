#pragma once

#include "core/Messages.h"
#include "offers/Views.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace orv::ui {

// The offer logic types these windows draw.
using offers::BulkField;
using offers::BulkRequest;
using offers::DiscountRequest;
using offers::OfferDialogs;
using offers::PercentCalculator;
using offers::VatRatesComparison;

class NumberEdit;

// "Hromadné nastavení …": one value (per cent) and how it is applied.
class TfrmSlevaKarta : public QDialog {
    Q_OBJECT
public:
    TfrmSlevaKarta(BulkField field, MessagePort& port, QWidget* parent = nullptr);
    std::optional<BulkRequest> run();
    void accept() override;

private:
    void choiceChanged();

    BulkField m_field;
    NumberEdit* m_value;
    QRadioButton* m_set;
    QRadioButton* m_add;
    QRadioButton* m_clear;
};

// "Výpočet slevy": the requested total and whether it includes VAT.
class TfrmReCalcDiscount : public QDialog {
    Q_OBJECT
public:
    TfrmReCalcDiscount(MessagePort& port, QWidget* parent = nullptr);
    std::optional<DiscountRequest> run(const DiscountRequest& start);
    void accept() override;

private:
    NumberEdit* m_total;
    QComboBox* m_type;
};

// "Sazby DPH": the offer's rates beside the current ones; "Nastavit aktuální" applies them.
class TfrmDPH : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDPH(QWidget* parent = nullptr);
    bool run(const VatRatesComparison& rates);

private:
    QLabel* m_snizNab;
    QLabel* m_zaklNab;
    QLabel* m_snizAkt;
    QLabel* m_zaklAkt;
    QLabel* m_note;
};

// "Úprava ceny": the percent calculator over one price.
class TfrmUpravaCeny : public QDialog {
    Q_OBJECT
public:
    TfrmUpravaCeny(MessagePort& port, QWidget* parent = nullptr);
    std::optional<double> run(PercentCalculator& calculator);
    void accept() override;

private:
    void showValues(const PercentCalculator& calculator, bool percentToo, bool priceToo);

    PercentCalculator* m_calc = nullptr;
    QLabel* m_caption;
    QLabel* m_old;
    QLabel* m_sleva;
    QLabel* m_prirazka;
    NumberEdit* m_percent;
    NumberEdit* m_price;
};

// The card's pricing dialogs as the offer logic reaches them.
class QtOfferDialogs : public OfferDialogs {
public:
    QtOfferDialogs(MessagePort& port, QWidget* parent) : m_port(port), m_parent(parent) {}
    std::optional<BulkRequest> bulkValue(BulkField field) override;
    std::optional<DiscountRequest> discountFromTotal(const DiscountRequest& start) override;
    bool vatRates(const VatRatesComparison& rates) override;
    std::optional<double> percentCalculator(PercentCalculator& calculator) override;

private:
    MessagePort& m_port;
    QWidget* m_parent;
};

} // namespace orv::ui

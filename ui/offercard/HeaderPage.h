#pragma once

// "Hlavička dokladu": the offer's number, descriptions, state, dates and customer.

#include "ui/offercard/OfferCardPage.h"

#include <memory>

namespace Ui {
class HeaderPage;
}

namespace orv::ui {

class HeaderPage : public OfferCardPage {
    Q_OBJECT
public:
    explicit HeaderPage(QWidget* parent = nullptr);
    ~HeaderPage() override;

    void load() override;
    // Every field but the dates: they are read on OK only, where a wrong one stops it.
    void read() override;
    void readDates();
    // What follows the copy without being typed: the linked address, the state's colour.
    void refreshState();
    void focusFirstField();
    // Alt+A: the customer from the address list.
    void chooseAddress();

protected:
    void attached() override;

private:
    // "Číslo dokladu": the automatic number's caption or the number.
    void showNumber();
    // The customer's fields from the copy.
    void showAddress();

    std::unique_ptr<Ui::HeaderPage> m_ui;
};

} // namespace orv::ui

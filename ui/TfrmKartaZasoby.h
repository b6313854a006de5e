#pragma once

#include "pricelist/ItemCard.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TfrmKartaZasoby;
}

class QLabel;
class QWidget;

namespace orv::ui {

class NumberEdit;

// The item card "Položka ceníku". Every change the user makes runs the card's handlers on the
// working copy and redraws what they changed; values the window sets itself cause no cascade.
class TfrmKartaZasoby : public QDialog, public pricelist::ItemCardView {
    Q_OBJECT
public:
    explicit TfrmKartaZasoby(QWidget* parent = nullptr);
    ~TfrmKartaZasoby() override;

    bool showItemCard(pricelist::ItemCardData& card, const pricelist::ItemCardContext& context) override;
    void accept() override;

    // The file chooser of the picture page; replaceable for tests.
    std::function<QString()> choosePictureFile;

    // Shows or hides the purchase price, margins, rabats, automatic recompute and profit (Ctrl+Q).
    void applyPurchasePriceVisibility(bool visible);

private:
    void build();
    void redraw();
    void redrawLevels();
    void redrawProfit();
    void redrawPicture();
    void togglePicturePage();
    void openFixedLevelDialog(int row);
    void choosePriceGroup();
    void editIdentifiers();
    void choosePicture();
    void collectTexts();
    // Runs a handler on the working copy unless the window itself is setting values.
    void userChange(const std::function<void(pricelist::ItemCardData&)>& change);
    MessagePort& port() const;

    pricelist::ItemCardData* m_card = nullptr;
    pricelist::ItemCardContext m_context;
    bool m_setting = false;

    std::unique_ptr<Ui::TfrmKartaZasoby> m_ui;
    QList<QWidget*> m_purchaseWidgets;
    QList<QLabel*> m_currencyLabels;
};

// "Cenová hladina": the two prices of one level of the item; only a fixed level's first price
// (the one its SDPH names) can be typed.
class TfrmCenaCenHlad : public QDialog {
    Q_OBJECT
public:
    TfrmCenaCenHlad(const pricing::ItemLevelRow& row, double vatRate, MessagePort& port,
                    QWidget* parent = nullptr);
    double enteredPrice() const;
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    pricing::ItemLevelRow m_row;
    double m_rate;
    MessagePort& m_port;
    NumberEdit* m_first;
    NumberEdit* m_second;
};

} // namespace orv::ui

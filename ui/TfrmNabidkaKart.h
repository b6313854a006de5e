#pragma once

// "Karta nabídky": the modal editing window of one offer over the working
// copy the offer logic hands it.  The card's rules are offers::OfferCard;
// this window composes its parts (ui/offercard/), attaches them to the copy
// and passes every command on.

#include "core/Session.h"
#include "offers/OfferCard.h"
#include "offers/Views.h"
#include "ui/offercard/OfferCardServices.h"
#include "ui/offercard/OfferItemModel.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TfrmNabidkaKart;
}

namespace orv::ui {

struct OfferCardContext;
class OfferCardPage;

class TfrmNabidkaKart : public QDialog, private offers::OfferCardPanels {
    Q_OBJECT
public:
    TfrmNabidkaKart(Session& session, OfferCardServices services, QWidget* parent = nullptr);
    ~TfrmNabidkaKart() override;

    // Shows the copy; true on a confirmed OK (the copy holds every field).
    bool run(offers::OfferWorkingCopy& copy);

    void accept() override;
    void reject() override;

    // Called once the window is built and filled, just before it shows.
    std::function<void()> beforeShow;

    // The desktop calculator the card starts, or empty when none is found.
    static QString CalculatorProgram();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // OfferCardPanels
    bool editItem(offers::ItemDialogData& data) override;
    bool editHeading(offers::OfferItemRow& row, bool heading) override;
    std::optional<offers::CardAddress> pickAddress() override;
    std::optional<offers::TemplateTexts> pickTemplate() override;
    std::optional<QString> pickLevel(const QString& current) override;
    void reprice(offers::OfferWorkingCopy& copy, bool useItemLevel, bool ignoreMarks) override;
    void showChanges() override { refreshHeaderState(); }

    // The command bar, the text formats and the keys of the whole card.
    void buildCommands();
    void buildFormats();
    std::vector<OfferCardPage*> pages() const;
    void load();
    // Every field into the copy but the dates.
    void readFields();
    void refreshItems();
    void refreshHeaderState();
    // F3: the offer's amounts by identifier; may mark the items.
    void showIdentifierBreakdown();
    // Ctrl+Q, here or in a window over the card: the program's purchase prices on or off.
    void togglePurchasePrices();
    void command(const std::function<void()>& f);
    void chooseTemplate();
    void startCalculator();
    bool mayLeave();

    Session& m_session;
    MessagePort& m_port;
    OfferCardServices m_services;
    std::unique_ptr<Ui::TfrmNabidkaKart> m_ui;
    offers::OfferWorkingCopy* m_copy = nullptr;
    std::unique_ptr<offers::OfferCard> m_card;
    std::unique_ptr<OfferItemModel> m_model;
    std::unique_ptr<offers::OfferDialogs> m_dialogs;
    std::unique_ptr<OfferCardContext> m_context;
    bool m_confirmed = false;
    bool m_splitterPlaced = false;
};

// The offer logic's card view: a new TfrmNabidkaKart for every offer.
class QtOfferCard : public offers::OfferCardView {
public:
    QtOfferCard(Session& session, OfferCardServices services, QWidget* parent)
        : m_session(session), m_services(std::move(services)), m_parent(parent) {}
    bool exec(offers::OfferWorkingCopy& copy) override;
    // Called with the window once it is built, before it is shown (tests).
    std::function<void(TfrmNabidkaKart&)> opened;

private:
    Session& m_session;
    OfferCardServices m_services;
    QWidget* m_parent;
};

} // namespace orv::ui

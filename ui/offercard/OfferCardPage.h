#pragma once

// One part of the offer card: a page of its tabs or a panel under them.  The
// window attaches every part to the same context once the offer's logic
// exists; from then on each part fills its own widgets from the copy (load),
// writes them back (read) and runs its commands through the context.

#include "core/ProgramSettings.h"
#include "core/Session.h"
#include "offers/OfferCard.h"
#include "offers/Views.h"
#include "ui/offercard/OfferCardServices.h"

#include <QWidget>

#include <functional>

class QTextEdit;

namespace orv::ui {

class OfferItemModel;

// The program's settings, or their defaults where none are loaded.
inline const ProgramSettings& CardSettings(const Session& session) {
    static const ProgramSettings defaults;
    return session.programSettings ? session.programSettings->values() : defaults;
}

struct OfferCardContext {
    Session& session;
    MessagePort& port;
    const OfferCardServices& services;
    offers::OfferWorkingCopy& copy;
    offers::OfferCard& card;
    offers::OfferDialogs& dialogs;
    OfferItemModel& model;
    // A card command: the fields are read into the copy first and the card
    // is drawn anew after it, messages going to the port.
    std::function<void(const std::function<void()>&)> command;
    // The items, their marks and the totals drawn anew.
    std::function<void()> refreshItems;
    // Every field drawn anew from the copy (a template or an address came in).
    std::function<void()> reload;
    // Ctrl+Q, here or in a window over the card: the program's purchase prices on or off.
    std::function<void()> togglePurchasePrices;
    // True while the fields are filled from the copy: their signals are no user's edits.
    bool loading = false;

    const ProgramSettings& settings() const { return CardSettings(session); }

    void edited() {
        if (!loading)
            copy.modified = true;
    }
};

class OfferCardPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    void attach(OfferCardContext& context) {
        m_context = &context;
        attached();
    }
    // The copy's values into the widgets, and back.
    virtual void load() {}
    virtual void read() {}
    // The rich text the format buttons act on, when the page has one.
    virtual QTextEdit* currentEditor() const { return nullptr; }

protected:
    // Connects the widgets to the context; called once.
    virtual void attached() {}
    OfferCardContext& ctx() const { return *m_context; }

private:
    OfferCardContext* m_context = nullptr;
};

} // namespace orv::ui

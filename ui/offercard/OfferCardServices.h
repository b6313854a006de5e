#pragma once

// What the offer card reaches outside the offer, and those services as the
// program offers them.

#include "core/Session.h"
#include "offers/OfferCard.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace orv::ui {

// The records of a list of keys and the price-list column they name.
struct KeyList {
    std::vector<offers::KeyedQuantity> rows;
    offers::ItemKeyField field = offers::ItemKeyField::Katalog;
};

// An unset service hides its command.
struct OfferCardServices {
    // The price list in pick mode: the chosen item and the marked ones
    // (Zasoby.ID), empty when the user cancelled.
    std::function<std::vector<qint64>()> pickPriceListItems;
    // Called when the card closes: ends the series of price-list picks.
    std::function<void()> endPicks;
    // The address list in pick mode: the chosen address's ID.
    std::function<std::optional<qint64>()> pickAddress;
    // The linked address read-only.
    std::function<void(qint64 id)> showAddress;
    // The template list for choosing.
    std::function<std::optional<offers::TemplateTexts>()> pickTemplate;
    // The price-level list for choosing.
    std::function<std::optional<QString>(const QString& current)> pickLevel;
    // The reader of a list of keys (a file or the clipboard) with its last
    // settings, stored back when confirmed: the records and the price-list
    // column to match, nothing when the user cancelled.
    std::function<std::optional<KeyList>()> readKeyList;
};

class TfrmZasoby;
class TfrmAdresar;

// The services as the program offers them: the price-list and address
// windows in pick mode, the template list and the price-level list.  A null
// window leaves its command out.
OfferCardServices StandardOfferCardServices(Session& session, TfrmZasoby* priceList, TfrmAdresar* addressList,
                                            QWidget* parent);

} // namespace orv::ui

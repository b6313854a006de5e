#pragma once

#include "core/GridColumns.h"

namespace orv::offers {

// The offer list's arranged grid: its default columns, where its layout is
// kept and which user setting holds its sort column.
const GridDefinition& OfferListGrid(); // grNabidky

// The offer card's item grid, shared by the card and its settings.
const GridDefinition& OfferItemsGrid(); // grPolozky

} // namespace orv::offers

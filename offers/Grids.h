#pragma once

#include "core/GridColumns.h"

namespace orv::offers {

// The offer list's arranged grid: its default columns, where its layout is
// kept and which user setting holds its sort column.
const GridDefinition& OfferListGrid(); // grNabidky

} // namespace orv::offers

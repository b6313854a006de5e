#pragma once

#include "core/GridColumns.h"

namespace orv::pricelist {

// The price list window's two arranged grids: their default columns, where
// their layout is kept and which user setting holds their sort column.
const GridDefinition& PriceGroupsGrid(); // grSkupiny
const GridDefinition& PriceItemsGrid();  // grZasoby

} // namespace orv::pricelist

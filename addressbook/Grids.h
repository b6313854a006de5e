#pragma once

#include "core/GridColumns.h"

namespace orv::addressbook {

// The address list's arranged grid: its default columns, where its layout is
// kept and which user setting holds its sort column.
const GridDefinition& AddressListGrid(); // grAdresar

// The card's two grids and the postal-code list; their layout is not kept.
const std::vector<GridColumn>& ContactColumns();    // grKontakty
const std::vector<GridColumn>& DocumentColumns();   // grDokumenty: "I" first, then Popis, File
const std::vector<GridColumn>& PostalCodeColumns(); // grPsc

} // namespace orv::addressbook

#pragma once

namespace orv::db {
class Connection;
}

namespace orv::demo {

// Fills an empty company database of the current version with the sample
// company DEMO: program settings, the offer number series, the price list with
// its price levels and groups, identifiers, the address book, offer templates
// and offers.  Every computed price comes from the pricing library, so the
// data look exactly as if the program itself had saved them.  The output is
// the same at every run.  Raises db::DbError.
void FillDemoCompany(db::Connection& c);

} // namespace orv::demo

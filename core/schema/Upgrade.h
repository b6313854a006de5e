#pragma once

#include "core/Session.h"

namespace orv {

// True when another workstation (or another connection of this process) has
// the database of `connection` open, or when that cannot be tested.  Closes
// the connection for the test and opens it again.
bool OtherStationsConnected(db::Connection& connection);

// Version check and upgrade of the shared database on session.global:
// Done when usable, Refused when it may not be used (the user has been
// told; at start-up the program then ends).  Database errors propagate as
// db::DbError; an upgrade that fails changes nothing.
Outcome UpgradeSharedDatabase(Session& session);

// The same for the company database on session.agenda.
Outcome UpgradeCompanyDatabase(Session& session);

} // namespace orv

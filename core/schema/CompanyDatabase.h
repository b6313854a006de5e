#pragma once

#include "core/Session.h"

namespace orv {

// Opens session.companyName on session.agenda: clears stale change stamps
// when nobody else has the company open, connects, checks and upgrades the
// version, runs the subsystems' steps (session.companyOpened), and loads
// the settings.
// Done, or Refused after the user has been told.  The busy window stays up
// for the caller to hide.
Outcome OpenCompanyDatabase(Session& session);

// Reads the company name of the open company's settings (key 1); empty when unset.
QString ReadCompanyDisplayName(db::Connection& agenda);

} // namespace orv

#pragma once

// The windows' side of the Czech locale (core/czech).
#include "core/czech/CzechLocale.h"

namespace orv::ui {

using czech::PrepareCzechEnvironment;
using czech::UseCzech;

} // namespace orv::ui

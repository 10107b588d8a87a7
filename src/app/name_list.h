// The list of the names a completion matched, in a window below the file
// window's field: the user chooses one with the keys or the mouse.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "screen/screen.h"

namespace terevox {

// Shows `matches` (each shown from `shown_from`, past the directory they
// share) on the page after the active one. Up, Down, PgUp, PgDn, Home and
// End move the choice, the wheel too; Enter or a click on a name takes it
// into `chosen`; Esc or a click off the list leaves it (false). The active
// page is the caller's to set again.
bool ChooseName(Screen& scr, const std::vector<std::string>& matches, size_t shown_from, std::string& chosen);

}  // namespace terevox

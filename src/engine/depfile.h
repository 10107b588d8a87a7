// A dependency file in Make's syntax, "TARGET: PREREQUISITE...", so that
// make and Ninja's depfile rerun Terevox when an input or a recipe changes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace terevox {

// A file name as GCC writes it into a dependency file: a space or tab gets
// a backslash (and the backslashes before it are doubled), '#' gets one,
// '$' is "$$".
std::string MakeEscaped(std::string_view name);

// The one rule, its line ended; none when a name holds a line end, which
// no escaping carries through Make.
std::optional<std::string> DepfileText(std::string_view target, const std::vector<std::string>& prerequisites);

}  // namespace terevox

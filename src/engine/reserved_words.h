// The words each syntax keeps for itself: registers, instructions,
// directives, predefined macros and symbols that one of the tools the
// syntax is written for refuses as a label.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/listing/syntax.h"

namespace terevox {

// Registers and the like that come in numbered families: prefix, a number
// from `first` to `last`, then one of the comma-separated `suffixes` ("" is
// the bare form).
struct NumberedNames {
  const char* prefix;
  int first;
  int last;
  const char* suffixes;
};

// The words that one tool (or language) keeps.
struct ReservedList {
  const char* tool;                // who refuses them: "nasm", "yasm and fasm", "C++" ...
  const char* const* words;        // ends with nullptr; may be nullptr
  const NumberedNames* families;   // ends with a null prefix; may be nullptr
  bool (*rule)(std::string_view);  // names kept by a rule rather than listed; may be nullptr
  bool rule_is_prefix;             // the rule looks at the beginning: a "_" after the name does not free it
};

// The list that keeps `name` in `syntax`, or nullptr when the name is free
// there.
const ReservedList* ReservedBy(Syntax syntax, std::string_view name);

struct ReservedName {
  std::string name;
  const char* tool;
};
// Every listed word of a syntax with its tool, the families spelt out (the
// names a rule keeps are not among them).
std::vector<ReservedName> ReservedNames(Syntax syntax);

}  // namespace terevox

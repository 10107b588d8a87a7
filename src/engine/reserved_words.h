// The words each syntax keeps for itself: registers, instructions,
// directives and the like that its tools refuse as a label. Each table ends
// with nullptr (the numbered families with a null prefix).
#pragma once

#include "engine/syntax.h"

namespace terevox {

extern const char* const kNasmWords[];
extern const NumberedNames kNasmFamilies[];
extern const char* const kMasmWords[];
extern const NumberedNames kMasmFamilies[];
extern const char* const kGasWords[];
extern const char* const kCa65Words[];
extern const char* const kCWords[];

}  // namespace terevox

// Lines of the option boxes that start-up draws as well as the panels, so
// that both draw them from the same table.
#pragma once

#include <cstdint>

#include "engine/state.h"
#include "screen/screen.h"

namespace terevox {

// All five remark check boxes with the texts of their switches; the line of
// `highlight` in white, every other one in black (no line matches 0).
void DrawRemarkLines(Screen& scr, const ProgramState& st, int8_t highlight);
// Formats one block option with "%05d" into its OptionsInfo text and draws
// it in its value field. Nothing for a code outside the six options.
void DrawSettingValue(Screen& scr, ProgramState& st, int8_t setting);
// The marks of the default choices (whole file, byte) in black, in their
// radio lines.
void DrawDefaultMarks(Screen& scr);
// Over those, the mode and type marks and the label of settings the program
// starts with (a recipe's).
void DrawStartChoices(Screen& scr, const ListingOptions& options);
// The panel's label of a block option ("blocksize / X ->"); "" for another code.
const char* SettingLabel(int8_t setting);

}  // namespace terevox

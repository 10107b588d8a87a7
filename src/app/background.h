// The main screen image: what page 0 shows before any value is written into
// it, described as a table of elements and a table of texts.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/widget.h"

namespace terevox {

// The boxes of the main screen: the image draws them, and a click on one
// lands on the panel it holds.
inline constexpr Rect kFileBox = {1, 3, 35, 12};
inline constexpr Rect kInputFieldBox = {2, 4, 34, 7};
inline constexpr Rect kOutputFieldBox = {2, 8, 34, 11};
inline constexpr Rect kLabelBox = {1, 13, 35, 17};
inline constexpr Rect kLabelFieldBox = {12, 14, 34, 16};
inline constexpr Rect kModeBox = {36, 3, 65, 9};
inline constexpr Rect kTypeBox = {66, 3, 78, 9};
inline constexpr Rect kOptionsBox = {36, 10, 65, 19};
inline constexpr Rect kRemarksBox = {66, 10, 78, 18};

// The key help bar's text and the cells of each of its keys.
inline constexpr int kKeyHelpLeft = 1, kKeyHelpTop = 22;
inline constexpr char kKeyHelp[] = "[F2]-Start [F3]-InputFile [F4]-OutputFile [F10]-Quit";
constexpr Rect KeyHelpArea(std::string_view label) {
  const size_t at = std::string_view(kKeyHelp).find(label);
  if (at == std::string_view::npos) return {};
  return Rect::Cells(kKeyHelpLeft + static_cast<int>(at), kKeyHelpTop, static_cast<int>(label.size()));
}

// Colours of the image (background * 16 + foreground).
enum : uint8_t {
  kAttrGrey = 0x70,       // black on light grey: interiors and texts
  kAttrHot = 0x74,        // red on light grey: hot letters
  kAttrLight = 0x7F,      // white on light grey: lit frame edges
  kAttrDark = 0x78,       // dark grey on light grey: shaded frame edges
  kAttrBar = 0x11,        // blue on blue: title and key help bars
  kAttrKeyHelp = 0x1A,    // light green on blue
  kAttrLowerHalf = 0x07,  // the unused rows below the interface
};

// Builds the 8000-byte image into `image` (row by row, character then
// attribute per cell).
void BuildBackground(uint8_t* image);

}  // namespace terevox

#include "app/background.h"

#include <cstring>

#include "app/terevox.h"
#include "screen/video.h"

namespace terevox {
namespace {

enum class Shape { Fill, Raised, Sunken };

// A rectangle of the image, inclusive. Fill puts `ch` in `attr` into every
// cell; the frames put the single-line frame characters around a light grey
// inside. Later elements are drawn over earlier ones.
struct Element {
  Shape shape;
  Rect area;
  uint8_t ch = ' ';
  uint8_t attr = kAttrGrey;
};

constexpr uint8_t kRule = 0xC4;  // "─"

constexpr Element kElements[] = {
    {Shape::Fill, {0, 0, 79, 23}, ' ', kAttrGrey},
    {Shape::Fill, {0, 24, 79, 49}, ' ', kAttrLowerHalf},
    {Shape::Raised, {0, 0, 79, 23}},                         // outer frame
    {Shape::Fill, {1, 1, 78, 1}, ' ', kAttrBar},             // title bar
    {Shape::Fill, {1, 2, 78, 2}, kRule, kAttrDark},          // upper rule
    {Shape::Raised, kFileBox},
    {Shape::Sunken, kInputFieldBox},
    {Shape::Sunken, kOutputFieldBox},
    {Shape::Raised, kLabelBox},
    {Shape::Sunken, kLabelFieldBox},
    {Shape::Raised, kModeBox},
    {Shape::Raised, kTypeBox},
    {Shape::Raised, kOptionsBox},
    {Shape::Raised, kRemarksBox},
    {Shape::Fill, {1, 21, 78, 21}, kRule, kAttrLight},       // lower rule
    {Shape::Fill, {1, kKeyHelpTop, 78, kKeyHelpTop}, ' ', kAttrBar},  // key help bar
};

// A text of the image; `hot` is the column of its hot letter, or -1.
struct Text {
  int top, left;
  const char* text;
  uint8_t attr = kAttrGrey;
  int hot = -1;
};

constexpr Text kTexts[] = {
    {4, 37, "Converting Mode", kAttrGrey, 48},
    {4, 67, "Source Type", kAttrGrey, 74},
    {5, 3, "Inputfile.:"},
    {6, 3, "FileSize..:"},
    {6, 37, "( ) hole file"},
    {6, 67, "( ) byte"},
    {7, 37, "( ) special block converting"},
    {7, 67, "( ) word"},
    {8, 67, "( ) dword"},
    {9, 3, "Outputfile:"},
    {10, 3, "FileSize..:"},
    {11, 37, "Options for block-converting", kAttrGrey, 37},
    {11, 67, "Remarks", kAttrGrey, 67},
    {13, 37, "blocksize / X ->"},
    {14, 37, "blocksize / Y ->"},
    {15, 2, "Labelname:", kAttrGrey, 2},
    {15, 37, "blockspace    ->"},
    {16, 37, "blocknumber/X ->"},
    {17, 37, "blocknumber/Y ->"},
    {18, 37, "maxsize       ->"},
    {13, 60, "byte"},
    {14, 60, "byte"},
    {15, 60, "byte"},
    {16, 60, "byte"},
    {17, 60, "byte"},
    {18, 60, "byte"},
    {13, 67, "[ ] blkinfo"},
    {14, 67, "[ ] filesiz"},
    {15, 67, "[ ] date"},
    {16, 67, "[ ] filenam"},
    {17, 67, "[ ] label"},
    {kKeyHelpTop, kKeyHelpLeft, kKeyHelp, kAttrKeyHelp},
};

void Put(uint8_t* image, int left, int top, uint8_t ch, uint8_t attr) {
  uint8_t* cell = image + (top * kColumns + left) * 2;
  cell[0] = ch;
  cell[1] = attr;
}

void Fill(uint8_t* image, int left, int top, int right, int bottom, uint8_t ch, uint8_t attr) {
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col) Put(image, col, row, ch, attr);
}

// Raised: top and left edges lit, bottom and right edges shaded; the
// bottom-left corner belongs to the lit side, the top-right to the shaded.
// Sunken swaps the two colours.
void Frame(uint8_t* image, const Element& element) {
  const bool raised = element.shape == Shape::Raised;
  const uint8_t lit = raised ? kAttrLight : kAttrDark;
  const uint8_t shaded = raised ? kAttrDark : kAttrLight;
  const Rect& r = element.area;
  Fill(image, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, ' ', kAttrGrey);
  Fill(image, r.left + 1, r.top, r.right - 1, r.top, 0xC4, lit);
  Fill(image, r.left + 1, r.bottom, r.right - 1, r.bottom, 0xC4, shaded);
  Fill(image, r.left, r.top + 1, r.left, r.bottom - 1, 0xB3, lit);
  Fill(image, r.right, r.top + 1, r.right, r.bottom - 1, 0xB3, shaded);
  Put(image, r.left, r.top, 0xDA, lit);
  Put(image, r.right, r.top, 0xBF, shaded);
  Put(image, r.left, r.bottom, 0xC0, lit);
  Put(image, r.right, r.bottom, 0xD9, shaded);
}

}  // namespace

void BuildBackground(uint8_t* image) {
  for (const Element& element : kElements) {
    const Rect& r = element.area;
    if (element.shape == Shape::Fill)
      Fill(image, r.left, r.top, r.right, r.bottom, element.ch, element.attr);
    else
      Frame(image, element);
  }
  for (const Text& t : kTexts) {
    const int length = static_cast<int>(std::strlen(t.text));
    for (int n = 0; n < length; ++n) {
      const int col = t.left + n;
      Put(image, col, t.top, static_cast<uint8_t>(t.text[n]), col == t.hot ? uint8_t{kAttrHot} : t.attr);
    }
  }
}

const uint8_t* BACKGROUND() {
  static const auto* image = [] {
    static uint8_t built[kPageBytes];
    BuildBackground(built);
    return built;
  }();
  return image;
}

}  // namespace terevox

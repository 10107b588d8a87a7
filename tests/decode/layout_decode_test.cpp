// The way back from block listings in every pixel layout: decoded, a
// listing gives exactly the bytes the layout's definition packs, whether
// its syntax is told or guessed, for each item type's frame.
#include <gtest/gtest.h>

#include <random>

#include "decode/decode.h"
#include "support/listed_bytes.h"
#include "support/listing.h"

namespace terevox {
namespace {

using namespace testing_support;

std::string Decoded(const std::string& listing, const Syntax* told, DecodeResult& result) {
  DecodeOptions o;
  o.syntax_given = told != nullptr;
  if (told != nullptr) o.syntax = *told;
  std::string bytes;
  StringOutput out(bytes);
  MemoryDecodeInput in(listing);
  result = DecodeListing(in, out, o);
  return bytes;
}

TEST(LayoutDecode, EveryLayoutsListingGivesItsBytesBack) {
  // An odd width and height (part bytes, CGA's odd bank), a gap, and the
  // last band past the input's end.
  struct Shape {
    int8_t type;
    int16_t bx, by, space, nx, ny, max;
  };
  constexpr Shape kShapes[] = {{TYPE_BYTE, 8, 8, 0, 2, 2, 16}, {TYPE_WORD, 13, 3, 1, 3, 2, 44}};
  std::mt19937 rng(23);
  for (const pixels::LayoutSpec& spec : AllLayoutSpecs()) {
    for (const Shape& shape : kShapes) {
      std::string in(static_cast<size_t>(shape.max) * 6, '\0');
      for (char& c : in) c = static_cast<char>(rng() & ((1u << spec.bpp) - 1));
      for (Syntax syntax : {Syntax::kClassic, Syntax::kNasm, Syntax::kCa65, Syntax::kC}) {
        SCOPED_TRACE(LayoutName(spec) + " " + std::to_string(shape.bx) + "x" + std::to_string(shape.by) + " " +
                     std::string(SyntaxOf(syntax).name));
        ListingOptions st =
            SprBlockOptions({shape.bx, shape.by, shape.space, shape.nx, shape.ny, shape.max}, syntax);
        st.ConvertingType = static_cast<ConvertingTypeCode>(shape.type);
        st.PixelLayout = spec;
        const std::string listing = Listing(st, in);
        const std::string expected = ListedBytes(st, in);
        for (const Syntax* told : {static_cast<const Syntax*>(&syntax), static_cast<const Syntax*>(nullptr)}) {
          DecodeResult result;
          const std::string back = Decoded(listing, told, result);
          ASSERT_TRUE(result.ok()) << result.line << ":" << result.column << ": " << result.message;
          EXPECT_TRUE(back == expected) << back.size() << " bytes back, " << expected.size() << " listed";
        }
      }
    }
  }
}

}  // namespace
}  // namespace terevox

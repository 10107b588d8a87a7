// The listing's plan: its sections' sizes add up to the listing written, and
// any cut of a section into byte ranges, formatted range by range in either
// walk, gives the section's bytes, in every syntax and mode.
#include <gtest/gtest.h>

#include <random>

#include "engine/listing/plan.h"
#include "support/listing.h"

namespace terevox {
namespace {

using namespace testing_support;

// One input to check: `length` is how many bytes Counting makes, and `picture` decides whether the
// writer and the plan both get those bytes as a ListingPicture or a null pointer.
struct Fixture {
  const char* name;
  ListingOptions options;
  size_t length;
  bool picture;
};

// `change` runs last, after the record is made and the syntax set, so it has the final word on any
// field. A lambda passed for it must capture nothing, or it would not convert to a function
// pointer.
ListingOptions With(Options o, Syntax syntax, void (*change)(ListingOptions&) = nullptr) {
  ListingOptions st = o.Record();
  st.ListingSyntax = syntax;
  if (change != nullptr) change(st);
  return st;
}

// Six syntaxes times thirteen cases, 78 fixtures in all.
std::vector<Fixture> Fixtures() {
  std::vector<Fixture> all;
  for (Syntax syntax : {Syntax::kClassic, Syntax::kMasm, Syntax::kNasm, Syntax::kGas, Syntax::kCa65, Syntax::kC}) {
    Options whole{.remarks = true, .label = true, .label_name = "data"};
    // Four blocks of 5 + 1 fill the row of 24 exactly.
    Options block{.mode = MODE_BLOCK, .bx = 5, .by = 3, .space = 1, .nx = 4, .ny = 3, .max = 24, .remarks = true};
    // 13 blocks of 40 make the 520 of a row, so the 1040 bytes given below are two rows: the first
    // row of blocks and nothing of the second.
    Options wide{.mode = MODE_BLOCK, .bx = 40, .by = 2, .space = 0, .nx = 13, .ny = 2, .max = 520};
    Options empty_rows{.mode = MODE_BLOCK, .bx = 0, .by = 2, .space = 3, .nx = 3, .ny = 2, .max = 8};
    whole.type = TYPE_BYTE;
    all.push_back({"whole byte", With(whole, syntax), 1000, false});
    whole.type = TYPE_WORD;
    // 333 is odd, so the last word has only one byte of input.
    all.push_back({"whole word, a short last line", With(whole, syntax), 333, false});
    // The type stays TYPE_DWORD from here on, so the no-input and picture-indices cases are dword
    // listings too.
    whole.type = TYPE_DWORD;
    // 201 bytes from offset 7 stop well before the 400 of input, and 201 = 50 * 4 + 1 leaves a
    // single byte for the last dword.
    all.push_back({"whole dword, a part", With(whole, syntax, [](ListingOptions& o) {
                     o.ListOffset = 7;
                     o.ListLength = 201;
                   }), 400, false});
    all.push_back({"whole, no input", With(whole, syntax), 0, false});
    all.push_back({"blocks", With(block, syntax), 300, false});
    // Three rows of blocks 3 high need at least nine rows of 24; 100 bytes give four rows and 4
    // bytes, so the input runs out inside the grid.
    all.push_back({"blocks past the input, labelled", With(block, syntax, [](ListingOptions& o) {
                     o.R_LabelName = 1;
                   }), 100, false});
    all.push_back({"tile labels, 32-bit table", With(block, syntax, [](ListingOptions& o) {
                     o.TileLabels = 1;
                     o.TileTableDD = 1;
                   }), 300, false});
    all.push_back({"wide rows", With(wide, syntax), 1040, false});
    all.push_back({"rows of no values", With(empty_rows, syntax), 50, false});
    all.push_back({"picture blocks, palette", With(block, syntax, [](ListingOptions& o) {
                     o.PaletteOut = PALETTE_VGA;
                   }), 64, true});
    all.push_back({"picture tile set, word map and attributes", With(block, syntax, [](ListingOptions& o) {
                     o.Unique = 2;
                     o.TileMap = 1;
                     o.MapEntry = 2;
                   }), 64, true});
    all.push_back({"picture tile set labelled, byte map", With(block, syntax, [](ListingOptions& o) {
                     o.Unique = 1;
                     o.TileMap = 1;
                     o.TileLabels = 1;
                   }), 64, true});
    all.push_back({"picture indices, palette", With(whole, syntax, [](ListingOptions& o) {
                     o.ListPixels = 1;
                     o.PaletteOut = PALETTE_RGB;
                   }), 64, true});
  }
  return all;
}

// Section `s` formatted in ranges cut at `cuts` (sorted, inside the section).
std::string InRanges(const Section& s, ListingInput& body, bool sequential, const std::vector<uint64_t>& cuts) {
  // One SectionInput serves every range of the walk, so a range is also checked for depending on
  // what the ranges before it left behind.
  SectionInput input(body, sequential);
  std::string text(s.Size(), '\0');
  uint64_t at = 0;
  // One turn more than there are cuts: the last range ends at the section's size. Cuts 3 and 7 in
  // a section of 10 give [0,3), [3,7) and [7,10); no cuts give the whole section.
  for (size_t i = 0; i <= cuts.size(); ++i) {
    const uint64_t next = i < cuts.size() ? cuts[i] : s.Size();
    // Formatted at the end of a buffer of just its size: a store past it
    // is a fault under the address sanitizer.
    std::vector<char> range(static_cast<size_t>(next - at));
    // EXPECT and not ASSERT, as a fatal assertion needs a function that returns void.
    EXPECT_TRUE(s.Format(at, next, input, range.data()).ok());
    text.replace(static_cast<size_t>(at), range.size(), range.data(), range.size());
    at = next;
  }
  return text;
}

// The seed is fixed, so a failing cut comes back on the next run.
TEST(ListingPlan, SectionsAddUpToTheListingAndFormatInAnyRanges) {
  std::mt19937 rng(21);
  const std::string palette = "\x10\x20\x30\xff\x80\x01\x00\x00\x00";
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(std::string(SyntaxOf(f.options.ListingSyntax).name) + ", " + f.name);
    const std::string in = Counting(f.length);
    const ListingPicture picture{in, palette};
    const ListingPicture* pic = f.picture ? &picture : nullptr;
    std::string written;
    MemoryInput source(in);
    StringOutput output(written);
    ASSERT_TRUE(WriteListing(f.options, source, static_cast<int64_t>(in.size()), output, "in.bin", {3, 5, 2024}, nullptr,
                             pic).ok());
    // The plan must get the same options, size, name, date and picture as the writer above, or the
    // two texts would differ for reasons other than the plan.
    const ListingPlan plan(f.options, static_cast<int64_t>(in.size()), "in.bin", {3, 5, 2024}, pic);
    // The slices of `written` taken below mean something only when the totals agree, so a mismatch
    // ends the test here.
    ASSERT_EQ(plan.Size(), written.size());

    uint64_t offset = 0;
    for (const auto& section : plan.sections()) {
      const uint64_t size = section->Size();
      const std::string whole = written.substr(static_cast<size_t>(offset), static_cast<size_t>(size));
      offset += size;
      // Even rounds walk sequentially, odd ones do not. Round 0 is thus the uncut section in the
      // sequential walk, and round 1 the byte-by-byte cut in the other.
      for (int round = 0; round < 12; ++round) {
        std::vector<uint64_t> cuts;
        const int n = round == 0 ? 0 : static_cast<int>(rng() % 9);
        // Gives cuts from 1 to size - 1, strictly inside the section. The test on size keeps the
        // modulus from being zero for a section of one byte.
        for (int i = 0; i < n && size > 1; ++i) cuts.push_back(1 + rng() % (size - 1));
        if (round == 1) {  // every byte a range of its own
          for (uint64_t at = 1; at < size; ++at) cuts.push_back(at);
        }
        std::sort(cuts.begin(), cuts.end());
        // A cut drawn twice would make an empty range; unique drops only neighbours, hence the
        // sort first.
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        MemoryInput body(in);
        ASSERT_EQ(InRanges(*section, body, round % 2 == 0, cuts), whole) << "cut into " << cuts.size() + 1;
      }
      // The parallel writer's pieces tile the section.
      uint64_t end = 0;
      // Each piece must begin where the one before it ended, so neither a gap nor an overlap
      // passes.
      for (int64_t r = 0; r < section->Pieces(64); ++r) {
        uint64_t b = 0, e = 0;
        section->Piece(r, 64, b, e);
        ASSERT_EQ(b, end);
        end = e;
      }
      // A section that offers no pieces is not held to covering its size.
      if (section->Pieces(64) > 0) {
        EXPECT_EQ(end, size);
      }
    }
    EXPECT_EQ(offset, written.size());
  }
}

}  // namespace
}  // namespace terevox

// --c-static: a C listing whose definitions are static can be included by
// every file of a program; without it the second file's copy clashes at
// link time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/listing.h"
#include "support/scratch.h"

namespace terevox {
namespace {

using namespace testing_support;

bool HaveCc() { return std::system("command -v cc >/dev/null 2>&1") == 0; }

// Compiles two files that both include the listing as data.h and links them.
bool LinksTwice(const ScratchDir& dir, const std::string& header, std::string& log) {
  WriteFile(dir / "data.h", header);
  WriteFile(dir / "a.c", "#include \"data.h\"\nint main(void) { return 0; }\n");
  WriteFile(dir / "b.c", "#include \"data.h\"\nint b(void);\nint b(void) { return 1; }\n");
  const std::string cmd = "cd " + dir.path().string() +
                          " && cc -std=c99 -pedantic -Wall -Wextra -Werror -o prog a.c b.c > cc.log 2>&1";
  const bool ok = std::system(cmd.c_str()) == 0;
  log = ReadFile(dir / "cc.log");
  return ok;
}

TEST(CStatic, EveryShapeOfListingLinksIntoTwoFiles) {
  if (!HaveCc()) GTEST_SKIP() << "cc not installed";
  struct Case {
    const char* what;
    Options options;
    bool tiles;
    size_t length;
  };
  const Case cases[] = {
      {"whole file", {.label = true}, false, 40},
      {"words", {.type = TYPE_WORD, .label = true}, false, 40},
      {"no data: a null pointer", {.label = true}, false, 0},
      {"blocks", {.mode = MODE_BLOCK, .bx = 2, .by = 2, .nx = 2, .ny = 2, .max = 8, .label = true}, false, 40},
      {"tile labels and their table", {.mode = MODE_BLOCK, .bx = 2, .by = 2, .nx = 2, .ny = 2, .max = 8}, true, 40},
      {"no tiles: an empty table", {.mode = MODE_BLOCK, .bx = 2, .by = 2, .nx = 0, .ny = 2, .max = 8}, true, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListingOptions st = c.options.Record();
    st.ListingSyntax = Syntax::kC;
    st.TileLabels = c.tiles ? 1 : 0;
    st.CStatic = 1;
    ScratchDir dir;
    std::string log;
    const std::string header = Listing(st, Counting(c.length));
    EXPECT_TRUE(LinksTwice(dir, header, log)) << header << log;
    EXPECT_EQ(header.find("\nconst "), std::string::npos) << header;
    // Without it, the same header defines its names twice in the program.
    st.CStatic = 0;
    if (c.length > 0) {
      EXPECT_FALSE(LinksTwice(dir, Listing(st, Counting(c.length)), log));
    }
  }
}

}  // namespace
}  // namespace terevox

// Listings assembled by a real assembler give back the input: whole-file
// mode in all three types, remark lines on, LABEL line off.
#include <gtest/gtest.h>

#include <random>
#include <sys/wait.h>

#include "support/listing.h"
#include "support/scratch.h"

namespace terevox {
namespace {

using namespace testing_support;

bool HaveNasm() { return std::system("nasm -v >/dev/null 2>&1") == 0; }

TEST(NasmRoundTrip, WholeFileListingsAssembleBackToTheInput) {
  if (!HaveNasm()) GTEST_SKIP() << "nasm is not installed";
  ScratchDir dir;
  std::mt19937 rng(1997);
  const size_t lengths[] = {0, 1, 2, 3, 5, 13, 14, 15, 23, 24, 25, 4099, 65537};
  for (int8_t type : {TYPE_BYTE, TYPE_WORD, TYPE_DWORD}) {
    const size_t item = type == TYPE_BYTE ? 1 : type == TYPE_WORD ? 2 : 4;
    for (size_t length : lengths) {
      SCOPED_TRACE(testing::Message() << "type " << int{type} << ", " << length << " bytes");
      std::string in(length, '\0');
      for (char& c : in) c = static_cast<char>(rng());
      Options o;
      o.type = type;
      o.remarks = true;  // comment lines nasm must skip, CP437 bytes included
      const std::string asm_path = dir / "listing.asm";
      const std::string bin_path = dir / "listing.bin";
      WriteFile(asm_path, Listing(o.Record(), in, asm_path));
      const std::string command = "nasm -f bin -o '" + bin_path + "' '" + asm_path + "' 2>&1";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
      EXPECT_EQ(ReadFile(bin_path), in.substr(0, length / item * item));
    }
  }
}

}  // namespace
}  // namespace terevox

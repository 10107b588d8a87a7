#include "base/shared_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace terevox {
namespace {

// A table as the users write it, over the C library (always there).
#define TEST_CALLS(X) X(strlen) X(strcmp)
struct TestCalls {
  TEST_CALLS(TEREVOX_LIBRARY_SLOT)
};

TEST(SharedLibrary, BindsATableOfCallsOnce) {
  const LibraryCalls<TestCalls> libc("libc.so.6", [](SharedLibrary& library, TestCalls& calls) {
    TEST_CALLS(TEREVOX_LIBRARY_BIND)
  });
  std::string why;
  const TestCalls* calls = libc.Get(why);
  ASSERT_NE(calls, nullptr) << why;
  EXPECT_EQ(calls->strlen("four"), 4u);
  EXPECT_EQ(calls->strcmp("a", "a"), 0);
}

// What is missing, in the loader's words: a library that is not there, a
// name the library lacks (the first one missing is the one told).
TEST(SharedLibrary, SaysWhatIsMissing) {
  struct Case {
    const char* soname;
    const char* name;
    const char* said;  // error() holds it
  };
  const Case cases[] = {
      {"libterevox-none.so.9", "strlen", "libterevox-none.so.9"},
      {"libc.so.6", "terevox_no_such_call", "terevox_no_such_call"},
  };
  for (const Case& c : cases) {
    SharedLibrary library(c.soname);
    void (*slot)() = nullptr;
    library.Bind(slot, c.name);
    library.Bind(slot, "terevox_another_missing_call");
    EXPECT_FALSE(library.loaded()) << c.soname;
    EXPECT_EQ(slot, nullptr);
    EXPECT_NE(library.error().find(c.said), std::string::npos) << library.error();
    EXPECT_EQ(library.error().find("terevox_another_missing_call"), std::string::npos) << library.error();
  }
  std::string why;
  const LibraryCalls<TestCalls> none("libterevox-none.so.9", [](SharedLibrary& library, TestCalls& calls) {
    TEST_CALLS(TEREVOX_LIBRARY_BIND)
  });
  EXPECT_EQ(none.Get(why), nullptr);
  EXPECT_NE(why.find("libterevox-none.so.9"), std::string::npos) << why;
}

}  // namespace
}  // namespace terevox

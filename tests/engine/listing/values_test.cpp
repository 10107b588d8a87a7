// Every syntax's whole-file lines, with either line end, take a compiled
// line form: a syntax whose prefixes or values no form matches would still
// list the same bytes, value by value at a fraction of the speed.
#include <gtest/gtest.h>

#include "engine/listing/values.h"

namespace terevox {
namespace {

TEST(ValueFormat, EverySyntaxHasCompiledLines) {
  for (const Syntax syntax :
       {Syntax::kClassic, Syntax::kMasm, Syntax::kNasm, Syntax::kGas, Syntax::kCa65, Syntax::kC}) {
    for (const int8_t crlf : {0, 1}) {
      ListingOptions options;
      options.ListingSyntax = syntax;
      options.CrLf = crlf;
      EXPECT_TRUE(ValueFormat(options).exact_lines()) << SyntaxOf(syntax).name << (crlf ? " --crlf" : "");
    }
  }
}

}  // namespace
}  // namespace terevox

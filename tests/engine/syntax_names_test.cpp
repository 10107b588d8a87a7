// Which labels each syntax takes, and the names made from an input's name.
// The tables are checked against the real assemblers and the C compiler
// where they are installed: every refused word must be refused by the tool,
// every accepted name must assemble.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "base/cp437.h"
#include "support/scratch.h"
#include "engine/syntax.h"
#include "engine/toolchain.h"

namespace terevox {
namespace {

using namespace testing_support;

// Checks names against a table of expected verdicts twice, first in process and then with
// installed tools. CheckName gives the verdict and NameProblemText turns it into a message, while
// DeriveName must produce names that pass the same check. For the tool runs, Declaration turns
// names into source text, Toolchain builds it and ErrorLines maps the messages back to line
// numbers. Those numbers identify the words only while the line count kept in the test matches the
// text that Declaration writes.
struct NameCase {
  Syntax syntax;
  const char* name;
  NameProblem problem;
};

// One character over the 247 that DeriveName cuts a masm name to. It stands before the table
// because the table keeps its c_str() pointer, and objects in one file are initialized in order.
const std::string kLongName(248, 'x');

// Accepted names of one syntax are also declared together in a single source for the tool, so an
// accepted name may appear only once per syntax. Case matters in C, where "int" is refused and
// "Int" is not, but not in the register names of masm and nasm ("EAX", "AX").
const NameCase kNameCases[] = {
    // classic: the name as stored, whatever it is
    {Syntax::kClassic, "", NameProblem::kNone},
    {Syntax::kClassic, "my data 1", NameProblem::kNone},
    {Syntax::kClassic, "ax", NameProblem::kNone},
    // masm
    {Syntax::kMasm, "logo", NameProblem::kNone},
    {Syntax::kMasm, "@@x", NameProblem::kNone},
    {Syntax::kMasm, "$x?", NameProblem::kNone},
    {Syntax::kMasm, "_1", NameProblem::kNone},
    {Syntax::kMasm, "", NameProblem::kEmpty},
    {Syntax::kMasm, "1x", NameProblem::kFirst},
    {Syntax::kMasm, "a.b", NameProblem::kCharacter},
    {Syntax::kMasm, "a-b", NameProblem::kCharacter},
    {Syntax::kMasm, "EAX", NameProblem::kReserved},
    {Syntax::kMasm, "Label", NameProblem::kReserved},
    {Syntax::kMasm, "dr7", NameProblem::kReserved},
    {Syntax::kMasm, "dr8", NameProblem::kNone},
    {Syntax::kMasm, "?", NameProblem::kReserved},
    {Syntax::kMasm, kLongName.c_str(), NameProblem::kTooLong},
    // nasm
    {Syntax::kNasm, "logo", NameProblem::kNone},
    {Syntax::kNasm, ".local", NameProblem::kNone},
    {Syntax::kNasm, "?q", NameProblem::kNone},
    {Syntax::kNasm, "a#b~c@d$e.f?", NameProblem::kNone},
    {Syntax::kNasm, "mov", NameProblem::kNone},
    {Syntax::kNasm, "db", NameProblem::kNone},
    {Syntax::kNasm, "r16", NameProblem::kNone},
    {Syntax::kNasm, "st", NameProblem::kNone},
    {Syntax::kNasm, "", NameProblem::kEmpty},
    {Syntax::kNasm, "9lives", NameProblem::kFirst},
    {Syntax::kNasm, "@x", NameProblem::kFirst},
    {Syntax::kNasm, "$x", NameProblem::kFirst},
    {Syntax::kNasm, "a-b", NameProblem::kCharacter},
    {Syntax::kNasm, "a b", NameProblem::kCharacter},
    {Syntax::kNasm, "caf\x82", NameProblem::kCharacter},
    {Syntax::kNasm, "AX", NameProblem::kReserved},
    {Syntax::kNasm, "r8d", NameProblem::kReserved},
    {Syntax::kNasm, "R15W", NameProblem::kReserved},
    {Syntax::kNasm, "xmm31", NameProblem::kReserved},
    {Syntax::kNasm, "dword", NameProblem::kReserved},
    {Syntax::kNasm, "?", NameProblem::kReserved},
    // gas
    {Syntax::kGas, "logo", NameProblem::kNone},
    {Syntax::kGas, ".Ldata", NameProblem::kNone},
    {Syntax::kGas, "a$b.c", NameProblem::kNone},
    {Syntax::kGas, "eax", NameProblem::kNone},
    {Syntax::kGas, "", NameProblem::kEmpty},
    {Syntax::kGas, "0x", NameProblem::kFirst},
    {Syntax::kGas, "$x", NameProblem::kFirst},
    {Syntax::kGas, "a@b", NameProblem::kCharacter},
    {Syntax::kGas, "a?", NameProblem::kCharacter},
    {Syntax::kGas, ".", NameProblem::kNone},
    // ca65
    {Syntax::kCa65, "logo", NameProblem::kNone},
    {Syntax::kCa65, "_tiles2", NameProblem::kNone},
    {Syntax::kCa65, "s", NameProblem::kNone},
    {Syntax::kCa65, "byte", NameProblem::kNone},
    {Syntax::kCa65, "", NameProblem::kEmpty},
    {Syntax::kCa65, "@local", NameProblem::kFirst},
    {Syntax::kCa65, ".x", NameProblem::kFirst},
    {Syntax::kCa65, "a.b", NameProblem::kCharacter},
    {Syntax::kCa65, "x$", NameProblem::kCharacter},
    {Syntax::kCa65, "A", NameProblem::kReserved},
    {Syntax::kCa65, "y", NameProblem::kReserved},
    {Syntax::kCa65, "LDA", NameProblem::kReserved},
    {Syntax::kCa65, "and", NameProblem::kReserved},
    // C
    {Syntax::kC, "logo", NameProblem::kNone},
    {Syntax::kC, "_x9", NameProblem::kNone},
    {Syntax::kC, "Int", NameProblem::kNone},
    {Syntax::kC, "SPRITE_MAX", NameProblem::kNone},
    {Syntax::kC, "main_", NameProblem::kNone},
    {Syntax::kC, "", NameProblem::kEmpty},
    {Syntax::kC, "2d", NameProblem::kFirst},
    {Syntax::kC, "$x", NameProblem::kFirst},
    {Syntax::kC, "a.b", NameProblem::kCharacter},
    {Syntax::kC, "a$b", NameProblem::kCharacter},
    {Syntax::kC, "int", NameProblem::kReserved},
    {Syntax::kC, "_Bool", NameProblem::kReserved},
    {Syntax::kC, "NULL", NameProblem::kReserved},
    {Syntax::kC, "size_t", NameProblem::kReserved},
    {Syntax::kC, "pixel_t", NameProblem::kReserved},
    {Syntax::kC, "UINT16_MAX", NameProblem::kReserved},
    {Syntax::kC, "SIZE_MAX", NameProblem::kReserved},
};

// CheckName's result is passed on to NameProblemText, so the verdict and its wording are tested as
// a pair. An accepted name must give an empty text.
TEST(SyntaxNames, AcceptedAndRefusedAsTheTableSays) {
  for (const NameCase& c : kNameCases) {
    const char* syntax = SyntaxOf(c.syntax).name;
    SCOPED_TRACE(testing::Message() << syntax << " '" << c.name << "'");
    const NameCheck check = CheckName(c.syntax, c.name);
    EXPECT_EQ(check.problem, c.problem);
    // A refusal says which label, which syntax and (where it is one
    // character) which character.
    const std::string text = NameProblemText(c.syntax, c.name, check);
    if (c.problem == NameProblem::kNone) {
      EXPECT_EQ(text, "");
    } else {
      EXPECT_NE(text.find(std::string(" in ") + syntax), std::string::npos) << text;
      // An empty name has nothing to quote, and the quoted form is not required of an overlong
      // one. Other refusals must quote the label converted to UTF-8.
      if (*c.name != '\0' && c.problem != NameProblem::kTooLong) {
        EXPECT_NE(text.find("'" + Cp437ToUtf8(c.name) + "'"), std::string::npos) << text;
      }
    }
  }
  // The loop looks only for fragments of the message; these two cases fix the whole wording,
  // including the offending character.
  const NameCheck bad = CheckName(Syntax::kNasm, "a-b");
  EXPECT_EQ(NameProblemText(Syntax::kNasm, "a-b", bad), "label 'a-b' is not a name in nasm: '-' is not allowed in a name");
  const NameCheck high = CheckName(Syntax::kC, "caf\x82");
  // Shown as typed, not as the listing's code page 437 byte.
  EXPECT_EQ(NameProblemText(Syntax::kC, "caf\x82", high), "label 'caf\xC3\xA9' is not a name in c: '\xC3\xA9' is not allowed in a name");
}

TEST(SyntaxNames, DerivedFromTheInputNameAsXxdDoes) {
  struct Case {
    Syntax syntax;
    const char* input;
    const char* name;
  };
  // Characters that cannot stand in a name become "_" one for one: "../a-b" gives three for "../"
  // and one for "-", so "___a_b". A leading digit gets "__" in front, and the reserved word test
  // comes after the replacement: "pixel.t" first becomes "pixel_t", which is refused in C, and
  // then "pixel_t_".
  const Case cases[] = {
      {Syntax::kC, "logo.bin", "logo_bin"},
      {Syntax::kC, "data/font 8x8.fnt", "data_font_8x8_fnt"},
      {Syntax::kC, "8x8.fnt", "__8x8_fnt"},
      {Syntax::kC, "../a-b", "___a_b"},
      {Syntax::kC, "caf\xC3\xA9", "caf__"},  // each byte of a non-ASCII character
      {Syntax::kC, "", "data"},
      {Syntax::kC, "int", "int_"},        // keywords get a "_" after them
      {Syntax::kC, "pixel.t", "pixel_t_"},  // so do type names
      {Syntax::kNasm, "ax", "ax_"},
      {Syntax::kNasm, "logo.bin", "logo_bin"},
      {Syntax::kCa65, "X", "X_"},
      {Syntax::kCa65, "lda", "lda_"},
      {Syntax::kGas, "eax", "eax"},
      {Syntax::kMasm, "st", "st_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string name = DeriveName(c.syntax, c.input);
    EXPECT_EQ(name, c.name);
    // Ties the two functions together: a derived name must never be one that CheckName would
    // refuse.
    EXPECT_TRUE(CheckName(c.syntax, name).ok());
  }
  EXPECT_EQ(DeriveName(Syntax::kMasm, std::string(300, 'q')).size(), 247u);
}

// Goes from name to entry and back through the entry's syntax value, so an entry filed under the
// wrong value shows up.
TEST(SyntaxNames, SyntaxTableLookUp) {
  for (const char* name : {"classic", "masm", "nasm", "gas", "ca65", "c"}) {
    const SyntaxInfo* s = FindSyntax(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_STREQ(SyntaxOf(s->syntax).name, name);
  }
  // The lookup is exact: other capitals or an empty name find nothing, and the result is a null
  // pointer.
  EXPECT_EQ(FindSyntax("NASM"), nullptr);
  EXPECT_EQ(FindSyntax(""), nullptr);
  EXPECT_EQ(SyntaxNames(), "classic, masm, nasm, gas, ca65 or c");
}

// --- the same tables against the real tools ---

// Assembles one line per name ("NAME:" and a byte) and returns the line
// numbers the tool reported an error for.
std::set<int> ErrorLines(const std::string& log, const std::string& file) {
  // A set, since a tool may report several errors for one line.
  std::set<int> lines;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    // nasm "f.asm:3: error:", gas "f.s:3: Error:", ca65 "f.s(3): Error:", cc "f.c:3:7: error:"
    const size_t at = line.find(file);
    if (at == std::string::npos) continue;
    const size_t p = at + file.size();
    // Only a file name directly followed by a position counts, which leaves out messages that
    // merely mention the file.
    if (p >= line.size() || (line[p] != ':' && line[p] != '(')) continue;
    // Matches both "error" and "Error", and passes over warnings and notes.
    if (line.find("rror") == std::string::npos) continue;
    // atoi stops at the first character that is not a digit, so ":3:7: error:" gives 3 and the
    // column is ignored. Without a number it gives 0, which is no word's line because lines count
    // from 1.
    lines.insert(std::atoi(line.c_str() + p + 1));
  }
  return lines;
}

// The colon makes nasm read words such as "mov" and "db" as labels instead of instructions. An
// assembler declaration takes two lines with the name on the first, a C declaration takes one; the
// line count in the tool test relies on this.
std::string Declaration(Syntax syntax, const std::string& name) {
  switch (syntax) {
    case Syntax::kNasm: return name + ":\n db 1\n";
    case Syntax::kGas: return name + ":\n .byte 1\n";
    case Syntax::kCa65: return name + ":\n .byte 1\n";
    case Syntax::kC: return "const unsigned char " + name + "[] = {1};\n";
    default: return "";
  }
}

class SyntaxNamesTool : public testing::TestWithParam<Syntax> {};

// Keywords new in C23 that a compiler of an older standard still takes.
bool NewInC23(const std::string& w) {
  for (const char* n : {"alignas", "alignof", "bool", "constexpr", "false", "nullptr", "static_assert",
                        "thread_local", "true", "typeof", "typeof_unqual", "_BitInt", "_Decimal128", "_Decimal32",
                        "_Decimal64"})
    if (w == n) return true;
  return false;
}

// Builds two sources per tool: one of accepted names, which must succeed as a whole, and one of
// reserved words, which is expected to fail and is judged line by line from its log.
TEST_P(SyntaxNamesTool, TheToolAgreesWithTheTable) {
  const Syntax syntax = GetParam();
  ScratchDir dir;
  const Toolchain tools(syntax, dir.path().string());
  if (!tools.available()) GTEST_SKIP() << tools.what() << " not installed";
  const std::string preamble = tools.Preamble();
  // Lines taken up by the preamble: two for C, none for the assemblers.
  const int head = static_cast<int>(std::count(preamble.begin(), preamble.end(), '\n'));

  // Every good name of the table, in one file.
  std::string good = preamble;
  for (const NameCase& c : kNameCases)
    if (c.syntax == syntax && c.problem == NameProblem::kNone) good += Declaration(syntax, c.name);
  std::string log;
  // No main program is given, so C is only compiled to an object and the bytes are empty; what
  // counts is that a result exists. Warnings fail the C build too, because it runs with -Werror.
  EXPECT_TRUE(tools.Build(good, log).has_value()) << good << log;

  // Every reserved word, each on its own line of one file: the tool must
  // report an error on each such line.
  std::vector<std::string> words = ReservedNames(syntax);
  // Names from the two headers in the preamble, added to the reserved words. Without those
  // includes the compiler would accept them as ordinary identifiers.
  if (syntax == Syntax::kC)
    for (const char* w : {"size_t", "uint16_t", "uint32_t", "UINT16_MAX", "SIZE_MAX", "INT_LEAST8_MIN"})
      words.emplace_back(w);
  std::string bad = preamble;
  std::map<int, std::string> word_at;
  int line = head + 1;
  for (const std::string& w : words) {
    EXPECT_EQ(CheckName(syntax, w).problem, NameProblem::kReserved) << w;
    word_at[line] = w;
    bad += Declaration(syntax, w);
    line += syntax == Syntax::kC ? 1 : 2;
  }
  // The result is dropped because failure is expected here. Build replaces the log, so nothing
  // from the first build remains in it.
  tools.Build(bad, log);
  const std::set<int> failed = ErrorLines(log, tools.source_name());
  for (const auto& [at, w] : word_at)
    if (!(syntax == Syntax::kC && NewInC23(w))) {
      // A plain expectation, so one run lists every word the tool takes.
      EXPECT_TRUE(failed.count(at)) << tools.what() << " takes '" << w << "'";
    }
}

// Classic and masm are left out because Toolchain has no tools for them. The syntax name becomes
// the test's suffix, which must consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Tools, SyntaxNamesTool, testing::Values(Syntax::kNasm, Syntax::kGas, Syntax::kCa65, Syntax::kC),
                         [](const testing::TestParamInfo<Syntax>& p) { return std::string(SyntaxOf(p.param).name); });

}  // namespace
}  // namespace terevox

// Which labels each syntax takes, and the names made from an input's name.
// The tables are checked against the real assemblers and the C compiler
// where they are installed: every refused word must be refused by the tool,
// every accepted name must assemble.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

#include "base/cp437.h"
#include "support/scratch.h"
#include "engine/reserved_words.h"
#include "engine/listing/syntax.h"

namespace terevox {
namespace {

using namespace testing_support;

struct NameCase {
  Syntax syntax;
  const char* name;
  NameProblem problem;
};

const std::string kLongName(248, 'x');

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
    {Syntax::kMasm, "mov", NameProblem::kReserved},
    {Syntax::kMasm, "Comment", NameProblem::kReserved},
    {Syntax::kMasm, "@@", NameProblem::kReserved},
    {Syntax::kMasm, "@FileName", NameProblem::kReserved},
    {Syntax::kMasm, kLongName.c_str(), NameProblem::kTooLong},
    // nasm
    {Syntax::kNasm, "logo", NameProblem::kNone},
    {Syntax::kNasm, ".local", NameProblem::kNone},
    {Syntax::kNasm, "?q", NameProblem::kNone},
    {Syntax::kNasm, "a@d$e.f?", NameProblem::kNone},
    {Syntax::kNasm, "mov_", NameProblem::kNone},
    {Syntax::kNasm, "r16", NameProblem::kNone},
    {Syntax::kNasm, "a#b", NameProblem::kCharacter},  // yasm and fasm refuse '#' and '~'
    {Syntax::kNasm, "a~b", NameProblem::kCharacter},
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
    {Syntax::kNasm, "..start", NameProblem::kReserved},
    {Syntax::kNasm, "..x", NameProblem::kReserved},
    {Syntax::kNasm, "__FILE__", NameProblem::kReserved},
    {Syntax::kNasm, "mov", NameProblem::kReserved},
    {Syntax::kNasm, "db", NameProblem::kReserved},
    {Syntax::kNasm, "st", NameProblem::kReserved},
    {Syntax::kNasm, ".", NameProblem::kReserved},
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
    {Syntax::kCa65, "s", NameProblem::kReserved},  // the 65816's stack register
    {Syntax::kCa65, "Bra", NameProblem::kReserved},
    {Syntax::kCa65, "smb7", NameProblem::kReserved},
    {Syntax::kCa65, "smb8", NameProblem::kNone},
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
    {Syntax::kC, "main", NameProblem::kReserved},
    {Syntax::kC, "class", NameProblem::kReserved},
    {Syntax::kC, "__x", NameProblem::kReserved},
    {Syntax::kC, "_Pragma", NameProblem::kReserved},
    {Syntax::kC, "_x_", NameProblem::kNone},
};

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
      if (*c.name != '\0' && c.problem != NameProblem::kTooLong) {
        EXPECT_NE(text.find("'" + Cp437ToUtf8(c.name) + "'"), std::string::npos) << text;
      }
    }
  }
  const NameCheck bad = CheckName(Syntax::kNasm, "a-b");
  EXPECT_EQ(NameProblemText(Syntax::kNasm, "a-b", bad), "label 'a-b' is not a name in nasm: '-' is not allowed in a name");
  const NameCheck high = CheckName(Syntax::kC, "caf\x82");
  // Shown as typed, not as the listing's code page 437 byte.
  EXPECT_EQ(NameProblemText(Syntax::kC, "caf\x82", high), "label 'caf\xC3\xA9' is not a name in c: '\xC3\xA9' is not allowed in a name");
  // A reserved word says which tool keeps it.
  struct Kept {
    Syntax syntax;
    const char* name;
    const char* text;
  };
  const Kept kept[] = {
      {Syntax::kNasm, "align", "label 'align' is a register or reserved word in nasm (reserved by nasm)"},
      {Syntax::kNasm, "mov", "label 'mov' is a register or reserved word in nasm (reserved by yasm and fasm)"},
      {Syntax::kCa65, "xba", "label 'xba' is a register or reserved word in ca65 (reserved by ca65 --cpu 65816)"},
      {Syntax::kC, "new", "label 'new' is a register or reserved word in c (reserved by C++)"},
      {Syntax::kMasm, "invoke", "label 'invoke' is a register or reserved word in masm (reserved by MASM)"},
  };
  for (const Kept& k : kept) EXPECT_EQ(NameProblemText(k.syntax, k.name, CheckName(k.syntax, k.name)), k.text);
}

TEST(SyntaxNames, DerivedFromTheInputNameAsXxdDoes) {
  struct Case {
    Syntax syntax;
    const char* input;
    const char* name;
  };
  const Case cases[] = {
      {Syntax::kC, "logo.bin", "logo_bin"},
      {Syntax::kC, "data/font 8x8.fnt", "data_font_8x8_fnt"},
      {Syntax::kC, "8x8.fnt", "data__8x8_fnt"},  // C keeps "__" names for itself
      {Syntax::kNasm, "8x8.fnt", "__8x8_fnt"},
      {Syntax::kC, "__FILE__", "data__FILE__"},
      {Syntax::kC, "main", "main_"},
      {Syntax::kNasm, "__FILE__", "__FILE___"},
      {Syntax::kNasm, "incbin", "incbin_"},
      {Syntax::kCa65, "xba", "xba_"},
      {Syntax::kC, "../a-b", "data___a_b"},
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
    EXPECT_TRUE(CheckName(c.syntax, name).ok());
  }
  EXPECT_EQ(DeriveName(Syntax::kMasm, std::string(300, 'q')).size(), 247u);
}

TEST(SyntaxNames, SyntaxTableLookUp) {
  for (const char* name : {"classic", "masm", "nasm", "gas", "ca65", "c"}) {
    const SyntaxInfo* s = FindSyntax(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_STREQ(SyntaxOf(s->syntax).name, name);
  }
  EXPECT_EQ(FindSyntax("NASM"), nullptr);
  EXPECT_EQ(FindSyntax(""), nullptr);
  EXPECT_EQ(SyntaxNames(), "classic, masm, nasm, gas, ca65 or c");
}

// --- the same tables against the real tools ---
// Every tool that reads a syntax, run on one file of many names at once
// (fasm, which stops at its first error, once per name).

struct Tool {
  Syntax syntax;
  const char* name;     // as the tables name it ("ca65 --cpu 65816")
  const char* program;  // to ask whether it is installed
  const char* command;  // SRC and DIR are filled in
  bool first_error_only;
};

const Tool kTools[] = {
    {Syntax::kNasm, "nasm", "nasm", "nasm -w+all -Werror -f bin -o DIR/out.bin SRC", false},
    {Syntax::kNasm, "yasm", "yasm", "yasm -f bin -o DIR/out.bin SRC", false},
    {Syntax::kNasm, "fasm", "fasm", "fasm SRC DIR/out.bin", true},
    {Syntax::kGas, "as", "as", "as -o DIR/out.o SRC", false},
    {Syntax::kCa65, "ca65", "ca65", "ca65 --cpu 6502 -o DIR/out.o SRC", false},
    {Syntax::kCa65, "ca65 --cpu 65C02", "ca65", "ca65 --cpu 65C02 -o DIR/out.o SRC", false},
    {Syntax::kCa65, "ca65 --cpu 65816", "ca65", "ca65 --cpu 65816 -o DIR/out.o SRC", false},
    {Syntax::kC, "gcc", "gcc", "gcc -Wall -Wextra -pedantic -Werror -c -o DIR/out.o SRC", false},
    {Syntax::kC, "g++", "g++", "g++ -x c++ -std=c++20 -Wall -Wextra -pedantic -Werror -c -o DIR/out.o SRC", false},
};

// Which tools a table's tool name stands for: one of them must refuse each
// of its words.
const std::map<std::string, std::vector<std::string>> kToolsOfTable = {
    {"nasm", {"nasm"}},
    {"yasm", {"yasm"}},
    {"fasm", {"fasm"}},
    {"yasm and fasm", {"yasm", "fasm"}},
    {"ca65", {"ca65"}},
    {"ca65 --cpu 65C02", {"ca65 --cpu 65C02"}},
    {"ca65 --cpu 65816", {"ca65 --cpu 65816"}},
    {"C", {"gcc", "g++"}},
    {"C++", {"g++"}},
    {"gcc", {"gcc"}},
    {"C (for the implementation)", {"gcc", "g++"}},
    {"<stddef.h> and <stdint.h>", {"gcc", "g++"}},
};

bool Installed(const Tool& tool) {
  return std::system(("command -v " + std::string(tool.program) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string SourceName(Syntax syntax) {
  switch (syntax) {
    case Syntax::kNasm: return "listing.asm";
    case Syntax::kC: return "listing.c";
    default: return "listing.s";
  }
}

std::string Filled(std::string command, const std::string& src, const std::string& dir) {
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"SRC", src}, {"DIR", dir}})
    for (size_t at; (at = command.find(key)) != std::string::npos;) command.replace(at, key.size(), value);
  return command;
}

// Runs the tool on `source`; its exit status, every message in `log`.
int RunTool(const Tool& tool, const ScratchDir& dir, const std::string& source, std::string& log) {
  const std::string src = dir / SourceName(tool.syntax);
  WriteFile(src, source);
  const std::string cmd = Filled(tool.command, src, dir.path().string());
  const int status = std::system(("(" + cmd + ") >" + dir / "tools.log" + " 2>&1").c_str());
  log = ReadFile(dir / "tools.log");
  return status;
}

// The line numbers the tool reported an error for.
std::set<int> ErrorLines(const std::string& log, const std::string& file) {
  std::set<int> lines;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    // nasm, yasm "f.asm:3: error:", ca65 "f.s(3): Error:", cc "f.c:3:7: error:"
    const size_t at = line.find(file);
    if (at == std::string::npos) continue;
    const size_t p = at + file.size();
    if (p >= line.size() || (line[p] != ':' && line[p] != '(')) continue;
    if (line.find("rror") == std::string::npos) continue;
    lines.insert(std::atoi(line.c_str() + p + 1));
  }
  return lines;
}

// A label and its data as the listings write them (C: the array and its
// length, on one line).
std::string Declaration(Syntax syntax, const std::string& name) {
  switch (syntax) {
    case Syntax::kNasm: return name + ":\n   db 1\n";
    case Syntax::kGas:
    case Syntax::kCa65: return name + ":\n   .byte 1\n";
    case Syntax::kC: return "const unsigned char " + name + "[] = {1}; const size_t " + name + "_len = 1;\n";
    default: return "";
  }
}

std::string Preamble(Syntax syntax) {
  return syntax == Syntax::kC ? "#include <stddef.h>\n#include <stdint.h>\n" : "";
}

// The names a rule keeps rather than a list, that the tools refuse.
std::vector<ReservedName> RuleSamples(Syntax syntax) {
  if (syntax == Syntax::kNasm) return {{"..start", "nasm"}, {"..gotpc", "nasm"}};
  if (syntax != Syntax::kC) return {};
  std::vector<ReservedName> samples;
  for (const char* w : {"__FILE__", "__LINE__", "__DATE__", "__TIME__", "__STDC__", "__STDC_VERSION__", "__func__",
                        "_Pragma"})
    samples.push_back({w, "C (for the implementation)"});
  for (const char* w : {"size_t", "uint16_t", "uint32_t", "UINT16_MAX", "SIZE_MAX", "INT_LEAST8_MIN"})
    samples.push_back({w, "<stddef.h> and <stdint.h>"});
  return samples;
}

// Keywords new in C23 that neither compiler here knows yet.
bool UnknownHere(const std::string& w) { return w == "_BitInt" || w == "typeof_unqual"; }

class SyntaxNamesTool : public testing::TestWithParam<Tool> {};

// Each reserved word, made the name of data whose input is called so, must
// assemble with every tool; given as a label it is refused. So are the good
// names of the table above.
TEST_P(SyntaxNamesTool, DerivedNamesAssemble) {
  const Tool& tool = GetParam();
  if (!Installed(tool)) GTEST_SKIP() << tool.program << " not installed";
  ScratchDir dir;
  std::set<std::string> names;
  for (const NameCase& c : kNameCases)
    if (c.syntax == tool.syntax && c.problem == NameProblem::kNone) names.insert(c.name);
  std::vector<ReservedName> rows = ReservedNames(tool.syntax);
  for (const ReservedName& r : RuleSamples(tool.syntax)) rows.push_back(r);
  for (const ReservedName& row : rows) {
    const NameCheck given = CheckName(tool.syntax, row.name);
    EXPECT_EQ(given.problem, NameProblem::kReserved) << row.name;
    const std::string derived = DeriveName(tool.syntax, row.name);
    EXPECT_TRUE(CheckName(tool.syntax, derived).ok()) << row.name << " gives " << derived;
    names.insert(derived);
  }
  std::string source = Preamble(tool.syntax);
  for (const std::string& n : names) source += Declaration(tool.syntax, n);
  std::string log;
  EXPECT_EQ(RunTool(tool, dir, source, log), 0) << tool.name << ":\n" << log;
}

// Each word the tables keep is refused by one of the tools they name (where
// one is installed): the tables keep no name that those tools take.
class SyntaxNamesKept : public testing::TestWithParam<Syntax> {};

TEST_P(SyntaxNamesKept, TheToolsRefuseWhatTheTablesKeep) {
  const Syntax syntax = GetParam();
  std::vector<ReservedName> rows = ReservedNames(syntax);
  for (const ReservedName& r : RuleSamples(syntax)) rows.push_back(r);
  std::set<std::string> installed;
  std::map<std::string, std::set<std::string>> refused;  // word -> tools
  for (const Tool& tool : kTools) {
    if (tool.syntax != syntax || !Installed(tool)) continue;
    installed.insert(tool.name);
    std::vector<std::string> words;
    for (const ReservedName& row : rows) {
      const std::vector<std::string>& of = kToolsOfTable.at(row.tool);
      if (std::find(of.begin(), of.end(), tool.name) != of.end()) words.push_back(row.name);
    }
    ScratchDir dir;
    std::string log;
    if (tool.first_error_only) {
      for (const std::string& w : words)
        if (refused[w].empty() && RunTool(tool, dir, Declaration(syntax, w), log) != 0) refused[w].insert(tool.name);
      continue;
    }
    const std::string preamble = Preamble(syntax);
    std::string source = preamble;
    for (const std::string& w : words) source += Declaration(syntax, w);
    RunTool(tool, dir, source, log);
    const std::set<int> failed = ErrorLines(log, SourceName(syntax));
    int line = static_cast<int>(std::count(preamble.begin(), preamble.end(), '\n'));
    const int step = syntax == Syntax::kC ? 1 : 2;
    for (const std::string& w : words) {
      line += step;
      // The label's line, or for C the declaration's.
      if (failed.count(line - step + 1)) refused[w].insert(tool.name);
    }
    // Some errors come in a later pass that errors of the first one stop
    // (nasm's special symbols): the words the whole file let through, alone.
    for (const std::string& w : words)
      if (!refused[w].count(tool.name) && RunTool(tool, dir, preamble + Declaration(syntax, w), log) != 0)
        refused[w].insert(tool.name);
  }
  for (const ReservedName& row : rows) {
    const std::vector<std::string>& of = kToolsOfTable.at(row.tool);
    const bool any = std::any_of(of.begin(), of.end(), [&](const std::string& t) { return installed.count(t) > 0; });
    if (any && !UnknownHere(row.name)) {
      EXPECT_FALSE(refused[row.name].empty()) << row.tool << " takes '" << row.name << "'";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Syntaxes, SyntaxNamesKept, testing::Values(Syntax::kNasm, Syntax::kCa65, Syntax::kC),
                         [](const testing::TestParamInfo<Syntax>& p) { return std::string(SyntaxOf(p.param).name); });

INSTANTIATE_TEST_SUITE_P(Tools, SyntaxNamesTool, testing::ValuesIn(kTools),
                         [](const testing::TestParamInfo<Tool>& p) {
                           std::string n;
                           for (const char* c = p.param.name; *c != '\0'; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) n += *c;
                           return n;
                         });

}  // namespace
}  // namespace terevox

// The real tools that read each syntax: source text in, the bytes it
// assembles (or the C program writes) out. A test asks available() first and
// skips when the tool is not installed.
#pragma once

#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <string>

#include "engine/listing/syntax.h"

namespace terevox::testing_support {

class Toolchain {
 public:
  // Scratch files go to `dir`, which must exist.
  Toolchain(Syntax syntax, std::string dir) : syntax_(syntax), dir_(std::move(dir)) {}

  bool available() const {
    for (const char* const* tool = Tools(); *tool != nullptr; ++tool)
      if (std::system(("command -v " + std::string(*tool) + " >/dev/null 2>&1").c_str()) != 0) return false;
    return Tools()[0] != nullptr;
  }
  // The tools, for a skip message.
  std::string what() const {
    std::string names;
    for (const char* const* tool = Tools(); *tool != nullptr; ++tool)
      names += names.empty() ? *tool : std::string(" + ") + *tool;
    return names;
  }
  std::string source_name() const {
    switch (syntax_) {
      case Syntax::kNasm: return "listing.asm";
      case Syntax::kC: return "listing.c";
      default: return "listing.s";
    }
  }
  // Text that goes before bare declarations: C's declarations need the
  // header types.
  std::string Preamble() const { return syntax_ == Syntax::kC ? "#include <stddef.h>\n#include <stdint.h>\n" : ""; }

  // Assembles (C: compiles) `source`; the bytes of the result, or nothing
  // when a tool failed, with every tool message in `log`. For C the source is
  // compiled as it is and, when `c_main` is given, linked with it into a
  // program (which #includes the source) whose standard output is the result.
  std::optional<std::string> Build(const std::string& source, std::string& log,
                                   const std::string& c_main = "") const {
    const std::string src = dir_ + "/" + source_name();
    const std::string bin = dir_ + "/out.bin";
    const std::string logf = dir_ + "/tools.log";
    Write(src, source);
    std::remove(bin.c_str());
    std::string cmd;
    switch (syntax_) {
      case Syntax::kNasm: cmd = "nasm -f bin -o " + bin + " " + src; break;
      case Syntax::kGas:
        // Linked at address 0, so that address tables hold the offsets.
        cmd = "as -o " + dir_ + "/l.o " + src + " && ld -Ttext=0 -e 0 -o " + dir_ + "/l.elf " + dir_ +
              "/l.o && if objdump -h " + dir_ + "/l.elf | grep -q ' .text '; then objcopy -O binary -j .text " + dir_ +
              "/l.elf " + bin + "; else : > " + bin + "; fi";
        break;
      case Syntax::kCa65:
        Write(dir_ + "/ld.cfg",
              "MEMORY { M: start = 0, size = $1000000, file = %O; }\n"
              "SEGMENTS { CODE: load = M, type = ro; }\n");
        cmd = "ca65 -o " + dir_ + "/l.o " + src + " && ld65 -C " + dir_ + "/ld.cfg -o " + bin + " " + dir_ + "/l.o";
        break;
      case Syntax::kC: {
        const std::string flags = " -std=c99 -pedantic -Wall -Wextra -Werror ";
        if (c_main.empty()) {
          cmd = "cc" + flags + "-c -o " + dir_ + "/l.o " + src + " && : > " + bin;
        } else {
          Write(dir_ + "/main.c", c_main);
          cmd = "cc" + flags + "-I" + dir_ + " -o " + dir_ + "/prog " + dir_ + "/main.c && " + dir_ + "/prog > " + bin;
        }
        break;
      }
      default: return std::nullopt;
    }
    const int status = std::system(("(" + cmd + ") >" + logf + " 2>&1").c_str());
    log = Read(logf);
    if (status != 0) return std::nullopt;
    return Read(bin);
  }

 private:
  const char* const* Tools() const {
    static const char* const kNasm[] = {"nasm", nullptr};
    static const char* const kGas[] = {"as", "ld", "objcopy", "objdump", nullptr};
    static const char* const kCa65[] = {"ca65", "ld65", nullptr};
    static const char* const kC[] = {"cc", nullptr};
    static const char* const kNone[] = {nullptr};
    switch (syntax_) {
      case Syntax::kNasm: return kNasm;
      case Syntax::kGas: return kGas;
      case Syntax::kCa65: return kCa65;
      case Syntax::kC: return kC;
      default: return kNone;
    }
  }
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  Syntax syntax_;
  std::string dir_;
};

// masm's forms as nasm writes them: the tests' own reading of the few
// lines generated 8086 routines are made of.
inline std::string MasmAsNasm(const std::string& masm) {
  std::string s = std::regex_replace(masm, std::regex(R"((\w+) (PROC NEAR|LABEL (BYTE|WORD)))"), "$1:");
  s = std::regex_replace(s, std::regex(R"(\w+ ENDP)"), "");
  s = std::regex_replace(s, std::regex(R"((byte|word) ptr es:\[)"), "$1 [es:");
  return "bits 16\n" + s;
}

}  // namespace terevox::testing_support

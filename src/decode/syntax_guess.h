// Telling a listing's syntax: every token says in which syntaxes it is
// valid, and what was read so far narrows the candidates to those.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "decode/decode.h"

namespace terevox::decoding {

// Syntax bits: the syntaxes in which what was read so far is valid.
constexpr uint8_t kClassic = SyntaxBit(Syntax::kClassic);
constexpr uint8_t kMasm = SyntaxBit(Syntax::kMasm);
constexpr uint8_t kNasm = SyntaxBit(Syntax::kNasm);
constexpr uint8_t kGas = SyntaxBit(Syntax::kGas);
constexpr uint8_t kCa65 = SyntaxBit(Syntax::kCa65);
constexpr uint8_t kC = SyntaxBit(Syntax::kC);
constexpr uint8_t kMasmLike = kClassic | kMasm;
constexpr uint8_t kAsm = kMasmLike | kNasm | kGas | kCa65;
constexpr uint8_t kAll = kAsm | kC;

struct DataDirective {
  const char* name;
  uint8_t size;
  uint8_t syntaxes;
};
// The data directive `word` names, or null.
const DataDirective* FindDirective(std::string_view word);

// Directives that assemble to something other than listed data, or that
// change how the rest is read: named as such rather than as unknown.
bool IsNotData(std::string_view word);
// Whether `word` begins x86 code as --sprite-code writes it.
bool IsCode(std::string_view word);

// The map's width and height constants of --tilemap, exactly as the listing
// writes them ("NAME_map_width EQU 40", "NAME_map_height = 25", ".set
// NAME_map_width, 40", "enum { NAME_map_width = 40 };"): they are not data,
// but no other constant is read past. From `first`, the statement's first
// word (in the buffer, which ends at `end`): where the statement ends, and
// the syntaxes its form is written in; null where it is none of them.
const uint8_t* MapSizeConstant(std::string_view first, const uint8_t* end, uint8_t& syntaxes);

// The types a LABEL line gives its name.
bool IsLabelType(std::string_view word);
// A name the map's width or height constant has: NAME_map_width, NAME_map_height.
bool IsMapSizeName(std::string_view name);

// The syntaxes of a bit set, for messages: "classic, masm or nasm".
std::string SyntaxList(uint8_t bits);

}  // namespace terevox::decoding

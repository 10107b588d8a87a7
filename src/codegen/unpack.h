// The routines that unpack one stream of a packed listing (its 16-bit
// length word first), each written once: the 8086 routine as a table of
// instructions with their sizes (so that a listing states the routine's
// size without an assembler) in the text masm, nasm and gas all read, and
// a portable C function.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace terevox::codegen {

enum class Packing : uint8_t { kPackBits, kLz4 };

struct UnpackLine {
  std::string label;        // "" or the label this line defines
  std::string instruction;  // "" on a line that only defines a label
};

struct UnpackRoutine {
  std::vector<UnpackLine> lines;
  int bytes = 0;  // the encoded size
};

// The 8086 routine `name`: called near with DS:SI at a stream's length word
// and ES:DI at the destination, it returns with SI past the stream and DI
// past the unpacked bytes, changing only AX, BX, CX, DX and the flags.
// Only 8086 instructions; jumps are short, as the 8086 has them.
UnpackRoutine UnpackCode(Packing packing, const std::string& name);

// The C function `size_t name(const unsigned char *in, unsigned char *out)`
// (after `storage`, "" or "static "), one line each, no line ends.
std::vector<std::string> UnpackC(Packing packing, const std::string& name, const std::string& storage);

}  // namespace terevox::codegen

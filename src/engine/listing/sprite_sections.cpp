/*
 * Turns the blocks of a picture into assembler routines and works out where those routines will
 * lie. SpriteCodeText and FirstRoutinePast follow the same path: StrideOf settles the line stride,
 * ListedBlocks picks the blocks, and RoutineOf cuts out a block's rows and compiles them. Both
 * have to keep to that path, or the offsets from FirstRoutinePast no longer match the listing. A
 * sprite target that is not found gives an empty or default result rather than an error.
 */
#include "engine/listing/sprite_sections.h"

#include <vector>

#include "codegen/sprite_code.h"
#include "pixels/layouts.h"

namespace terevox {

namespace {

// Only a syntax with a row here can hold sprite code; ca65 and C have none. Each line of a head
// has to end in '\n', because CodeHead steps over that character to reach the next line.
constexpr CodeSyntax kCodeSyntaxes[] = {
    {Syntax::kClassic, codegen::Dialect::kMasm, "", " PROC NEAR", " ENDP"},
    {Syntax::kMasm, codegen::Dialect::kMasm, "", " PROC NEAR", " ENDP"},
    {Syntax::kNasm, codegen::Dialect::kNasm, "bits 16\n", ":", ""},
    {Syntax::kGas, codegen::Dialect::kGas, ".intel_syntax noprefix\n.code16\n", ":", ""},
};

// `text` with each '\x01' replaced by the next of `numbers`.
std::string Numbered(std::string_view text, std::initializer_list<int64_t> numbers) {
  // With the numbers 3, 32 and 16, " block \x01 (x \x01, y \x01)" becomes " block 3 (x 32, y 16)".
  // A text without marks comes back unchanged, and a mark left over after the last number stays in
  // it.
  std::string out;
  auto n = numbers.begin();
  for (char c : text) {
    if (c == '\x01' && n != numbers.end()) out += std::to_string(*n++);
    else out += c;
  }
  return out;
}

// Block k's rows out of the picture's indices, zeros past their end.
std::vector<uint8_t> BlockRows(const BlockGeometry& g, std::string_view pixels, int64_t v, int64_t z) {
  std::vector<uint8_t> rows(static_cast<size_t>(g.row_bytes * g.rows), 0);
  for (int64_t y = 0; y < g.rows; ++y)
    for (int64_t x = 0; x < g.row_bytes; ++x) {
      // The offset can fall outside the picture, so it is checked on both sides; a byte that fails
      // keeps the 0 from the fill above.
      const int64_t at = g.RowAt(v, z, y) + x;
      if (at >= 0 && at < static_cast<int64_t>(pixels.size()))
        rows[static_cast<size_t>(y * g.row_bytes + x)] = static_cast<uint8_t>(pixels[static_cast<size_t>(at)]);
    }
  return rows;
}

// Block k's routine.
codegen::SpriteRoutine RoutineOf(const ListingOptions& options, const BlockGeometry& g, std::string_view pixels,
                                 int64_t k, int32_t stride) {
  // Blocks count along a grid row first: with 4 across, block 6 lies in row 1, column 2.
  const std::vector<uint8_t> rows = BlockRows(g, pixels, k / g.across, k % g.across);
  return codegen::CompileSprite(options.SpriteCode, rows.data(), g.row_bytes, g.row_bytes, g.rows,
                                options.Transparent, stride);
}

// The grid blocks whose routines are listed, in order: every block, or
// where each distinct block first appears.
std::vector<int64_t> ListedBlocks(const BlockGeometry& g, const pixels::TileSet* set) {
  // The set already holds the grid number where each distinct block first appears.
  if (set != nullptr) return set->first;
  std::vector<int64_t> blocks(static_cast<size_t>(g.blocks()));
  for (int64_t k = 0; k < g.blocks(); ++k) blocks[static_cast<size_t>(k)] = k;
  return blocks;
}

int32_t StrideOf(const ListingOptions& options, const codegen::SpriteTargetInfo& target) {
  // A stride of 0 or less counts as not given.
  return options.SpriteStride > 0 ? options.SpriteStride : target.default_stride;
}

}  // namespace

const CodeSyntax* CodeSyntaxOf(Syntax syntax) {
  for (const CodeSyntax& s : kCodeSyntaxes)
    if (s.syntax == syntax) return &s;
  return nullptr;
}

bool SpriteCodeSyntax(Syntax syntax) { return CodeSyntaxOf(syntax) != nullptr; }

std::string CodeHead(const CodeSyntax& syntax, const ValueFormat& values, bool first) {
  std::string out;
  for (std::string_view head = syntax.head; !head.empty();) {
    // Without a '\n' at the end of the head, find would give npos, end + 1 would wrap to 0 and the
    // loop would never finish.
    const size_t end = head.find('\n');
    out += CodeLine(values, head.substr(0, end), first);
    head.remove_prefix(end + 1);
  }
  return out;
}

std::string CodeLine(const ValueFormat& values, std::string_view text, bool first) {
  const std::string eol(values.eol());
  return first ? eol + std::string(text) : std::string(text) + eol;
}

std::string SpriteRemark(const ListingOptions& options) {
  const std::string colour = ", colour " + std::to_string(options.Transparent) + " see-through";
  // The mask is tested first, so its remark wins when a sprite target is set as well.
  if (options.Mask == 1) return "sprites.........: mask after each block" + colour;
  const codegen::SpriteTargetInfo* target = codegen::FindSpriteTarget(options.SpriteCode);
  if (target == nullptr) return {};
  return "sprites.........: " + std::string(target->screen) + " code, stride " +
         std::to_string(StrideOf(options, *target)) + std::string(target->stride_unit) + colour;
}

std::string SpriteCodeText(const ListingOptions& options, const ValueFormat& values, const BlockGeometry& g,
                           std::string_view pixels, const std::string& name, const pixels::TileSet* set) {
  const CodeSyntax* syntax = CodeSyntaxOf(options.ListingSyntax);
  const codegen::SpriteTargetInfo* target = codegen::FindSpriteTarget(options.SpriteCode);
  if (syntax == nullptr || target == nullptr) return {};
  const bool first = values.line_end_first(true);
  const auto line = [&](std::string_view text) { return CodeLine(values, text, first); };
  const int32_t stride = StrideOf(options, *target);
  std::string out = CodeHead(*syntax, values, first);
  const std::vector<int64_t> blocks = ListedBlocks(g, set);
  for (size_t n = 0; n < blocks.size(); ++n) {
    // k is the block's place in the grid, n its number in the listing; they part once a repeated
    // block is dropped. If blocks 0, 1 and 6 are listed from a grid 4 across with steps of 16, the
    // third routine is NAME_2 and its numbers are 2, x 32 and y 16.
    const int64_t k = blocks[n], v = k / g.across, z = k % g.across;
    const codegen::SpriteRoutine r = RoutineOf(options, g, pixels, k, stride);
    const auto number = static_cast<int64_t>(n);
    const std::string comment = Numbered(values.syntax().block_comment, {number, z * g.step_x, v * g.step_y}) + ": " +
                                std::to_string(r.bytes) + " bytes, " + std::to_string(r.stores) +
                                (r.stores == 1 ? " store" : " stores");
    out += values.Comment(comment, first);
    const std::string label = name + "_" + std::to_string(number);
    out += line(label + syntax->label_open);
    for (const codegen::Instruction& in : r.code)
      out += line(std::string(kCodeIndent) + codegen::Text(in, syntax->dialect));
    // Classic and MASM close a routine with a line such as "NAME_0 ENDP"; NASM and GAS have
    // nothing to close.
    if (*syntax->label_close != '\0') out += line(label + syntax->label_close);
  }
  return out;
}

RoutinePlace FirstRoutinePast(const ListingOptions& options, const BlockGeometry& g, std::string_view pixels,
                              int64_t limit) {
  const codegen::SpriteTargetInfo* target = codegen::FindSpriteTarget(options.SpriteCode);
  if (target == nullptr) return {};
  const int32_t stride = StrideOf(options, *target);
  // The distinct blocks as the listing finds them; when a pixel does not
  // fit, the listing fails on it anyway.
  pixels::TileSet set;
  pixels::TileFault fault;
  const bool unique =
      options.Unique != 0 && pixels::FindTiles(pixels, pixels::Grid::From(options.OptionsSettings),
                                               pixels::LayoutFor(options.PixelLayout), false, set, fault);
  const std::vector<int64_t> blocks = ListedBlocks(g, unique ? &set : nullptr);
  int64_t at = 0;
  for (size_t n = 0; n < blocks.size(); ++n) {
    // The start is tested before the block's own size is added, so a last routine that begins
    // within the limit and runs past it is not reported. With sizes 100, 200 and 50 and a limit of
    // 250, the starts are 0, 100 and 300, which gives block 2 at 300.
    if (at > limit) return {static_cast<int64_t>(n), at};
    at += RoutineOf(options, g, pixels, blocks[n], stride).bytes;
  }
  return {};
}

}  // namespace terevox

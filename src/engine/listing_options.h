// The options a listing is made of, apart from the screen state, with a
// type for each choice whose values are its option codes.
#pragma once

#include <cstdint>
#include <string>

#include "codegen/sprite_code.h"
#include "compress/compress.h"
#include "engine/listing/syntax.h"
#include "pixels/layouts.h"
#include "pixels/palette_files.h"

namespace terevox {

enum ConvertingModeCode : int8_t { MODE_WHOLEFILE = 13, MODE_BLOCK = 14 };
enum ConvertingTypeCode : int8_t { TYPE_BYTE = 16, TYPE_WORD = 17, TYPE_DWORD = 18 };
enum PaletteOutCode : int8_t {
  PALETTE_NONE = 50,
  PALETTE_VGA = 51,  // 6-bit DAC values, as mode 13h takes them
  PALETTE_RGB = 52,  // 8-bit values
};

// Largest value of a block option.
inline constexpr int16_t kOptionMax = 9999;

struct OptionsSettingsRecord {
  int16_t BlockSize_X = 0;
  int16_t BlockSize_Y = 0;
  int16_t BlockSpace = 0;
  int16_t BlockNumber_X = 0;
  int16_t BlockNumber_Y = 0;
  int16_t MaxSize = 0;

  // The field of a SETTING_ code, or nullptr for any other code.
  int16_t* Field(int8_t setting);
  const int16_t* Field(int8_t setting) const;
};

// What a listing is made of: the options the panels edit and the command
// line sets. The engine's entry takes this record, never the screen state.
struct ListingOptions {
  ConvertingModeCode ConvertingMode = MODE_WHOLEFILE;
  ConvertingTypeCode ConvertingType = TYPE_BYTE;
  int8_t R_BlkInfo = 1;
  int8_t R_FileSize = 1;
  int8_t R_Date = 1;
  int8_t R_FileName = 1;
  int8_t R_LabelName = 1;
  OptionsSettingsRecord OptionsSettings;  // all 0 until start-up
  std::string ASM_LabelName;  // the screen and the command line take at most 20 characters

  // Beyond the classic listing; the defaults write it unchanged.
  Syntax ListingSyntax = Syntax::kClassic;
  int8_t CrLf = 0;         // 1: CR LF line ends in every syntax
  int8_t TileLabels = 0;   // 1: a label for each block and a table of their addresses
  int8_t TileTableDD = 0;  // 1: 32-bit addresses in that table (else 16-bit)
  int8_t CStatic = 0;      // 1: C's definitions are static (each including file has its own)
  int64_t ListOffset = -1;  // whole-file mode: the first byte listed (-1: not given, 0)
  int64_t ListLength = -1;  // whole-file mode: how many bytes (-1: not given, to the end)
  // For a picture input only (see ListingPicture).
  PaletteOutCode PaletteOut = PALETTE_NONE;  // its palette after the body
  int8_t ListPixels = 0;                     // 1: whole-file mode lists its indices, not its bytes
  // How block mode turns a block's pixels into bytes; chunky lists them as
  // they are.
  pixels::LayoutSpec PixelLayout;
  // Sprites: the see-through colour (-1: none), each block's AND mask after
  // its data, or each block as an x86 routine that draws it, on a screen
  // SpriteStride bytes wide (0: the target's own).
  int16_t Transparent = -1;
  int8_t Mask = 0;
  codegen::SpriteTarget SpriteCode = codegen::SpriteTarget::kNone;
  int32_t SpriteStride = 0;
  // Tile sets and maps (block mode on a picture): each distinct block once
  // (1; 2: a mirrored repeat counts as seen), and after the blocks the map
  // of which one stands at each grid position, plus TileBase.
  int8_t Unique = 0;
  int8_t TileMap = 0;
  int32_t TileBase = 0;
  int8_t MapEntry = 0;   // 0: bytes while every number fits, else words; 1: bytes; 2: words
  int8_t FlipBitH = -1;  // word entries' bits for the mirroring (-1: a map of attribute bytes)
  int8_t FlipBitV = -1;
  // Before anything reads a picture's pixels, they are given the indices of
  // their colours in another palette (the front ends prepare the picture so).
  pixels::RemapSettings Remap;
  // The listed bytes packed: each block on its own, or the whole-file range
  // in pieces of at most Piece bytes; each stream behind its length word.
  compress::Format Compress = compress::Format::kNone;
  int32_t Piece = 32768;
  int8_t Decompressor = 0;  // 1: the routine that unpacks a stream after the data

  // Start values of the six block options.
  void SetDefaultOptions();
};

}  // namespace terevox

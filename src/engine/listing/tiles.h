// The sections of a tile set and its map: the distinct blocks of --unique,
// each listed as the block where it first appears, and --tilemap's map
// (and attribute bytes) with its width and height constants.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/listing/section.h"
#include "engine/listing/sections.h"
#include "engine/listing/values.h"
#include "pixels/unique.h"

namespace terevox {

// The distinct blocks, numbered in order: each block's head is that of the
// block where it first appears (its comment names that block's place), its
// label NAME_t, its lines its packed bytes.
class TileSetSection : public Section {
 public:
  TileSetSection(const ValueFormat& values, const BlockGeometry& grid, bool labels, const std::string& name,
                 const pixels::Layout& layout, std::shared_ptr<const pixels::TileSet> set);
  uint64_t Size() const override { return start_.back(); }
  FileResult Format(uint64_t begin, uint64_t end, SectionInput& input, char* p) const override;
  int64_t Pieces(uint64_t chars) const override;
  void Piece(int64_t r, uint64_t chars, uint64_t& begin, uint64_t& end) const override;
  const std::string& block_close() const { return close_; }

 private:
  char* Tile(int64_t t, char* p) const;
  uint64_t TileChars(int64_t t) const;

  const ValueFormat& values_;
  BlockGeometry g_;
  bool labels_;
  std::string name_, close_;
  std::vector<std::string> comment_;  // the block comment cut at its numbers
  std::string label_open_, label_shut_;
  std::string mask_open_, mask_shut_;  // a masked tile's NAME_N_mask label, or ""
  pixels::BlockLines lines_;
  uint64_t lines_chars_ = 0;  // a tile's lines
  std::shared_ptr<const pixels::TileSet> set_;
  std::vector<uint64_t> start_;  // where each tile's text begins; the last: the end
};

// What the map holds: the number of each grid position's block (or itself,
// without a tile set) plus the base, the mirroring as the options say.
struct TileMap {
  int64_t across = 0, down = 0;
  std::vector<uint32_t> entries;  // numbers with the base (and word flip bits)
  std::vector<uint8_t> attrs;     // NAME_attrs
  bool attributes = false;        // whether NAME_attrs is listed
  bool words = false;
  // A number that does not fit its entry: its grid place, and the bits.
  bool fits = true;
  int64_t x = 0, y = 0;
  uint32_t number = 0;
  int bits = 0;
};
TileMap MakeTileMap(const ListingOptions& options, const BlockGeometry& grid, const pixels::TileSet* set);

// One array of the map, a grid row of `across` entries to a line: lines of
// one length, so sized without being written (a map may have 10^6 entries
// and a plan is made more than once a run) and cut at line ends.
class MapRowsSection : public Section {
 public:
  MapRowsSection(const ValueFormat& values, std::vector<uint8_t> bytes, int bytes_each, int64_t across, int64_t down);
  uint64_t Size() const override { return static_cast<uint64_t>(down_) * line_chars_; }
  FileResult Format(uint64_t begin, uint64_t end, SectionInput& input, char* p) const override;
  int64_t Pieces(uint64_t chars) const override;
  void Piece(int64_t r, uint64_t chars, uint64_t& begin, uint64_t& end) const override;

 private:
  char* Line(int64_t y, char* p) const;
  int64_t LinesPerPiece(uint64_t chars) const;

  const ValueFormat& values_;
  std::vector<uint8_t> bytes_;  // the entries, little-endian words or bytes
  int each_;
  int64_t across_, down_;
  uint64_t line_chars_ = 0;
};

// The map's sections after the blocks: its constants, NAME_map (and
// NAME_attrs) with their labels.
std::vector<std::unique_ptr<Section>> TileMapSections(const ValueFormat& values, const std::string& name,
                                                      const TileMap& map);

// A section that stops the run with `failure` when it is written: what the
// plan found wrong before anything went out.
class FailedSection : public Section {
 public:
  explicit FailedSection(FileResult failure) : failure_(failure) {}
  uint64_t Size() const override { return 1; }
  FileResult Format(uint64_t, uint64_t, SectionInput&, char*) const override { return failure_; }

 private:
  FileResult failure_;
};

// The frame's remark for a tile set: "37 distinct of 1000".
std::string TileSetRemark(const pixels::TileSet& set, bool flips);

}  // namespace terevox

// The plan of one listing, built once: its sections in order. The
// sequential writer (WritePlan) and the parallel one walk it; its size is
// the sum of theirs.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/date.h"
#include "engine/io.h"
#include "engine/listing/compressed.h"
#include "engine/listing/section.h"
#include "engine/listing/texts.h"
#include "engine/listing/values.h"
#include "engine/result.h"
#include "engine/state.h"
#include "engine/writer.h"
#include "pixels/layout.h"
#include "pixels/unique.h"

namespace terevox {

class ListingPlan {
 public:
  // The listing of an input of `length` bytes; `picture` (may be null) as
  // for WriteListing. With options.Compress the streams of `packed` take
  // the place of the body, and the plan is walked over packed->bytes.
  ListingPlan(const ListingOptions& options, int64_t length, InputName input_name, const ListingDate& date,
              const ListingPicture* picture = nullptr, const CompressedBody* packed = nullptr);
  ListingPlan(const ListingPlan&) = delete;
  ListingPlan& operator=(const ListingPlan&) = delete;

  const std::vector<std::unique_ptr<Section>>& sections() const { return sections_; }
  uint64_t Size() const;
  // Whether every section takes any range (the parallel writer's need).
  bool Ranged() const;

 private:
  void Add(std::unique_ptr<Section> section);
  void AddText(std::string text);
  void AddTable(const ListingOptions& options, const std::string& table, int64_t blocks, const std::string& suffix);
  // --tilemap's text, or the failure of a number too big for its entry.
  void AddMap(const ListingOptions& options, const struct BlockGeometry& grid, const pixels::TileSet* set,
              const std::string& name);

  ValueFormat values_;
  std::unique_ptr<const pixels::Layout> layout_;  // the blocks' layout when the plan makes it (a mask's)
  std::vector<std::unique_ptr<Section>> sections_;
};

// The distinct blocks of a block listing with --unique (else null), for
// ListingPicture::tiles; the blocks hashed on up to `workers` threads.
std::shared_ptr<const FoundTiles> FindListingTiles(const ListingOptions& options, const ListingPicture& picture,
                                                   int workers = 1);

// Writes every section in order through `out`, reading the body from
// `input`; stops at the first failed read or write.
FileResult WritePlan(const ListingPlan& plan, ListingInput& input, BufferedWriter& out);

// The exact size in bytes of the listing for an input of `length` bytes,
// computed without writing it.
uint64_t ListingSize(const ListingOptions& options, int64_t length, InputName input_name, const ListingDate& date,
                     const ListingPicture* picture = nullptr, const CompressedBody* packed = nullptr);

}  // namespace terevox

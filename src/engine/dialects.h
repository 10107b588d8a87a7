// What every syntax's listing shares beyond the classic one (the part of the
// input listed, the name of the data, the remark texts, labels and the tile
// address table), and the writer of the listing in every syntax but classic.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/date.h"
#include "engine/format.h"
#include "engine/io.h"
#include "engine/result.h"
#include "engine/state.h"
#include "engine/syntax.h"
#include "engine/writer.h"

namespace terevox {

// The bytes a whole-file listing lists: all of the input, or the part that
// ListOffset and ListLength ask for. `shown`: the size remark names the part.
struct ListedRange {
  int64_t start = 0;
  int64_t count = 0;
  bool shown = false;
  bool fits = true;  // false: the part reaches past the end of the input
};
ListedRange RangeOf(const ListingOptions& options, int64_t length);

// The name the data goes by: the label, or, when that is empty, one made
// from the input's name as `xxd -i` makes it from the file's name: from
// its UTF-8 form, or from the bytes of a name without a code page 437 form.
std::string DataName(const ListingOptions& options, InputName input_name);

// The frame's comment lines as texts after the comment character, in the
// listing's encoding (code page 437, or UTF-8 where the syntax writes it):
// the two rules, the title and the remark lines the options ask
// for. `length` is the input's length; `body_length` that of what the body
// lists (a picture's indices; -1: the input), which --offset and --length
// choose a part of.
std::vector<std::string> FrameComments(const ListingOptions& options, int64_t length, InputName input_name,
                                       const ListingDate& date, int64_t body_length = -1);
// The text of the end line after its comment character.
std::string_view EndComment();

// A label line without its line end: "NAME LABEL BYTE", "NAME:" or the
// opening of a C array of `type` values.
std::string LabelLine(Syntax syntax, std::string_view name, int8_t type);
// The tile address table after its label line: the addresses of blocks
// NAME_0 .. NAME_(blocks-1), eight to a line, each line between `before`
// and `after` (its line end goes on one side). Written a line at a time and
// sized without being written: a grid may have 10^8 blocks.
void PutTileTable(Syntax syntax, std::string_view name, int64_t blocks, bool dd, std::string_view before,
                  std::string_view after, BufferedWriter& out);
uint64_t TileTableSize(Syntax syntax, std::string_view name, int64_t blocks, bool dd, size_t line_end_chars);
// The decimal digits of every number in [0, n).
uint64_t DigitsBelow(int64_t n);

// The whole listing in any syntax but classic, of an input of `length`
// bytes; the size remark shows `file_length` (a picture's listing lists its
// pixels, not the file's bytes). A picture's `palette` (R, G, B bytes)
// follows the data when PaletteOut asks for it.
FileResult DialectListing(const ListingOptions& options, ListingInput& input, int64_t length, int64_t file_length,
                          BufferedWriter& out, InputName input_name, const ListingDate& date,
                          std::string_view palette = {});
// The other syntaxes' whole-file listing in the parts that a writer placing
// its lines itself takes, every full line of one width: the head (frame, C
// headers, label line), the lines, the tail (C's array end, the end line).
class DialectWholeFile {
 public:
  DialectWholeFile(const ListingOptions& options, int64_t length, InputName input_name,
                   const ListingDate& date);
  ~DialectWholeFile();
  DialectWholeFile(const DialectWholeFile&) = delete;
  DialectWholeFile& operator=(const DialectWholeFile&) = delete;

  const std::string& head() const;
  const std::string& tail() const;
  // Item and line widths; prefix_chars and value_chars give a short line.
  const WholeFileShape& shape() const;
  uint64_t ShortLineChars(int64_t count) const;
  // `lines` full lines of `in` at p (exactly their characters); the end.
  char* Lines(const uint8_t* in, int64_t lines, char* p) const;
  // One line of `count` values, fewer than a full line.
  char* ShortLine(const uint8_t* in, int64_t count, char* p) const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// The same for block mode: where each block begins, its comment line and its
// rows.
class DialectBlocks {
 public:
  DialectBlocks(const ListingOptions& options, int64_t length, InputName input_name,
                const ListingDate& date);
  ~DialectBlocks();
  DialectBlocks(const DialectBlocks&) = delete;
  DialectBlocks& operator=(const DialectBlocks&) = delete;

  const std::string& head() const;
  // After the last block: C's array end, the end line. Not for tile labels,
  // whose table DialectListing writes a line at a time.
  const std::string& tail() const;
  // Characters of the blocks before block z of band v, from the body's start.
  uint64_t BlockOffset(int64_t v, int64_t z) const;
  uint64_t BlockHeadChars(int64_t v, int64_t z) const;
  uint64_t RowChars() const;  // one row's line; 0 when the rows hold no values
  uint64_t BodyChars() const;  // every block
  // The longest a block's head can be.
  uint64_t MaxHeadChars() const;
  char* BlockHead(int64_t v, int64_t z, char* p) const;
  // One row's line; the values' wide stores may pass its end by up to 8 bytes.
  char* Row(const uint8_t* row, char* p) const;
  // `rows` rows, row y at first + y * stride; may pass the last one's end
  // as Row does.
  char* Rows(const uint8_t* first, int64_t stride, int64_t rows, char* p) const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// Its exact size, computed without writing it.
uint64_t DialectListingSize(const ListingOptions& options, int64_t length, InputName input_name,
                            const ListingDate& date, std::string_view palette = {});

}  // namespace terevox

// The texts a listing is made of besides its values, in every syntax: the
// input's name, the part of the input listed, the name of the data, the
// frame's remark lines, label lines, C's array ends and the tile address
// table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/date.h"
#include "engine/listing/syntax.h"
#include "engine/listing/values.h"
#include "engine/result.h"
#include "pixels/layout.h"
#include "pixels/unique.h"
#include "engine/state.h"
#include "engine/writer.h"

namespace terevox {

// The input's name as the listing shows it. Code page 437 text as typed in
// the screen program; or, from the command line, a name that has no code
// page 437 form (`cp437` false): its bytes as the file system holds them,
// UTF-8 or not, which a listing in UTF-8 shows as they are and which the
// name made from them counts byte for byte.
struct InputName {
  constexpr InputName() = default;
  constexpr InputName(std::string_view bytes, bool cp437 = true) : bytes(bytes), cp437(cp437) {}
  constexpr InputName(const std::string& bytes) : bytes(bytes) {}
  constexpr InputName(const char* bytes) : bytes(bytes) {}

  std::string_view bytes;
  bool cp437 = true;
};

// A picture input as the listing takes it; the front ends decode it, the
// engine knows no picture format. Block mode (and whole-file mode with
// ListPixels) lists `pixels` instead of the file's bytes, with MaxSize as
// the picture's width; the frame still shows the file's size.
// The distinct blocks of --unique, or the pixel the layout cannot hold.
struct FoundTiles {
  std::shared_ptr<const pixels::TileSet> set;
  FileResult failure;
};

struct ListingPicture {
  std::string_view pixels;   // width x height palette indices, top row first
  std::string_view palette;  // R, G, B bytes (8 bits each) of every colour
  int64_t moved = -1;        // --remap-nearest: pixels given the nearest colour (-1: not asked)
  int64_t width = 0;         // pixels a row (whole-file mode's layouts pack its rows)
  // Found once for all of a run's plans (its size, the fit check, the
  // writing); null: each plan finds them.
  std::shared_ptr<const FoundTiles> tiles = nullptr;
};

// Whole-file mode lists a picture's pixels (ListPixels) in a layout other
// than chunky as one block of the picture's width and height: that layout,
// else null.
const pixels::Layout* PictureLayout(const ListingOptions& options, const ListingPicture* picture);
// The length of what the body lists: the input's `length`, a picture's
// indices, or (PictureLayout) those packed.
int64_t BodyLength(const ListingOptions& options, int64_t length, const ListingPicture* picture);
// The picture packed through PictureLayout into `packed`; a pixel the bits
// cannot hold is kPixel with its place.
FileResult PackPicture(const ListingOptions& options, const ListingPicture& picture, std::vector<uint8_t>& packed);

// The bytes a whole-file listing lists: all of the input, or the part that
// ListOffset and ListLength ask for. `shown`: the size remark names the part.
struct ListedRange {
  int64_t start = 0;
  int64_t count = 0;
  bool shown = false;
  bool fits = true;  // false: the part reaches past the end of the input
};
ListedRange RangeOf(const ListingOptions& options, int64_t length);

// Whole-file line counts for an input of `length` bytes: CHECK full lines and
// REST values on the last, shorter line. Both 0 for an unknown type.
struct WholeFileCounts {
  int64_t CHECK = 0;
  int64_t REST = 0;
};
WholeFileCounts CountWholeFileLines(int8_t ConvertingType, int64_t length);

// The name the data goes by: the label, or, when that is empty, one made
// from the input's name as `xxd -i` makes it from the file's name: from
// its UTF-8 form, or from the bytes of a name without a code page 437 form.
std::string DataName(const ListingOptions& options, InputName input_name);

// The frame's comment lines as texts after the comment character, in the
// listing's encoding (code page 437, or UTF-8 where the syntax writes it):
// the two rules, the title and the remark lines the options ask
// for. `length` is the input's length; `body_length` that of what the body
// lists (a picture's indices; -1: the input), which --offset and --length
// choose a part of. `more`: remark texts after the others (what --remap
// and --unique did), each without its mark.
std::vector<std::string> FrameComments(const ListingOptions& options, int64_t length, InputName input_name,
                                       const ListingDate& date, int64_t body_length = -1,
                                       const std::vector<std::string>& more = {});
// The text of the end line after its comment character.
std::string_view EndComment();

// A label line without its line end: "NAME LABEL BYTE", "NAME:" or the
// opening of a C array of `type` values.
std::string LabelLine(Syntax syntax, std::string_view name, int8_t type);
// Lines of C text that close an array and give its length, defined after
// `storage` (see ValueFormat::c_storage).
std::string CArrayEnd(std::string_view eol, std::string_view len_name, int64_t count, bool empty,
                      std::string_view storage);

// The tile address table after its label line: the addresses of blocks
// NAME_0 .. NAME_(blocks-1) (each with `suffix` after it), eight to a line, each line between `before`
// and `after` (its line end goes on one side). Written a line at a time and
// sized without being written: a grid may have 10^8 blocks.
void PutTileTable(Syntax syntax, std::string_view name, int64_t blocks, bool dd, std::string_view before,
                  std::string_view after, BufferedWriter& out, std::string_view suffix = {});
uint64_t TileTableSize(Syntax syntax, std::string_view name, int64_t blocks, bool dd, size_t line_end_chars,
                       std::string_view suffix = {});
// The characters of n in decimal, its sign included.
uint64_t Digits(int64_t n);
// The decimal digits of every number in [0, n).
uint64_t DigitsBelow(int64_t n);

// The frame (remark lines, C headers, label line) before the body, the
// listing's first section. `length` and `body_length` are as for
// FrameComments; `name` is the data's name; `c_null`: C lists no data, a
// null pointer stands for it.
std::string FrameHead(const ListingOptions& options, const ValueFormat& values, int64_t length, InputName input_name,
                      const ListingDate& date, int64_t body_length, std::string_view name, bool c_null,
                      const std::vector<std::string>& more = {});
// The last line.
std::string EndOfFileLine(const ValueFormat& values);

}  // namespace terevox

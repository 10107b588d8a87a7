// What every syntax's listing shares beyond the classic one (the part of the
// input listed, the name of the data, the remark texts, labels and the tile
// address table), and the writer of the listing in every syntax but classic.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/date.h"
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
// from the input's name (code page 437) as `xxd -i` makes it.
std::string DataName(const ListingOptions& options, std::string_view input_name);

// The frame's comment lines as texts after the comment character, in code
// page 437: the two rules, the title and the remark lines the options ask
// for. `length` is the input's length.
std::vector<std::string> FrameComments(const ListingOptions& options, int64_t length, std::string_view input_name,
                                       const ListingDate& date);
// The text of the end line after its comment character.
std::string_view EndComment();

// A label line without its line end: "NAME LABEL BYTE", "NAME:" or the
// opening of a C array of `type` values.
std::string LabelLine(Syntax syntax, std::string_view name, int8_t type);
// The tile address table after its label line: the lines of addresses of
// blocks NAME_0 .. NAME_(blocks-1), eight to a line, without line ends.
std::vector<std::string> TileTableLines(Syntax syntax, std::string_view name, int64_t blocks, bool dd);

// The whole listing in any syntax but classic, of an input of `length`
// bytes; the size remark shows `file_length` (a picture's listing lists its
// pixels, not the file's bytes). A picture's `palette` (R, G, B bytes)
// follows the data when PaletteOut asks for it.
FileResult DialectListing(const ListingOptions& options, ListingInput& input, int64_t length, int64_t file_length,
                          BufferedWriter& out, std::string_view input_name, const ListingDate& date,
                          std::string_view palette = {});
// Its exact size, computed without writing it.
uint64_t DialectListingSize(const ListingOptions& options, int64_t length, std::string_view input_name,
                            const ListingDate& date, std::string_view palette = {});

}  // namespace terevox

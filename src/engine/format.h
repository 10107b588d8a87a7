// The listing's text: the frame (header, remark lines, LABEL line, end line)
// and the whole-file and block bodies, byte for byte in code page 437 with
// CR LF line ends, formatted through value tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/date.h"
#include "engine/io.h"
#include "engine/result.h"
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

// Lines 1 to 10: header, remark lines, closing line, LABEL line. The
// input-name line shows `input_name` with a-z upper-cased; `body_length`
// is as for FrameComments.
std::string ListingFrame(const ListingOptions& options, int64_t length, InputName input_name,
                         const ListingDate& date, int64_t body_length = -1);
// The last line.
std::string_view ListingEndLine();

// The classic bodies; bytes past the end of the input are listed as 0. The
// whole-file body lists the part of the input that RangeOf gives.
FileResult WholeFileBody(const ListingOptions& options, ListingInput& input, int64_t length, BufferedWriter& out);
// `input_name` names the tile labels when the label is empty.
FileResult BlockBody(const ListingOptions& options, ListingInput& input, BufferedWriter& out,
                     InputName input_name);

// The classic lines one by one, for a writer that places them itself: each
// function writes exactly the line's characters at p (nothing past them)
// and returns their end.
struct WholeFileShape {
  int item_bytes = 0;
  int items_per_line = 0;
  int64_t line_bytes = 0;  // input bytes of a full line
  int64_t line_chars = 0;  // its characters, line end included
  int64_t prefix_chars = 0;
  int64_t value_chars = 0;  // one value with its "," (or the CR)
};
bool WholeFileShapeOf(int8_t type, WholeFileShape& shape);  // false for an unknown type
char* FormatWholeFileLines(int8_t type, const uint8_t* in, int64_t lines, char* p);
char* FormatWholeFileShortLine(int8_t type, const uint8_t* in, int count, char* p);
// The line before each block, and one block row ("\r\n DB " and its values).
std::string_view BlockMarker();
uint64_t BlockRowChars(int64_t count);
char* FormatBlockRow(const uint8_t* row, size_t count, char* p);
// `rows` rows of `count` values, row y at first + y * stride.
char* FormatBlockRows(const uint8_t* first, int64_t stride, int64_t rows, size_t count, char* p);

// A picture input as the listing takes it; the front ends decode it, the
// engine knows no picture format. Block mode (and whole-file mode with
// ListPixels) lists `pixels` instead of the file's bytes, with MaxSize as
// the picture's width; the frame still shows the file's size.
struct ListingPicture {
  std::string_view pixels;   // width x height palette indices, top row first
  std::string_view palette;  // R, G, B bytes (8 bits each) of every colour
};

// The palette lines PaletteOut asks for (classic syntax): a remark line,
// then one DB line of R, G, B per colour, in the body's value format and
// line ends. Empty for PALETTE_NONE.
std::string PaletteLines(const ListingOptions& options, std::string_view palette);

// Whole-file line counts for an input of `length` bytes: CHECK full lines and
// REST values on the last, shorter line. Both 0 for an unknown type.
struct WholeFileCounts {
  int64_t CHECK = 0;
  int64_t REST = 0;
};
WholeFileCounts CountWholeFileLines(int8_t ConvertingType, int64_t length);

// The exact size in bytes of the listing for an input of `length` bytes,
// computed without writing it.
uint64_t ListingSize(const ListingOptions& options, int64_t length, InputName input_name,
                     const ListingDate& date, const ListingPicture* picture = nullptr);

}  // namespace terevox

/*
 * Packs a listing's body into streams and writes the text that lists them. CompressBody picks one
 * of three paths (distinct tiles, grid blocks or whole-file range), and all of them end in
 * AddStream, the one place that appends to the CompressedBody. CompressedListing then walks those
 * streams in the same order, finding each one's bytes through its recorded offset, so it needs a
 * body filled by CompressBody with the same options. UnpackText is independent of the body: it
 * depends only on the options, the syntax and the name.
 */
#include "engine/listing/compressed.h"

#include <algorithm>
#include <cstdio>

#include "codegen/unpack.h"
#include "engine/listing/sections.h"
#include "engine/listing/sprite_sections.h"
#include "engine/listing/texts.h"
#include "pixels/layouts.h"
#include "pixels/mask.h"

namespace terevox {

namespace {

// Appends one stream: its length word, then its payload.
FileResult AddStream(const std::vector<uint8_t>& payload, size_t unpacked, CompressedBody& out) {
  // The check comes before anything is appended, so a refused stream leaves `out` unchanged and
  // reports the size it needed.
  if (payload.size() > compress::kMaxStream) {
    FileResult failed{FileFailure::kStreamTooLong, 0};
    failed.needed = payload.size();
    return failed;
  }
  // The offset is taken before the length word goes in, so `at` points at that word and the
  // payload starts at `at` + 2.
  out.streams.push_back({out.bytes.size(), payload.size(), unpacked});
  // Low byte first: a payload of 300 bytes (0x012C) gets the word 2C 01.
  out.bytes.push_back(static_cast<uint8_t>(payload.size()));
  out.bytes.push_back(static_cast<uint8_t>(payload.size() >> 8));
  out.bytes.insert(out.bytes.end(), payload.begin(), payload.end());
  out.unpacked += unpacked;
  return {};
}

// A piece whose stream would not fit its length word goes as two halves.
FileResult AddPiece(compress::Format format, const uint8_t* in, size_t size, CompressedBody& out) {
  std::vector<uint8_t> payload = compress::Pack(format, in, size);
  // A piece of fewer than two bytes cannot be halved, so it goes to AddStream even when too long
  // and fails there; this ends the recursion.
  if (payload.size() <= compress::kMaxStream || size < 2) return AddStream(payload, size, out);
  // The first half is appended before the second, which keeps the streams in input order. A piece
  // of 5 bytes splits into 2 and 3, each packed from its own start, so one piece may become
  // several streams.
  const FileResult first = AddPiece(format, in, size / 2, out);
  return first.ok() ? AddPiece(format, in + size / 2, size - size / 2, out) : first;
}

FileResult CompressWhole(const ListingOptions& options, ListingInput& body, int64_t body_length, CompressedBody& out) {
  const ListedRange range = RangeOf(options, body_length);
  // The lower bound of 1 keeps the loop below advancing whatever the option holds.
  const auto piece = static_cast<int64_t>(std::clamp<int32_t>(options.Piece, 1, compress::kMaxPiece));
  std::vector<uint8_t> buf;
  for (int64_t at = 0; at < range.count; at += piece) {
    // The last piece takes what is left: a range of 10 bytes in pieces of 4 gives 4, 4 and 2. An
    // empty range gives no stream and succeeds.
    const int64_t n = std::min(piece, range.count - at);
    buf.resize(static_cast<size_t>(n));
    int error = 0;
    if (!ReadZeroFilled(body, range.start + at, buf.data(), buf.size(), error)) return {FileFailure::kReadInput, error};
    const FileResult added = AddPiece(options.Compress, buf.data(), buf.size(), out);
    if (!added.ok()) return added;
  }
  return {};
}

// The distinct blocks are packed already: each is a stream.
FileResult CompressTiles(const ListingOptions& options, const FoundTiles& tiles, CompressedBody& out) {
  // Tested before `tiles.set` is dereferenced, so a failed search is reported without touching the
  // set.
  if (!tiles.failure.ok()) return tiles.failure;
  const pixels::TileSet& set = *tiles.set;
  const auto size = static_cast<size_t>(set.block_bytes);
  for (int64_t t = 0; t < set.tiles(); ++t) {
    // One stream per tile, in tile order and never halved: CompressedListing uses the stream
    // number as an index into `set->first`.
    const FileResult added = AddStream(compress::Pack(options.Compress, set.Tile(t), size), size, out);
    if (!added.ok()) return added;
  }
  return {};
}

FileResult CompressBlocks(const ListingOptions& options, ListingInput& body, CompressedBody& out) {
  const BlockGeometry g = BlockGeometryOf(options.OptionsSettings);
  const pixels::Layout& base = pixels::LayoutFor(options.PixelLayout);
  const pixels::MaskedLayout masked(base, options.Transparent);
  const pixels::Layout& layout = options.Mask == 1 ? static_cast<const pixels::Layout&>(masked) : base;
  const int64_t x = g.row_bytes;
  std::vector<uint8_t> rows(static_cast<size_t>(x * g.rows));
  // The extra byte keeps the buffer from being empty even for a block of no bytes; it is left out
  // of the size that is packed.
  std::vector<uint8_t> packed(static_cast<size_t>(layout.BlockBytes(x, g.rows)) + 1);
  for (int64_t k = 0; k < g.blocks(); ++k) {
    // Blocks are numbered along a row of the grid first: with 4 across, block 6 is in row 1,
    // column 2.
    const int64_t v = k / g.across, z = k % g.across;
    int error = 0;
    // The rows of a block are fetched one by one, each from its own offset, and laid end to end in
    // `rows`, which is why the layout gets `x` as the distance between rows.
    for (int64_t y = 0; y < g.rows; ++y)
      if (!ReadZeroFilled(body, g.RowAt(v, z, y), rows.data() + y * x, static_cast<size_t>(x), error))
        return {FileFailure::kReadInput, error};
    pixels::PixelFault fault;
    // A block without bytes skips the layout but still gets its stream, so stream k stays block k.
    if (!rows.empty() && !layout.Pack(rows.data(), x, x, g.rows, packed.data(), &fault)) {
      FileResult failed{FileFailure::kPixel, 0};
      // The fault's position is relative to the block, so it is turned into a body offset and then
      // into a column and row. With a row step of 320, offset 650 is column 10, row 2; with no row
      // step the offset itself is the column.
      const int64_t pos = g.RowAt(v, z, fault.y) + fault.x;
      failed.pixel = {g.row_step > 0 ? pos % g.row_step : pos, g.row_step > 0 ? pos / g.row_step : 0, fault.colour,
                      layout.Bits(), k};
      return failed;
    }
    const size_t size = packed.size() - 1;
    const FileResult added = AddStream(compress::Pack(options.Compress, packed.data(), size), size, out);
    if (!added.ok()) return added;
  }
  return {};
}

// `packed` counts the payload alone, without the two bytes of the length word.
std::string SizesText(const char* what, const PackedStream& s) {
  char line[120];
  std::snprintf(line, sizeof line, " \xFE %s%zu of %zu bytes, the length word first%s", what, s.packed, s.unpacked,
                s.packed > s.unpacked ? "; longer than unpacked (as asked)" : "");
  return line;
}

// The bytes of one stream as lines of `per_line` values: whole-file lines
// or block rows.
void StreamLines(const ValueFormat& values, const uint8_t* bytes, size_t count, bool block, std::string& text) {
  const SyntaxInfo& s = values.syntax();
  const auto per_line = static_cast<size_t>(ItemsOf(0).per_line);
  // One buffer serves every line, sized for the sum of both forms so that either fits.
  std::string line(values.LineChars(std::string_view(s.line_prefix[0]).size(), static_cast<int64_t>(per_line), 1) +
                       values.RowChars(static_cast<int64_t>(per_line)) + 2 * ValueFormat::kSlack,
                   '\0');
  // The last line may be short: 20 bytes at 16 per line would give lines of 16 and 4.
  for (size_t i = 0; i < count; i += per_line) {
    const size_t n = std::min(per_line, count - i);
    char* end = block ? values.Rows(bytes + i, 0, 1, n, line.data())
                      : values.Line(s.line_prefix[0], bytes + i, n, 1, line.data());
    text.append(line.data(), end);
  }
}

}  // namespace

FileResult CompressBody(const ListingOptions& options, ListingInput& body, int64_t body_length, CompressedBody& out,
                        const FoundTiles* tiles) {
  // Cleared first, so streams of an earlier call never mix with these. After a failure further on,
  // `out` may still hold the streams added before it.
  out = {};
  FileResult missing{FileFailure::kLibrary, 0};
  // Asked before any packing, so a missing library is reported even for an empty body.
  if (!compress::Loaded(options.Compress, missing.reason)) return missing;
  // Outside block mode `tiles` is ignored and the whole-file range is packed.
  if (options.ConvertingMode == MODE_BLOCK && tiles != nullptr) return CompressTiles(options, *tiles, out);
  if (options.ConvertingMode == MODE_BLOCK) return CompressBlocks(options, body, out);
  return CompressWhole(options, body, body_length, out);
}

CompressedLines CompressedListing(const ValueFormat& values, const ListingOptions& options, const CompressedBody& body,
                                  const std::string& name, bool tiles, const pixels::TileSet* set) {
  const SyntaxInfo& s = values.syntax();
  const bool block = options.ConvertingMode == MODE_BLOCK, first = values.line_end_first(block);
  const std::string eol(values.eol());
  CompressedLines out;
  char line[120];
  // The packed total includes the length words, unlike the remark of each stream: payloads of 10
  // and 20 bytes are totalled as 34.
  std::snprintf(line, sizeof line, " \xFE compressed......: %s, %zu stream%s, %zu of %zu bytes",
                std::string(compress::FormatName(options.Compress)).c_str(), body.streams.size(),
                body.streams.size() == 1 ? "" : "s", body.bytes.size(), body.unpacked);
  out.text = values.Comment(line, first);
  // A block's head as the block listing writes it, its sizes after the
  // block comment.
  const std::vector<std::string> comment = SplitAtNumbers(values.Comment(s.block_comment, first));
  // The label is formatted once and split around its number, so that the loop only has to insert
  // the stream's number between the two parts.
  std::vector<std::string> tile;
  if (tiles) {
    const std::string label = std::string(values.c_storage()) + LabelLine(s.syntax, name + "_\x01", TYPE_BYTE);
    tile = SplitAtNumbers(first ? eol + label : label + eol);
  }
  const bool c_blocks = s.label == LabelForm::kCArray && tiles;
  // Stays empty in the other cases, so appending it between blocks then adds nothing.
  if (c_blocks) out.block_close = "};" + eol;
  const BlockGeometry g = BlockGeometryOf(options.OptionsSettings);
  for (size_t k = 0; k < body.streams.size(); ++k) {
    const PackedStream& stream = body.streams[k];
    if (block) {
      const auto kk = static_cast<int64_t>(k);
      // Closes the previous block's array. The last one is left open here, and the caller gets its
      // closing text in `block_close`.
      if (k > 0) out.text += out.block_close;
      out.text += comment[0];
      // Four parts mean three numbers to fill in: the block, its x and its y. With any other count
      // just the first part is written.
      if (comment.size() == 4) {
        // A distinct block's place is where it first appears.
        const int64_t at = set != nullptr ? set->first[k] : kk;
        const int64_t v = g.across > 0 ? at / g.across : 0, z = g.across > 0 ? at % g.across : 0;
        // Grid places are scaled to positions: place 23 with 20 across is row 1, column 3, which
        // at steps of 16 prints x 48, y 16.
        out.text += std::to_string(kk) + comment[1] + std::to_string(z * g.step_x) + comment[2] +
                    std::to_string(v * g.step_y) + comment[3];
      }
      out.text += values.Comment(SizesText("packed..........: ", stream), first);
      if (tiles) out.text += tile[0] + std::to_string(k) + tile[1];
    } else {
      char what[40];
      std::snprintf(what, sizeof what, "stream %zu........: ", k);
      out.text += values.Comment(SizesText(what, stream), first);
    }
    // The two added bytes are the length word, which is listed as ordinary values before the
    // payload.
    StreamLines(values, body.bytes.data() + stream.at, stream.packed + 2, block, out.text);
  }
  return out;
}

std::string UnpackText(const ValueFormat& values, const ListingOptions& options, const std::string& name) {
  const std::string routine = name.empty() ? "unpack" : name + "_unpack";
  const bool first = values.line_end_first(options.ConvertingMode == MODE_BLOCK);
  // Every format other than kLz4 gets the PackBits routine.
  const codegen::Packing packing =
      options.Compress == compress::Format::kLz4 ? codegen::Packing::kLz4 : codegen::Packing::kPackBits;
  const std::string format(compress::FormatName(options.Compress));
  std::string out;
  // C is handled and returned first, so the look-up of an assembler syntax below is reached by the
  // other label forms alone.
  if (values.syntax().label == LabelForm::kCArray) {
    out = values.Comment(" \xFE " + routine + "(in, out): unpacks one " + format +
                             " stream, `in` at its length word, to `out`; returns the bytes written",
                         first);
    out += CodeLine(values, "#include <stddef.h>", first);
    for (const std::string& line : codegen::UnpackC(packing, routine, std::string(values.c_storage())))
      out += CodeLine(values, line, first);
    return out;
  }
  const CodeSyntax* syntax = CodeSyntaxOf(options.ListingSyntax);
  // No code syntax for this listing means an empty text, not an error.
  if (syntax == nullptr) return {};
  const codegen::UnpackRoutine code = codegen::UnpackCode(packing, routine);
  // The second comment line is indented by the routine's name plus its ": ", so its text lines up
  // under the first; for "unpack" that is 8 spaces.
  out = values.Comment(" \xFE " + routine + ": unpacks one " + format +
                           " stream, 8086 code called near: DS:SI at its length word, ES:DI the output",
                       first) +
        values.Comment(" \xFE " + std::string(routine.size() + 2, ' ') +
                           "returns SI past the stream, DI past the output; changes AX BX CX DX; " +
                           std::to_string(code.bytes) + " bytes",
                       first);
  out += CodeHead(*syntax, values, first);
  out += CodeLine(values, routine + syntax->label_open, first);
  // Starts at entry 1, since the routine's opening label has just been written in the syntax's own
  // form.
  for (size_t i = 1; i < code.lines.size(); ++i) {
    const codegen::UnpackLine& line = code.lines[i];
    if (!line.label.empty()) out += CodeLine(values, line.label + ":", first);
    out += CodeLine(values, std::string(kCodeIndent) + line.instruction, first);
  }
  // Written just for syntaxes that close a routine by name; an empty `label_close` adds no line.
  if (*syntax->label_close != '\0') out += CodeLine(values, routine + syntax->label_close, first);
  return out;
}

}  // namespace terevox

// A compressed listing: the body read whole before the plan (a stream's
// size is known only once it is packed), each block after its layout or
// each piece of the whole-file range packed into a stream behind its
// 16-bit length word, and the lines that list the streams in place of the
// blocks or whole-file lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/io.h"
#include "engine/listing/texts.h"
#include "engine/listing/values.h"
#include "engine/listing_options.h"
#include "engine/result.h"

namespace terevox {

struct PackedStream {
  size_t at = 0;        // its length word in CompressedBody::bytes
  size_t packed = 0;    // the payload's bytes (what the length word says)
  size_t unpacked = 0;  // the bytes it unpacks to
};

struct CompressedBody {
  std::vector<uint8_t> bytes;  // every stream with its length word, in order
  std::vector<PackedStream> streams;
  size_t unpacked = 0;
};

// Packs the body of `body_length` bytes read from `body` (a picture's
// indices where the listing lists them): each block of the grid through
// the layout, or the whole-file range in pieces of at most options.Piece
// bytes (a piece whose stream would not fit its length word is halved).
// kPixel as for a block listing; kStreamTooLong when a block's stream does
// not fit.
// With `tiles` (--unique) the distinct blocks' bytes are packed, one stream
// each, and a pixel the tiles found no room for fails as kPixel.
FileResult CompressBody(const ListingOptions& options, ListingInput& body, int64_t body_length, CompressedBody& out,
                        const FoundTiles* tiles = nullptr);

// The listing's lines of the streams: a remark naming the format and the
// sizes, then per stream its remark (whole-file) or its block's head (block
// comment, tile label, sizes) and its bytes, the length word first.
struct CompressedLines {
  std::string text;
  std::string block_close;  // C's end of the last block's array (tile labels)
};
CompressedLines CompressedListing(const ValueFormat& values, const ListingOptions& options, const CompressedBody& body,
                                  const std::string& name, bool tiles, const pixels::TileSet* set = nullptr);

// --decompressor: the routine `name`_unpack ("unpack" when `name` is "")
// that unpacks one stream, after a comment on how it is called and its
// size: 8086 code in the assemblers' syntaxes, a C function in C; "" in a
// syntax that has neither.
std::string UnpackText(const ValueFormat& values, const ListingOptions& options, const std::string& name);

}  // namespace terevox

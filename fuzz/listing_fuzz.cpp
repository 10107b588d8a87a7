// The listing writer with arbitrary options, names, dates and inputs: its
// output must equal the slow reference byte for byte, and so must the
// parallel writer's; ListingSize must give its exact size, and an input that delivers its bytes in small pieces or an
// output that fails must be handled as such. In block mode the tile options
// (--unique, --tilemap and the map's entries) list the input as a
// picture's indices, and the reference finds its tiles by comparing each
// block with every earlier one.
//
// Input: a 20-byte head of settings, the label, the input name, then the
// input's bytes. In block mode the label's length byte beyond 29 and the
// year's word beyond 9999 choose a pixel layout other than chunky; its
// input's indices are cut to the layout's bits unless the piece's size asks
// for the ones it cannot hold, whose first both writers must name.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "decode/decode.h"
#include "engine/listing.h"
#include "engine/listing/parallel.h"
#include "engine/tile_options.h"
#include "support/listed_bytes.h"
#include "fuzz_options.h"
#include "support/reference_layout.h"
#include "support/reference_listing.h"

namespace {

using namespace terevox;

// Keeps the listing small enough for many runs per second.
constexpr int64_t kMaxBlockValues = 1 << 14;

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t Word() { return static_cast<uint16_t>(Byte() << 8 | Byte()); }
  std::string Bytes(size_t n) {
    n = std::min(n, size_ - pos_);
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
  }
  std::string Rest() { return Bytes(size_ - pos_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Hands out the bytes at most `piece` at a time, as a reader may.
class PieceInput : public ListingInput {
 public:
  PieceInput(std::string_view bytes, size_t piece) : bytes_(bytes), piece_(piece) {}
  ssize_t ReadAt(int64_t pos, uint8_t* out, size_t count) override {
    if (pos < 0) {
      errno = EINVAL;
      return -1;
    }
    if (static_cast<uint64_t>(pos) >= bytes_.size()) return 0;
    const size_t n = std::min({count, piece_, bytes_.size() - static_cast<size_t>(pos)});
    std::memcpy(out, bytes_.data() + pos, n);
    return static_cast<ssize_t>(n);
  }

 private:
  std::string_view bytes_;
  size_t piece_;
};

// Takes `room` bytes, then fails as a full disk does.
class FullOutput : public ListingOutput {
 public:
  explicit FullOutput(size_t room) : room_(room) {}
  bool Write(const char* data, size_t count) override {
    if (count > room_) {
      text.append(data, room_);
      room_ = 0;
      errno = ENOSPC;
      return false;
    }
    text.append(data, count);
    room_ -= count;
    return true;
  }
  std::string text;

 private:
  size_t room_;
};

[[noreturn]] void Fail(const char* what, const ListingOptions& st, int64_t length, const std::string& got,
                       const std::string& want) {
  const OptionsSettingsRecord& o = st.OptionsSettings;
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  std::fprintf(stderr,
               "%s\n  mode %d type %d remarks %d%d%d%d%d, block %d %d %d %d %d %d, length %lld\n"
               "  sizes %zu (writer) / %zu (reference), first difference at byte %zu\n",
               what, st.ConvertingMode, st.ConvertingType, st.R_BlkInfo, st.R_FileSize, st.R_Date, st.R_FileName,
               st.R_LabelName, o.BlockSize_X, o.BlockSize_Y, o.BlockSpace, o.BlockNumber_X, o.BlockNumber_Y,
               o.MaxSize, static_cast<long long>(length), got.size(), want.size(), at);
  abort();
}

// A map entry too small for its number: the run is refused at that grid
// place, with nothing listed. False when every number fits.
bool MapRefused(const ListingOptions& st, const std::string& bytes, int64_t length, const FileResult& result,
                const std::string& got) {
  if (st.TileMap != 1) return false;
  const reference::Map map = reference::MakeMap(st, reference::FindTiles(st, bytes));
  if (map.fits) return false;
  if (result.failure != FileFailure::kMapEntry || result.pixel.x != map.x || result.pixel.y != map.y || !got.empty())
    Fail("the writer did not name the first map entry that does not fit", st, length, got, "");
  return true;
}

// Any syntax but classic: written whole, of the size ListingSize says, a
// full disk reported, and (without the tile table, whose values are names)
// read back by the decoder as exactly the listed bytes.
int OtherSyntax(const ListingOptions& st, const std::string& bytes, int64_t length, InputName name,
                const ListingDate& date, size_t piece, const ListingPicture* picture) {
  std::string got;
  StringOutput out(got);
  PieceInput source(bytes, piece);
  const FileResult result = WriteListing(st, source, length, out, name, date, nullptr, picture);
  if (picture != nullptr && MapRefused(st, bytes, length, result, got)) return 0;
  if (!result.ok() && result.failure != FileFailure::kInputShrank) Fail("the writer failed", st, length, got, "");
  if (ListingSize(st, length, name, date, picture) != got.size())
    Fail("ListingSize differs from the listing's size", st, length, got, "");
  if (!got.empty()) {
    FullOutput full(piece * 97 % got.size());
    MemoryInput again(bytes);
    const FileResult r = WriteListing(st, again, length, full, name, date, nullptr, picture);
    if (r.failure != FileFailure::kWriteOutput || got.compare(0, full.text.size(), full.text) != 0)
      Fail("a failed write was not reported as such", st, length, got, "");
  }
  // A label the syntax refuses would not assemble either; the command line
  // refuses it before a run.
  const std::string_view label = st.ASM_LabelName;
  if (st.TileLabels == 1 && st.ConvertingMode == MODE_BLOCK) return 0;
  // The map's labels are named after the label even without its line.
  const bool named = st.R_LabelName == 1 || (picture != nullptr && st.TileMap == 1);
  if (named && !label.empty() && !CheckName(st.ListingSyntax, label).ok()) return 0;
  // A shrunk input's missing bytes are listed as zeros.
  const std::string listed =
      picture != nullptr ? reference::TileBytes(st, bytes)
                         : testing_support::ListedBytes(st, bytes + std::string(static_cast<size_t>(length) - bytes.size(), '\0'));
  std::string decoded;
  StringOutput decoded_out(decoded);
  MemoryDecodeInput listing(got);
  DecodeOptions options;
  options.syntax_given = true;
  options.syntax = st.ListingSyntax;
  const DecodeResult back = DecodeListing(listing, decoded_out, options);
  if (!back.ok()) {
    Fail(("the decoder refused the listing: " + back.message).c_str(), st, length, got, "");
  }
  if (decoded != listed) Fail("the listing decodes to other bytes", st, length, decoded, listed);
  return 0;
}

// The parallel writer from one memory file into another, in `text`; both
// ways into the file (its shared mappings and pwrite) and 1 to 7 workers,
// as `piece` chooses.
FileResult Parallel(const ListingOptions& st, const std::string& bytes, int64_t length, InputName name,
                    const ListingDate& date, size_t piece, bool& started, std::string& text,
                    const ListingPicture* picture) {
  const int in_fd = memfd_create("input", MFD_CLOEXEC);
  const int out_fd = memfd_create("listing", MFD_CLOEXEC);
  if (in_fd < 0 || out_fd < 0 || write(in_fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    abort();
  const ParallelOutput how = piece / 7 % 2 == 0 ? ParallelOutput::kMapped : ParallelOutput::kWritten;
  const FileResult r =
      ParallelListing(st, in_fd, length, out_fd, name, date, 1 + piece % 7, nullptr, started, how, picture);
  text.assign(static_cast<size_t>(lseek(out_fd, 0, SEEK_END)), '\0');
  if (pread(out_fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) abort();
  close(in_fd);
  close(out_fd);
  return r;
}

// The layouts a fuzz input can choose: all but chunky.
const std::vector<pixels::LayoutSpec>& PackedLayouts() {
  static const std::vector<pixels::LayoutSpec> kSpecs = [] {
    std::vector<pixels::LayoutSpec> specs;
    for (const pixels::LayoutSpec& spec : testing_support::AllLayoutSpecs())
      if (spec.kind != pixels::LayoutKind::kChunky) specs.push_back(spec);
    return specs;
  }();
  return kSpecs;
}

// The first pixel, block by block and in row order within a block, that
// the layout's bits cannot hold, as the body's column and line.
bool FirstFault(const ListingOptions& st, std::string_view input, PixelProblem& fault) {
  const OptionsSettingsRecord& o = st.OptionsSettings;
  for (int64_t v = 0; v < o.BlockNumber_Y; ++v)
    for (int64_t z = 0; z < o.BlockNumber_X; ++z)
      for (int64_t y = 0; y < o.BlockSize_Y; ++y)
        for (int64_t x = 0; x < o.BlockSize_X; ++x) {
          const int64_t pos = v * (o.BlockSize_Y + o.BlockSpace) * o.MaxSize + z * (o.BlockSize_X + o.BlockSpace) +
                              y * o.MaxSize + x;
          const unsigned colour = reference::ByteAt(input, pos);
          if (colour >> st.PixelLayout.bpp == 0) continue;
          fault.x = o.MaxSize > 0 ? pos % o.MaxSize : pos;
          fault.y = o.MaxSize > 0 ? pos / o.MaxSize : 0;
          fault.colour = static_cast<int>(colour);
          return true;
        }
  return false;
}

// A pixel the bits cannot hold: both writers stop at it.
int Refused(const ListingOptions& st, const std::string& bytes, int64_t length, InputName name,
            const ListingDate& date, size_t piece, const PixelProblem& want, const ListingPicture* picture) {
  const auto same = [&](const FileResult& r) {
    return r.failure == FileFailure::kPixel && r.pixel.x == want.x && r.pixel.y == want.y &&
           r.pixel.colour == want.colour && r.pixel.bits == st.PixelLayout.bpp;
  };
  std::string got;
  StringOutput out(got);
  PieceInput source(bytes, piece);
  // The identity map is checked before any block is listed, and its blocks'
  // pixels as they are listed: a number too big is named first. The
  // distinct blocks are found, and their pixels checked, before the map.
  if (st.Unique == 0 && picture != nullptr) {
    const FileResult r = WriteListing(st, source, length, out, name, date, nullptr, picture);
    if (MapRefused(st, bytes, length, r, got)) return 0;
    got.clear();
  }
  if (const FileResult r = WriteListing(st, source, length, out, name, date, nullptr, picture); !same(r)) {
    std::fprintf(stderr, "named %d (%lld, %lld) colour %d, %d bits; the first is (%lld, %lld) colour %d\n",
                 static_cast<int>(r.failure), static_cast<long long>(r.pixel.x), static_cast<long long>(r.pixel.y),
                 r.pixel.colour, r.pixel.bits, static_cast<long long>(want.x), static_cast<long long>(want.y),
                 want.colour);
    Fail("the writer did not name the first pixel the bits cannot hold", st, length, got, "");
  }
  if (!ParallelListingFits(st, picture)) return 0;
  bool started = false;
  std::string text;
  const FileResult r = Parallel(st, bytes, length, name, date, piece, started, text, picture);
  if (!started || !same(r)) Fail("the parallel writer did not name the first pixel", st, length, text, "");
  return 0;
}

// The tile options from the bytes the other settings leave over: the type
// byte's sixth (block mode lists no type) gives --unique and --tilemap, the
// month's twelfth the entry size and base, the day's 31st the flip bits.
// Settings the command line refuses are made to go together as a user
// would have to. False when none is set.
bool TileOptions(ListingOptions& st, uint8_t flags, uint8_t month, uint8_t day) {
  const int choice = (flags & 0x7F) >> 1;
  if (choice / 3 == 0) return false;
  const int tiles = choice / 3 - 1;  // 0 .. 20
  st.Unique = static_cast<int8_t>(tiles % 3);
  st.TileMap = static_cast<int8_t>(tiles / 3 % 2);
  constexpr uint16_t kBases[] = {0, 1, 7, 200, 255, 256, 1000, 65535};
  st.MapEntry = static_cast<int8_t>(month / 12 % 3);
  st.TileBase = kBases[month / 36 % 8];
  constexpr int8_t kFlipBits[][2] = {{-1, -1}, {10, 11}, {11, 10}, {0, 15}, {14, 15}, {8, 9}, {15, 0}, {3, 12}, {7, 8}};
  st.FlipBitH = kFlipBits[day / 31 % 9][0];
  st.FlipBitV = kFlipBits[day / 31 % 9][1];
  if (st.TileMap == 0) {
    st.TileBase = 0;
    st.MapEntry = 0;
  }
  if (st.TileMap == 0 || st.Unique != 2) st.FlipBitH = st.FlipBitV = -1;
  if (st.FlipBitH >= 0 && st.MapEntry == 1) st.MapEntry = 2;
  if (!TileOptionsProblem(st).empty()) abort();
  return st.Unique != 0 || st.TileMap != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in(data, size);
  ListingOptions st;
  const uint8_t flags = in.Byte();
  const uint8_t remarks = in.Byte();
  fuzzing::OptionsFromBytes(st, flags, remarks, [&] { return in.Word(); }, kMaxBlockValues);
  // The three high bits of the remarks choose another syntax (6 and 7:
  // classic).
  if (const int syntax = remarks >> 5; syntax < 6) st.ListingSyntax = static_cast<Syntax>(syntax);
  ListingDate date;
  const uint8_t month = in.Byte(), day = in.Byte();
  date.month = 1 + month % 12;
  date.day = 1 + day % 31;
  const uint16_t year = in.Word();
  date.year = year % 10000;
  // The input may have shrunk after its length was taken: the length passes
  // its bytes by up to 63.
  const uint8_t shrink = in.Byte();
  const int64_t shrunk_by = shrink & 0x3F;
  st.TileLabels = (shrink >> 6) & 1;
  st.CrLf = st.TileTableDD = (shrink >> 7) & 1;
  const size_t piece = 1 + in.Byte();
  const bool small_pieces = (flags & 0x80) != 0;
  const uint8_t label_byte = in.Byte();
  const size_t label_length = label_byte % 30;  // up to 29 bytes, as the kept inputs were made
  const std::string label = in.Bytes(label_length);
  st.ASM_LabelName = label.c_str();  // up to a zero byte
  const uint8_t name_length = in.Byte();
  std::string name = in.Bytes(name_length % 100);
  // As both front ends hand it over: no control character ends a comment.
  if (st.ListingSyntax != Syntax::kClassic)
    for (char& c : name)
      if (static_cast<unsigned char>(c) < 32) c = '?';
  std::string bytes = in.Rest();
  // The tile options, in block mode: from what the type, month and day
  // bytes leave over. They list a picture's blocks, whose indices are the
  // input: nothing shrinks.
  const bool tiles = st.ConvertingMode == MODE_BLOCK && TileOptions(st, flags, month, day);
  int64_t length = static_cast<int64_t>(bytes.size()) + (tiles ? 0 : shrunk_by);
  ListingPicture picture_of_bytes{bytes, {}};
  picture_of_bytes.width = std::max<int64_t>(st.OptionsSettings.MaxSize, 1);
  const ListingPicture* picture = tiles ? &picture_of_bytes : nullptr;
  if (st.ConvertingMode == MODE_BLOCK && label_byte >= 30) {
    const std::vector<pixels::LayoutSpec>& layouts = PackedLayouts();
    st.PixelLayout = layouts[(static_cast<size_t>(label_byte / 30 - 1) + 8u * (year / 10000)) % layouts.size()];
    PixelProblem fault;
    if (piece / 14 % 4 == 3 && FirstFault(st, bytes, fault)) {
      const InputName shown(name, name_length < 0x80 || st.ListingSyntax == Syntax::kClassic);
      return Refused(st, bytes, static_cast<int64_t>(bytes.size()), shown, date, piece, fault, picture);
    }
    for (char& c : bytes) c = static_cast<char>(c & ((1 << st.PixelLayout.bpp) - 1));
  }

  // The high bit of the name's length: a name without a code page 437 form,
  // any bytes (the command line's).
  if (st.ListingSyntax != Syntax::kClassic)
    return OtherSyntax(st, bytes, length, InputName(name, name_length < 0x80), date, piece, picture);
  st.TileLabels = 0;  // the reference knows the classic listing of today
  const std::string want = reference::Listing(st, bytes, length, name, date);

  std::string got;
  StringOutput out(got);
  FileResult result;
  if (small_pieces) {
    PieceInput source(bytes, piece);
    result = WriteListing(st, source, length, out, name, date, nullptr, picture);
  } else {
    MemoryInput source(bytes);
    result = WriteListing(st, source, length, out, name, date, nullptr, picture);
  }
  if (tiles && MapRefused(st, bytes, length, result, got)) return 0;
  // An input shorter than its length is listed with zeros and reported; a
  // complete one never is.
  const bool shrank = result.failure == FileFailure::kInputShrank;
  if (!result.ok() && !shrank) Fail("the writer failed on a good input and output", st, length, got, want);
  if (shrank && (shrunk_by == 0 || result.missing <= 0 || result.missing > shrunk_by))
    Fail("a shrunk input reported wrongly", st, length, got, want);
  if (got != want) Fail("the writer differs from the reference", st, length, got, want);
  if (ListingSize(st, length, name, date, picture) != want.size())
    Fail("ListingSize differs from the listing's size", st, length, got, want);

  // The workers that format ranges at their places write the same bytes
  // with the same result, for the listings whose layout they know.
  if (ParallelListingFits(st, picture)) {
    bool started = false;
    std::string text;
    const FileResult r = Parallel(st, bytes, length, name, date, piece, started, text, picture);
    if (!started || r.failure != result.failure || r.missing != result.missing)
      Fail("the parallel writer's result differs", st, length, text, want);
    if (text != want) Fail("the parallel writer differs from the reference", st, length, text, want);
  }

  // A full disk part way: reported, never taken for success.
  if (!want.empty()) {
    FullOutput full(piece * 97 % want.size());
    MemoryInput source(bytes);
    const FileResult r = WriteListing(st, source, length, full, name, date, nullptr, picture);
    if (r.ok() || r.failure != FileFailure::kWriteOutput) Fail("a failed write was not reported", st, length, got, want);
    if (want.compare(0, full.text.size(), full.text) != 0) Fail("wrong bytes before a failed write", st, length, got, want);
  }
  return 0;
}

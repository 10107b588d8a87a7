/*
 * Turns rows of palette indices into packed bits, bitplanes, mode X planes or CGA banks, and turns
 * layout options into a spec. ResolveLayout checks a request and fills a LayoutSpec, LayoutFor
 * maps that to a shared object, and its Pack tests the indices before it calls the kind's function
 * from kOps. The bitplane kinds share SplitPlanes and differ in the offsets they give it. A kind's
 * line function and pack function must agree on the number of bytes, because BlockBytes is
 * computed from the lines alone.
 */
#include "pixels/layouts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace terevox::pixels {

namespace {

// Rounds up to whole bytes: 9 pixels of 1 bit take (9 + 7) / 8 = 2. A negative count is taken as
// 0.
int64_t BytesFor(int64_t pixels, int bits) { return (std::max<int64_t>(0, pixels) * bits + 7) / 8; }

// Eight pixels as one word, pixel i in byte i.
uint64_t Load8(const uint8_t* px) {
  uint64_t v;
  // Copied rather than read through a cast pointer, since `px` may have any alignment.
  std::memcpy(&v, px, 8);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

// Eight pixels' bit `shift` as one byte, gathered by one multiply: byte i's
// bit lands on bit 63 - i (msb first) or 56 + i (lsb first), no two products
// meet, so nothing carries into the top byte.
constexpr uint64_t kGatherMsb = 0x8040201008040201u, kGatherLsb = 0x0102040810204080u;
uint8_t Gather(uint64_t pixels, int shift, uint64_t gather) {
  // The mask drops what the shift brought in from neighbouring bytes. With only pixel 0 set, the
  // masked word is 1, and the top byte of the product is 0x80 msb first or 0x01 lsb first.
  return static_cast<uint8_t>((((pixels >> shift) & 0x0101010101010101u) * gather) >> 56);
}

// `count` pixels from `px`, `bits` bits each taken from (index >> shift),
// into bytes: the first pixel in the highest bits, or the lowest with
// `lsb`; the rest of the last byte 0.
uint8_t* PackBits(const uint8_t* px, int64_t count, int bits, int shift, bool lsb, uint8_t* out) {
  int64_t x = 0;
  // One-bit pixels go eight at a time; `x` carries on into the loop below, which takes the last
  // one to seven.
  if (bits == 1)
    for (; x + 8 <= count; x += 8) *out++ = Gather(Load8(px + x), shift, lsb ? kGatherLsb : kGatherMsb);
  const unsigned mask = (1u << bits) - 1;
  // Needs 1, 2, 4 or 8 bits: pixels then fill a byte exactly, and the output is as long as
  // BytesFor says.
  const int per_byte = 8 / bits;
  for (; x < count; x += per_byte) {
    const int n = static_cast<int>(std::min<int64_t>(per_byte, count - x));
    unsigned byte = 0;
    for (int i = 0; i < n; ++i) {
      const unsigned v = (static_cast<unsigned>(px[x + i]) >> shift) & mask;
      // Two 4-bit pixels 0xA and 0x5 become 0xA5 msb first and 0x5A lsb first.
      byte |= v << (lsb ? i * bits : 8 - bits - i * bits);
    }
    *out++ = static_cast<uint8_t>(byte);
  }
  return out;
}

// The block as a pack function sees it. BitLayout::Pack has already raised negative sizes to 0, so
// the functions don't test for them.
struct Rows {
  const uint8_t* first;
  int64_t stride, width, height;
  int bpp;
  bool lsb;
  const uint8_t* Row(int64_t y) const { return first + y * stride; }
};

BlockLines OneRun(int64_t lines, int64_t bytes) {
  BlockLines l;
  l.runs[0] = {std::max<int64_t>(0, lines), bytes};
  l.count = 1;
  return l;
}

// Each kind's lines and packing, in the order of LayoutKind.
struct KindOps {
  // `lines` can be given negative sizes and has to cope with them itself; `pack` returns the end
  // of what it wrote.
  BlockLines (*lines)(int64_t width, int64_t height, int bpp);
  uint8_t* (*pack)(const Rows& r, uint8_t* out);
};

BlockLines RowLines(int64_t w, int64_t h, int bpp) { return OneRun(h, BytesFor(w, bpp)); }
BlockLines PlaneRowLines(int64_t w, int64_t h, int bpp) {
  // Each plane's row is a line of its own: 8 x 8 pixels at 4 bits make 32 lines of 1 byte.
  return OneRun(std::max<int64_t>(0, h) * bpp, BytesFor(w, 1));
}
BlockLines WordRowLines(int64_t w, int64_t h, int bpp) {
  // Rows are padded to groups of 16 pixels, each group 2 bytes a plane: 20 pixels at 4 bits take 2
  // groups, so 16 bytes.
  return OneRun(h, 2 * bpp * ((std::max<int64_t>(0, w) + 15) / 16));
}
BlockLines CgaLines(int64_t w, int64_t h, int) { return OneRun(h, BytesFor(w, 2)); }

BlockLines ModeXLines(int64_t w, int64_t h, int) {
  BlockLines l;
  // Plane p holds pixels p, p + 4 and so on: a width of 6 gives planes of 2, 2, 1 and 1 bytes a
  // row. Planes that a width below 4 leaves empty get no run.
  for (int64_t p = 0; p < 4 && p < w && h > 0; ++p) l.runs[static_cast<size_t>(l.count++)] = {h, (w - p + 3) / 4};
  return l;
}

uint8_t* PackChunky(const Rows& r, uint8_t* out) {
  for (int64_t y = 0; y < r.height; ++y, out += r.width) std::memcpy(out, r.Row(y), static_cast<size_t>(r.width));
  return out;
}

uint8_t* PackPacked(const Rows& r, uint8_t* out) {
  for (int64_t y = 0; y < r.height; ++y) out = PackBits(r.Row(y), r.width, r.bpp, 0, r.lsb, out);
  return out;
}

// Where the bitplane layouts put a row's plane bytes: chunk j (pixels
// 8j .. 8j+7) of plane p of row y goes to
// out + y * row_step + plane[p] + (words ? j / 2 * 2 * bpp + j % 2 : j).
struct PlaneSplit {
  int64_t row_step = 0;
  std::array<int64_t, 8> plane{};
  int64_t chunks = 0;  // a row's chunks, the last padded with 0 pixels
  bool words = false;
};

// Every plane of a row from one load of each 8 pixels: a call a plane and
// row cost more than the packing in 8 x 8 blocks.
void SplitPlanes(const Rows& r, const PlaneSplit& s, uint8_t* out) {
  const uint64_t gather = r.lsb ? kGatherLsb : kGatherMsb;
  // Chunks below this have all their eight pixels; loading a later one directly would read past
  // the row.
  const int64_t full = r.width / 8;
  for (int64_t y = 0; y < r.height; ++y) {
    const uint8_t* row = r.Row(y);
    uint8_t* line = out + y * s.row_step;
    for (int64_t j = 0; j < s.chunks; ++j) {
      // Stays 0 for a chunk wholly beyond the width, which word groups can have: 20 pixels make 4
      // chunks, two full, one of 4 pixels and one empty.
      uint64_t v = 0;
      if (j < full) {
        v = Load8(row + 8 * j);
      } else if (8 * j < r.width) {
        uint8_t tail[8] = {};
        std::memcpy(tail, row + 8 * j, static_cast<size_t>(r.width - 8 * j));
        v = Load8(tail);
      }
      // In word order at 4 bits, chunk 3 starts at 3 / 2 * 2 * 4 + 1 = 9; plane 2, 4 bytes on,
      // puts its byte at 13.
      uint8_t* at = line + (s.words ? j / 2 * 2 * r.bpp + j % 2 : j);
      for (int p = 0; p < r.bpp; ++p) at[s.plane[static_cast<size_t>(p)]] = Gather(v, p, gather);
    }
  }
}

uint8_t* PackPlanar(const Rows& r, uint8_t* out) {
  const int64_t rb = BytesFor(r.width, 1);
  PlaneSplit s{rb, {}, rb, false};
  // Whole planes follow each other: for 16 x 8 pixels a row is 2 bytes, so plane 1 starts at byte
  // 16.
  for (int p = 0; p < r.bpp; ++p) s.plane[static_cast<size_t>(p)] = p * r.height * rb;
  SplitPlanes(r, s, out);
  return out + r.bpp * r.height * rb;
}

uint8_t* PackPlanarRows(const Rows& r, uint8_t* out) {
  const int64_t rb = BytesFor(r.width, 1);
  PlaneSplit s{r.bpp * rb, {}, rb, false};
  // The planes of one row lie side by side before the next row begins: 16 pixels at 4 bits put
  // them at 0, 2, 4 and 6 of an 8-byte row.
  for (int p = 0; p < r.bpp; ++p) s.plane[static_cast<size_t>(p)] = p * rb;
  SplitPlanes(r, s, out);
  return out + r.height * s.row_step;
}

uint8_t* PackPlanarWords(const Rows& r, uint8_t* out) {
  const int64_t groups = (r.width + 15) / 16;
  PlaneSplit s{2 * r.bpp * groups, {}, 2 * groups, true};
  for (int p = 0; p < r.bpp; ++p) s.plane[static_cast<size_t>(p)] = 2 * p;
  SplitPlanes(r, s, out);
  return out + r.height * s.row_step;
}

uint8_t* PackSnes(const Rows& r, uint8_t* out) {
  const int64_t rb = BytesFor(r.width, 1);
  PlaneSplit s{2 * rb, {}, rb, false};
  // Planes go in pairs whose rows alternate, one pair after the other: for 8 x 8 at 4 bits they
  // start at 0, 1, 16 and 17, with rows 2 bytes apart. This needs an even number of planes.
  for (int p = 0; p < r.bpp; ++p) s.plane[static_cast<size_t>(p)] = p / 2 * 2 * r.height * rb + p % 2 * rb;
  SplitPlanes(r, s, out);
  return out + r.bpp * r.height * rb;
}

uint8_t* PackModeX(const Rows& r, uint8_t* out) {
  // The plane is the outer loop, so that the bytes come in the order of the runs ModeXLines gives.
  for (int64_t p = 0; p < 4; ++p)
    for (int64_t y = 0; y < r.height; ++y)
      for (int64_t x = p; x < r.width; x += 4) *out++ = r.Row(y)[x];
  return out;
}

uint8_t* PackCga(const Rows& r, uint8_t* out) {
  // Even rows first, then odd ones, with no gap between: 5 rows go out as 0, 2, 4, 1, 3.
  for (int64_t first = 0; first < 2; ++first)
    for (int64_t y = first; y < r.height; y += 2) out = PackBits(r.Row(y), r.width, 2, 0, r.lsb, out);
  return out;
}

constexpr KindOps kOps[] = {
    {RowLines, PackChunky},          {RowLines, PackPacked},
    {PlaneRowLines, PackPlanar},     {PlaneRowLines, PackPlanarRows},
    {WordRowLines, PackPlanarWords}, {PlaneRowLines, PackSnes},
    {ModeXLines, PackModeX},         {CgaLines, PackCga},
};
// Catches a missing or extra entry, but not two in the wrong order, which Ops() would pick by the
// kind's value.
static_assert(std::size(kOps) == std::size(kLayoutKinds));

// Every layout but chunky: its spec says how it packs.
class BitLayout final : public Layout {
 public:
  // Lets LayoutFor create its whole array before it fills the slots.
  BitLayout() = default;
  explicit BitLayout(const LayoutSpec& spec) : spec_(spec) {}

  std::string_view Name() const override { return KindInfo(spec_.kind).name; }
  int Bits() const override { return spec_.bpp; }
  int Colours() const override { return 1 << spec_.bpp; }
  // One row is enough to learn the line size. Mode X lists its longest plane first, and where it
  // has no runs the zeroed first one gives 0.
  int64_t LineBytes(int64_t width) const override { return Lines(width, 1).runs[0].bytes; }
  int64_t BlockBytes(int64_t width, int64_t height) const override { return Lines(width, height).Bytes(); }
  BlockLines Lines(int64_t width, int64_t height) const override { return Ops().lines(width, height, spec_.bpp); }

  bool Pack(const uint8_t* rows, int64_t stride, int64_t width, int64_t height, uint8_t* out,
            PixelFault* fault) const override {
    width = std::max<int64_t>(0, width);
    height = std::max<int64_t>(0, height);
    // Has to come before packing, which would silently drop the bits that don't fit. At 8 bits
    // every index fits.
    if (spec_.bpp < 8 && !Fits(rows, stride, width, height, fault)) return false;
    Ops().pack({rows, stride, width, height, spec_.bpp, spec_.order == BitOrder::kLsb}, out);
    return true;
  }

 private:
  const KindOps& Ops() const { return kOps[static_cast<size_t>(spec_.kind)]; }

  // One pass that ORs every index (eight at a time), a second only to find
  // the first that does not fit.
  bool Fits(const uint8_t* rows, int64_t stride, int64_t width, int64_t height, PixelFault* fault) const {
    uint64_t seen = 0;
    for (int64_t y = 0; y < height; ++y) {
      const uint8_t* row = rows + y * stride;
      int64_t x = 0;
      for (; x + 8 <= width; x += 8) seen |= Load8(row + x);
      // These land in the lowest byte only, which is enough because `over` tests the same bits in
      // each byte.
      for (; x < width; ++x) seen |= row[x];
    }
    // The bits an index may not use, repeated in each byte: 0xF0 at 4 bits.
    const uint64_t over = 0x0101010101010101u * (0xFFu << spec_.bpp & 0xFFu);
    if ((seen & over) == 0) return true;
    for (int64_t y = 0; y < height; ++y) {
      for (int64_t x = 0; x < width; ++x) {
        if ((rows[y * stride + x] >> spec_.bpp) == 0) continue;
        if (fault != nullptr) *fault = {x, y, rows[y * stride + x]};
        return false;
      }
    }
    return true;
  }

  LayoutSpec spec_;
};

constexpr size_t kKinds = std::size(kLayoutKinds);
size_t SlotOf(const LayoutSpec& s) {
  // Sixteen slots a kind, two for each depth: kind 2 at 4 bits with order 1 is (2 * 8 + 3) * 2 + 1
  // = 39. Depths outside 1 to 8 would land in another kind's slots or off the array.
  return (static_cast<size_t>(s.kind) * 8 + static_cast<size_t>(s.bpp - 1)) * 2 + static_cast<size_t>(s.order);
}

// Bit bpp - 1 of `depths` stands for that depth, so 0x8B would allow 1, 2, 4 and 8. The range is
// tested first to keep the shift valid.
bool TakesDepth(const LayoutKindInfo& k, int bpp) { return bpp >= 1 && bpp <= 8 && (k.depths >> (bpp - 1)) & 1; }

std::string BitsText(int bpp) { return std::to_string(bpp) + (bpp == 1 ? " bit" : " bits"); }

std::string PresetText(const LayoutPreset& p) {
  std::string text = "'" + std::string(p.name) + "' (" + std::string(KindInfo(p.spec.kind).name);
  if (p.spec.kind != LayoutKind::kChunky && p.spec.kind != LayoutKind::kModeX) text += ", " + BitsText(p.spec.bpp);
  if (KindInfo(p.spec.kind).bit_order) text += p.spec.order == BitOrder::kLsb ? ", lsb first" : ", msb first";
  return text + ")";
}

// Returns false so that a caller can set the message and give up in one statement.
bool Fail(std::string& error, std::string text) {
  error = std::move(text);
  return false;
}

}  // namespace

const LayoutKindInfo& KindInfo(LayoutKind kind) { return kLayoutKinds[static_cast<size_t>(kind)]; }

const Layout& LayoutFor(const LayoutSpec& spec) {
  // Depths without a slot fall back to chunky here, before SlotOf can compute a bad index.
  if (spec.kind == LayoutKind::kChunky || spec.bpp < 1 || spec.bpp > 8) return Chunky();
  // Built once, on the first call, and constant from then on, so the references handed out stay
  // valid and can be shared between threads.
  static const auto kAll = [] {
    std::array<BitLayout, kKinds * 8 * 2> all;
    for (const LayoutKindInfo& k : kLayoutKinds)
      for (int8_t bpp = 1; bpp <= 8; ++bpp)
        for (BitOrder order : {BitOrder::kMsb, BitOrder::kLsb}) {
          const LayoutSpec s{k.kind, bpp, order};
          all[SlotOf(s)] = BitLayout(s);
        }
    return all;
  }();
  return kAll[SlotOf(spec)];
}

// Tries an empty name, then the kinds, then the presets. A `bpp` of 0 means that none was asked
// for. `spec` is written only on success and `error` only on failure.
bool ResolveLayout(const LayoutRequest& request, LayoutSpec& spec, std::string& error) {
  const std::string bpp_option = "--bpp=" + std::to_string(request.bpp);
  const std::string order_option = std::string("--bit-order=") + (request.order == BitOrder::kLsb ? "lsb" : "msb");
  if (request.name.empty()) {
    if (request.bpp != 0)
      return Fail(error, bpp_option + " needs --layout (packed, planar, planar-rows, planar-words or snes)");
    if (request.order_given) return Fail(error, order_option + " needs a --layout that packs bits");
    spec = {};
    return true;
  }
  for (const LayoutKindInfo& k : kLayoutKinds) {
    if (request.name != k.name) continue;
    const std::string layout = "--layout=" + std::string(k.name);
    LayoutSpec s{k.kind, k.fixed_bpp, request.order};
    // No depths to choose from means the kind's own fixed depth, which `s` already holds.
    if (k.depths == 0) {
      if (request.bpp != 0)
        return Fail(error, layout + " takes no --bpp (it has " + BitsText(k.fixed_bpp) + " a pixel)");
    } else if (request.bpp == 0) {
      return Fail(error, layout + " needs --bpp (" + std::string(k.depths_text) + ")");
    } else if (!TakesDepth(k, request.bpp)) {
      return Fail(error,
                  layout + " takes --bpp=" + std::string(k.depths_text) + ", not " + std::to_string(request.bpp));
    } else {
      s.bpp = static_cast<int8_t>(request.bpp);
    }
    if (request.order_given && !k.bit_order) return Fail(error, layout + " takes no --bit-order (one byte a pixel)");
    spec = s;
    return true;
  }
  for (const LayoutPreset& p : kLayoutPresets) {
    if (request.name != p.name) continue;
    // An option given along with a preset may repeat what the preset says, but not change it.
    if (request.bpp != 0 && request.bpp != p.spec.bpp)
      return Fail(error, bpp_option + " differs from preset " + PresetText(p));
    // Even a matching order is refused when the preset's kind has no bit order.
    if (request.order_given && (request.order != p.spec.order || !KindInfo(p.spec.kind).bit_order))
      return Fail(error, order_option + " differs from preset " + PresetText(p));
    spec = p.spec;
    return true;
  }
  return Fail(error, "invalid layout '" + std::string(request.name) + "' (" + LayoutNames() + ")");
}

std::string LayoutNames() {
  std::string text;
  for (const LayoutKindInfo& k : kLayoutKinds) text += (text.empty() ? "" : ", ") + std::string(k.name);
  text += "; presets";
  // Comparing addresses finds the first preset, which follows the word with a space instead of a
  // comma.
  for (const LayoutPreset& p : kLayoutPresets) text += (&p == kLayoutPresets ? " " : ", ") + std::string(p.name);
  return text;
}

std::string DescribeLayout(const LayoutSpec& spec, int64_t width, int64_t height, std::string_view unit) {
  const int64_t bytes = LayoutFor(spec).BlockBytes(width, height);
  std::string text = std::string(KindInfo(spec.kind).name) + ", " + BitsText(spec.bpp);
  // Only lsb is mentioned; msb first goes unsaid.
  if (KindInfo(spec.kind).bit_order && spec.order == BitOrder::kLsb) text += ", lsb first";
  return text + ", " + std::to_string(bytes) + (bytes == 1 ? " byte " : " bytes ") + std::string(unit);
}

Point PixelInBody(const Grid& grid, int64_t index, const PixelFault& fault) {
  const int64_t pos = grid.RowStart(index, fault.y) + fault.x;
  // Without a line width there is nothing to divide by, so the whole position is given as the
  // column.
  if (grid.MaxSize <= 0) return {pos, 0};
  return {pos % grid.MaxSize, pos / grid.MaxSize};
}

}  // namespace terevox::pixels

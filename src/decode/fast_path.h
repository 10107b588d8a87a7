// The fast path: the listing writers' own value forms read in tight loops
// that need no narrowing. A header of templates, so that the statement loop
// and the C reader each get them inlined as one file used to.
#pragma once

#include <memory>

#include "decode/decoder.h"

namespace terevox::decoding {

// The value of two hexadecimal digits from their two bytes (the first in
// the low byte of the index), or 256 and more when either is no such digit.
struct PairTable {
  std::unique_ptr<uint16_t[]> value{new uint16_t[65536]};
  PairTable() {
    for (unsigned i = 0; i < 65536; ++i) {
      const unsigned hi = kChars.digit[i & 255], lo = kChars.digit[i >> 8];
      value[i] = static_cast<uint16_t>(hi < 16 && lo < 16 ? hi * 16 + lo : 0x100);
    }
  }
};
inline const uint16_t* Pairs() {
  static const PairTable table;
  return table.value.get();
}

// A run of values of one shape: Prefix 1 is "0", 2 is "0x", 0 is "$"
// (each of them the same as the run's first value), then two hexadecimal
// digits per byte of the item, an "h" when Suffix, a ",". Returns where
// the run stopped; `after_value` tells whether that is right after a value
// (else at the start of one it did not take). With Lines, the run reads
// on over a line end into a line that begins as the last data line did
// ("     DD "), as Line() would: the work per line is most of the rest.
template <unsigned Size, unsigned Prefix, bool Suffix, bool Lines>
const uint8_t* Decoder::ShapeRun(const uint8_t* q, const uint8_t* stop, bool& after_value) {
  constexpr unsigned kPrefix = Prefix == 2 ? 2 : 1;
  constexpr unsigned kWidth = kPrefix + 2 * Size + Suffix;
  const uint8_t first = q[0], second = q[1];
  const uint16_t* pairs = Pairs();
  // Locals: stores through the byte pointer would make the compiler reload
  // every member.
  uint8_t* const out = out_.get();
  size_t used = used_;
  const uint8_t* const start = same_start_;
  const size_t start_size = Lines ? same_start_size_ : 0;
  bool value = false, comma = false;
  while (q + kWidth + 1 < stop && q[0] == first && (kPrefix == 1 || q[1] == second)) {
    unsigned v = 0, bad = 0;
    for (unsigned k = 0; k < Size; ++k) {
      uint16_t two;
      std::memcpy(&two, q + kPrefix + 2 * k, 2);
      const unsigned x = pairs[two];
      bad |= x;
      v = v << 8 | x;
    }
    if (Suffix) bad |= (q[kWidth - 1] | 0x20) != 'h' ? 0x100 : 0;
    const uint8_t next = q[kWidth];
    if (bad > 0xFF || (next != ',' && IsIdent(next))) break;
    if (used + 4 > kOutSize) {
      used_ = used;
      Flush();
      used = 0;
    }
    StoreLittle(out + used, v);
    used += Size;
    q += kWidth;
    if (next != ',') {
      const uint8_t* nl = q + (next == '\r');
      if (Lines && start_size > 0 && *nl == '\n' && nl + 2 + start_size < stop &&
          std::memcmp(nl + 1, start, start_size) == 0 && nl[1 + start_size] == ' ' && nl[2 + start_size] == first) {
        ++line_;
        line_base_ = Offset(nl + 1);
        q = nl + 2 + start_size;
        comma = false;
        continue;
      }
      value = true;
      break;
    }
    ++q;
    comma = true;
  }
  used_ = used;
  // A "," not followed by a value of the shape is left to the caller.
  if (!value && comma) {
    --q;
    value = true;
  }
  after_value = value;
  return q;
}

// Inlined, as ShapeValues is, into FastValues: a call per run would cost
// C's one-value runs (", " between values) about a tenth more work.
template <unsigned Size, bool Lines>
[[gnu::always_inline]] inline const uint8_t* Decoder::ShapeRunOf(unsigned prefix, bool suffix, const uint8_t* q, const uint8_t* stop,
                                   bool& after_value) {
  switch (prefix * 2 + suffix) {
    case 0: return ShapeRun<Size, 0, false, Lines>(q, stop, after_value);
    case 1: return ShapeRun<Size, 0, true, Lines>(q, stop, after_value);
    case 2: return ShapeRun<Size, 1, false, Lines>(q, stop, after_value);
    case 3: return ShapeRun<Size, 1, true, Lines>(q, stop, after_value);
    case 4: return ShapeRun<Size, 2, false, Lines>(q, stop, after_value);
    default: return ShapeRun<Size, 2, true, Lines>(q, stop, after_value);
  }
}

// Most lines hold values of one width, as the writers write them: prefix,
// two digits per byte, suffix, ",". Those go fastest. True when a run of
// them from `q` stopped right after a value; `q` is where it stopped.
template <bool Lines>
[[gnu::always_inline]] inline bool Decoder::ShapeValues(unsigned size, bool radix16, const uint8_t*& q, const uint8_t* stop) {
  size_t prefix = 0;
  uint8_t bits = 0;
  if (q[0] == '0' && (q[1] | 0x20) == 'x') {
    prefix = 2;
    bits = radix16 ? kAll : kNasm | kGas | kC;
  } else if (q[0] == '$') {
    prefix = 1;
    bits = kCa65;
  } else if (q[0] == '0') {
    prefix = 1;
    const uint8_t after = q[1 + 2 * size];
    bits = (after | 0x20) == 'h' ? kMasmLike | kNasm : radix16 ? kAll : 0;
  }
  const bool suffix = prefix == 1 && q[0] == '0' && (q[1 + 2 * size] | 0x20) == 'h';
  const uint8_t candidates = candidates_;
  if (bits == 0 || (candidates & bits) != candidates) return false;
  const unsigned kind = q[0] == '$' ? 0 : static_cast<unsigned>(prefix);
  bool after_value = false;
  q = size == 1   ? ShapeRunOf<1, Lines>(kind, suffix, q, stop, after_value)
      : size == 2 ? ShapeRunOf<2, Lines>(kind, suffix, q, stop, after_value)
                  : ShapeRunOf<4, Lines>(kind, suffix, q, stop, after_value);
  return after_value;
}

// The listing writers' own forms (0ffh, 0xff, $ff, and hexadecimal
// without a suffix where the radix is 16), "," between them and no blanks,
// in one tight loop that needs no narrowing. True when it stopped right
// after a value; false when p_ stands at a value it leaves to Value().
// Lines: the values of assembler data lines, which may read on into the
// next such line (a template argument, so that C's values keep the loop
// the compiler makes without it).
template <bool Lines>
bool Decoder::FastValues(unsigned size) {
  const uint64_t limit = (uint64_t{1} << (size * 8)) - 1;
  const bool radix16 = Radix16();
  const uint8_t candidates = candidates_;
  const uint8_t* q = p_;
  const uint8_t* const stop = end_ - std::min<ptrdiff_t>(end_ - p_, 64);  // room for the longest such value
  if (q < stop && ShapeValues<Lines>(size, radix16, q, stop)) {
    p_ = q;
    return true;
  }
  bool after_value = false;
  while (q < stop) {
    const uint8_t* start = q;
    uint8_t bits;
    if (q[0] == '0' && (q[1] | 0x20) == 'x') {
      q += 2;
      bits = radix16 ? kAll : kNasm | kGas | kC;
    } else if (q[0] == '$') {
      ++q;
      bits = IsDigit(*q) ? kCa65 | kNasm : kCa65;
    } else if (IsDigit(q[0])) {
      bits = 0;
    } else {
      break;
    }
    const uint8_t* digits = q;
    uint64_t v = 0;
    unsigned d;
    while ((d = kChars.digit[*q]) < 16) {
      v = v * 16 + d;
      ++q;
    }
    const ptrdiff_t n = q - digits;
    if (bits == 0 && (*q | 0x20) == 'h') {
      ++q;
      bits = kMasmLike | kNasm;
    } else if (bits == 0 && radix16) {
      bits = kAll;
    }
    if (n == 0 || n > 16 || bits == 0 || IsIdent(*q) || (candidates & bits) != candidates || v > limit) {
      q = start;
      break;
    }
    PutItem(static_cast<uint32_t>(v), size);
    after_value = true;
    if (*q != ',' || !(IsDigit(q[1]) || q[1] == '$')) break;
    ++q;
    after_value = false;
  }
  p_ = q;
  return after_value;
}

}  // namespace terevox::decoding

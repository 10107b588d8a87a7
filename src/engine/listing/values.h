// The one value formatter of every syntax: the geometry of the three item
// types, the value tables of a run and the data lines and block rows made
// of them. A value is prefix, hex digits, suffix; each table entry holds one
// piece with its full width, so that a value is a few stores whatever the
// syntax.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/listing/four_char_values.h"
#include "engine/listing/syntax.h"
#include "engine/state.h"

namespace terevox {

// Bytes of one value and values on a full whole-file line.
struct ItemGeometry {
  int bytes;
  int per_line;
};
// 0, 1, 2 for TYPE_BYTE, TYPE_WORD, TYPE_DWORD; -1 for any other type.
int TypeIndex(int8_t type);
// The geometry of a type (TypeIndex >= 0).
const ItemGeometry& ItemsOf(int type_index);

class ValueFormat {
 public:
  // How far the formatting functions may store past the end of what they
  // format: the caller leaves that much room or formats aside.
  static constexpr size_t kSlack = 16;
  // Whole-file lines are stored exactly, nothing past their end.
  bool exact_lines() const { return fixed_lines_; }

  // The value tables, as the compiled whole-file line forms take them.
  struct Tables {
    const uint64_t* item;
    const uint32_t* lead;
    const uint32_t* tail;
    const uint16_t* hex;
  };
  using LinesFn = char* (*)(const Tables& tables, const char* prefix, const uint8_t* in, int64_t lines, char* p);

  explicit ValueFormat(const ListingOptions& options);

  const SyntaxInfo& syntax() const { return s_; }
  std::string_view eol() const { return eol_; }
  // What begins each C definition: "static " (CStatic) or nothing.
  std::string_view c_storage() const { return c_storage_; }
  // Block mode: lines begin with their line end (see SyntaxInfo).
  bool line_end_first(bool block) const { return block && s_.line_end_first; }

  // Characters of one value with its "," for items of `bytes` bytes.
  size_t ValueWidth(int bytes) const { return affix_w_ + 2 * static_cast<size_t>(bytes) + 1; }
  // A data line of `count` (>= 1) values after `prefix_chars`, line end included.
  uint64_t LineChars(size_t prefix_chars, int64_t count, int bytes) const {
    return prefix_chars + static_cast<uint64_t>(count) * ValueWidth(bytes) - (s_.keep_last_comma ? 0 : 1) +
           eol_.size();
  }

  // `count` items of `bytes` bytes from `in` at p, each with its ",".
  char* Values(const uint8_t* in, size_t count, int bytes, char* p) const;
  // Ends a data line after its values: the last "," goes (C keeps it), the
  // line end follows.
  char* EndLine(char* p) const {
    if (!s_.keep_last_comma) --p;
    std::memcpy(p, eol_.data(), eol_.size());
    return p + eol_.size();
  }
  // One whole-file line: `prefix`, `count` values, its end.
  char* Line(std::string_view prefix, const uint8_t* in, size_t count, int bytes, char* p) const {
    std::memcpy(p, prefix.data(), prefix.size());
    return EndLine(Values(in, count, bytes, p + prefix.size()));
  }
  // `lines` full whole-file lines of type `type_index` from `in`.
  char* FullLines(int type_index, const uint8_t* in, int64_t lines, char* p) const;

  // A block row of `count` values and its characters (0: no line at all).
  uint64_t RowChars(int64_t count) const;
  // `rows` block rows of `count` values, row y at first + y * stride.
  char* Rows(const uint8_t* first, int64_t stride, int64_t rows, size_t count, char* p) const;

  // A comment line of a code page 437 text, and of one already in the
  // listing's encoding; in block mode with line_end_first the line end
  // goes first.
  std::string Comment(std::string_view text, bool first = false) const;
  std::string Encoded(std::string_view text, bool first = false) const;

 private:
  // Rows of any count, value by value.
  char* AnyRows(const uint8_t* first, int64_t stride, int64_t rows, size_t count, char* p) const;
  char* PutTrail(char* p) const {
    if (trail_n_ > 0) p[0] = trail_[0];  // (by hand: a copy of one or two bytes was a library call)
    if (trail_n_ > 1) p[1] = trail_[1];
    return p + trail_n_;
  }

  const SyntaxInfo& s_;
  std::string eol_;
  std::string c_storage_;
  size_t affix_w_ = 0, lead_w_ = 0, tail_w_ = 0, item_w_ = 0, block_value_w_ = 0;
  bool four_char_ = false;     // byte values of one character, two digits, ","
  // Whole-file lines of each type by a compiled form (their widths at
  // compile time); null: value by value. fixed_lines_: all three are.
  LinesFn lines_[3] = {};
  bool fixed_lines_ = false;
  // A block row: lead (line end first, prefix), values, trail (line end).
  char lead_[16] = {};
  size_t lead_n_ = 0;
  char trail_[2] = {};
  size_t trail_n_ = 0;
  std::array<uint64_t, 256> item_{};
  std::array<uint32_t, 256> lead_value_{};
  std::array<uint32_t, 256> tail_{};
  std::array<uint16_t, 256> hex_{};
  // Each whole block row of one value, where it fits in 16 characters
  // (one_value_n_ of them; 0: it does not).
  std::array<std::array<char, 16>, 256> one_value_{};
  size_t one_value_n_ = 0;
};

inline char* ValueFormat::Values(const uint8_t* in, size_t count, int bytes, char* p) const {
  if (bytes == 1) {
    for (size_t k = 0; k < count; ++k, p += item_w_) std::memcpy(p, &item_[in[k]], 8);
  } else if (bytes == 2) {
    for (size_t k = 0; k < count; ++k, in += 2) {
      std::memcpy(p, &lead_value_[in[1]], 4);
      std::memcpy(p + lead_w_, &tail_[in[0]], 4);
      p += lead_w_ + tail_w_;
    }
  } else {
    for (size_t k = 0; k < count; ++k, in += 4) {
      std::memcpy(p, &lead_value_[in[3]], 4);
      std::memcpy(p + lead_w_, &hex_[in[2]], 2);
      std::memcpy(p + lead_w_ + 2, &hex_[in[1]], 2);
      std::memcpy(p + lead_w_ + 4, &tail_[in[0]], 4);
      p += lead_w_ + 4 + tail_w_;
    }
  }
  return p;
}

inline char* ValueFormat::Rows(const uint8_t* first, int64_t stride, int64_t rows, size_t count, char* p) const {
  if (count == 1 && one_value_n_ > 0) {
    // Lines of one value (bitplanes of 8-pixel blocks): each one store.
    for (int64_t y = 0; y < rows; ++y, p += one_value_n_) std::memcpy(p, one_value_[first[y * stride]].data(), 16);
    return p;
  }
  return AnyRows(first, stride, rows, count, p);
}

inline char* ValueFormat::AnyRows(const uint8_t* first, int64_t stride, int64_t rows, size_t count, char* p) const {
  for (int64_t y = 0; y < rows; ++y) {
    if (count == 0 && !s_.empty_rows) break;
    std::memcpy(p, lead_, sizeof lead_);  // one wide store; the values overwrite its tail
    p += lead_n_;
    if (count == 0) continue;
    const uint8_t* row = first + y * stride;
    if (four_char_)
      p = PutTrail(PutFourCharValues(row, count, s_.value_prefix[0], s_.upper_digits, hex_.data(), p));
    else
      p = PutTrail(Values(row, count, 1, p) - (s_.keep_last_comma ? 0 : 1));
  }
  return p;
}

}  // namespace terevox

#include "engine/listing/values.h"

#include <utility>

#include "base/cp437.h"

namespace terevox {

namespace {

constexpr ItemGeometry kItems[3] = {{1, 14}, {2, 10}, {4, 6}};

// The classic form of the whole-file lines (classic and masm write them):
// one instance per type, so that the prefix and the value loops have their
// sizes at compile time (no library call per line).
struct ClassicLine {
  int item_bytes;
  const char* prefix;
  int prefix_size;
};
constexpr ClassicLine kClassicLines[3] = {{1, "   DB ", 6}, {2, "   DW ", 6}, {4, "     DD ", 8}};

inline void Put4(char* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline void Put2(char* p, uint16_t v) { std::memcpy(p, &v, 2); }

template <int type>
char* ClassicFullLines(const uint64_t* item, const uint32_t* lead, const uint32_t* tail, const uint16_t* hex,
                       const uint8_t* in, int64_t lines, char* p) {
  constexpr ClassicLine line = kClassicLines[type];
  for (int64_t i = 0; i < lines; ++i) {
    std::memcpy(p, line.prefix, static_cast<size_t>(line.prefix_size));
    p += line.prefix_size;
    if constexpr (line.item_bytes == 1) {
      // 8-byte stores, of which the next value overwrites the tail; the last
      // one stores only its own 5, so that nothing lands past the line.
      for (int y = 0; y < 13; ++y, p += 5) std::memcpy(p, &item[in[y]], 8);
      std::memcpy(p, &item[in[13]], 5);
      p += 5;
    } else if constexpr (line.item_bytes == 2) {
      for (int y = 0; y < 20; y += 2) {
        Put4(p, lead[in[y + 1]]);
        Put4(p + 3, tail[in[y]]);
        p += 7;
      }
    } else {
      for (int y = 0; y < 24; y += 4) {
        Put4(p, lead[in[y + 3]]);
        Put2(p + 3, hex[in[y + 2]]);
        Put2(p + 5, hex[in[y + 1]]);
        Put4(p + 7, tail[in[y]]);
        p += 11;
      }
    }
    p[-1] = '\r';  // the last "," becomes the line end
    *p++ = '\n';
    in += kItems[type].per_line * line.item_bytes;
  }
  return p;
}

}  // namespace

int TypeIndex(int8_t type) {
  switch (type) {
    case TYPE_BYTE: return 0;
    case TYPE_WORD: return 1;
    case TYPE_DWORD: return 2;
    default: return -1;
  }
}

const ItemGeometry& ItemsOf(int type_index) { return kItems[type_index]; }

ValueFormat::ValueFormat(const ListingOptions& options)
    : s_(SyntaxOf(options.ListingSyntax)),
      eol_(options.CrLf == 1 || s_.crlf ? "\r\n" : "\n"),
      c_storage_(s_.label == LabelForm::kCArray && options.CStatic == 1 ? "static " : "") {
  const char* digits = s_.upper_digits ? "0123456789ABCDEF" : "0123456789abcdef";
  const std::string prefix = s_.value_prefix, suffix = s_.value_suffix;
  affix_w_ = prefix.size() + suffix.size();
  lead_w_ = prefix.size() + 2;
  tail_w_ = 2 + suffix.size() + 1;
  item_w_ = prefix.size() + 2 + suffix.size() + 1;
  const std::string block_suffix = s_.block_value_suffix != nullptr ? s_.block_value_suffix : suffix;
  block_value_w_ = prefix.size() + 2 + block_suffix.size() + 1;
  four_char_ = prefix.size() == 1 && block_suffix.empty() && !s_.keep_last_comma;
  classic_lines_ = prefix == "0" && suffix == "h" && eol_ == "\r\n" && !s_.keep_last_comma;
  for (int t = 0; t < 3; ++t) classic_lines_ = classic_lines_ && std::string_view(s_.line_prefix[t]) == kClassicLines[t].prefix;
  for (int b = 0; b < 256; ++b) {
    const std::string hex = {digits[b >> 4], digits[b & 15]};
    const std::string item = prefix + hex + suffix + ",", lead = prefix + hex, tail = hex + suffix + ",";
    char buf[8] = {};
    std::memcpy(buf, item.data(), item.size());
    std::memcpy(&item_[b], buf, 8);
    std::memset(buf, 0, sizeof buf);
    std::memcpy(buf, lead.data(), lead.size());
    std::memcpy(&lead_value_[b], buf, 4);
    std::memset(buf, 0, sizeof buf);
    std::memcpy(buf, tail.data(), tail.size());
    std::memcpy(&tail_[b], buf, 4);
    std::memcpy(&hex_[b], hex.data(), 2);
  }
  // Block rows: "\r\n DB " and no end where the line end goes first.
  std::string lead = s_.line_end_first ? eol_ : std::string();
  lead += s_.block_prefix;
  lead_n_ = std::min(lead.size(), sizeof lead_);  // every syntax's fits
  std::memcpy(lead_, lead.data(), lead_n_);
  if (!s_.line_end_first) {
    trail_n_ = eol_.size();
    std::memcpy(trail_, eol_.data(), trail_n_);
  }
  // The rows of one value, made by the general path so that they are its
  // characters exactly.
  char row[64];
  const uint8_t zero = 0;
  const auto n = static_cast<size_t>(AnyRows(&zero, 0, 1, 1, row) - row);
  if (n > one_value_[0].size()) return;
  for (int b = 0; b < 256; ++b) {
    const auto value = static_cast<uint8_t>(b);
    AnyRows(&value, 0, 1, 1, row);
    std::memcpy(one_value_[static_cast<size_t>(b)].data(), row, n);
  }
  one_value_n_ = n;
}

char* ValueFormat::FullLines(int type_index, const uint8_t* in, int64_t lines, char* p) const {
  if (classic_lines_) {
    switch (type_index) {
      case 0: return ClassicFullLines<0>(item_.data(), lead_value_.data(), tail_.data(), hex_.data(), in, lines, p);
      case 1: return ClassicFullLines<1>(item_.data(), lead_value_.data(), tail_.data(), hex_.data(), in, lines, p);
      default: return ClassicFullLines<2>(item_.data(), lead_value_.data(), tail_.data(), hex_.data(), in, lines, p);
    }
  }
  const ItemGeometry& items = kItems[type_index];
  const std::string_view prefix = s_.line_prefix[type_index];
  const size_t line_bytes = static_cast<size_t>(items.bytes * items.per_line);
  for (int64_t k = 0; k < lines; ++k, in += line_bytes)
    p = Line(prefix, in, static_cast<size_t>(items.per_line), items.bytes, p);
  return p;
}

uint64_t ValueFormat::RowChars(int64_t count) const {
  if (count <= 0) return s_.empty_rows ? lead_n_ : 0;
  return lead_n_ + static_cast<uint64_t>(count) * block_value_w_ - (s_.keep_last_comma ? 0 : 1) + trail_n_;
}

std::string ValueFormat::Comment(std::string_view text, bool first) const {
  return s_.cp437 ? Encoded(text, first) : Encoded(Cp437ToUtf8(text), first);
}

std::string ValueFormat::Encoded(std::string_view text, bool first) const {
  std::string body(text);
  std::string close = s_.comment_close;
  if (s_.syntax == Syntax::kC) {
    // A name may hold "*/", which would end the comment early, or "/*",
    // which compilers warn of inside a comment.
    for (const auto& [from, to] : {std::pair{"*/", "* /"}, std::pair{"/*", "/ *"}})
      for (size_t at = body.find(from); at != std::string::npos; at = body.find(from, at)) body.replace(at, 2, to);
    if (!body.empty() && body.back() == ' ' && !close.empty() && close[0] == ' ') close.erase(0, 1);
  }
  return first ? eol_ + s_.comment_open + body + close : s_.comment_open + body + close + eol_;
}

}  // namespace terevox

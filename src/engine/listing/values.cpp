#include "engine/listing/values.h"

#include <array>
#include <iterator>
#include <utility>

#include "base/cp437.h"

namespace terevox {

namespace {

constexpr ItemGeometry kItems[3] = {{1, 14}, {2, 10}, {4, 6}};

inline void Put4(char* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline void Put2(char* p, uint16_t v) { std::memcpy(p, &v, 2); }

// A whole-file line with every width fixed: the type, the characters of the
// line prefix, of the value prefix and suffix, of the line end, and whether
// the last "," stays. One instance per form, so that the prefix and the
// value loops have their sizes at compile time (no library call per line,
// no width read per value).
struct LineForm {
  int type;
  int prefix;
  int value_prefix;
  int suffix;
  bool keep_comma;
  int eol = 2;
};

// The forms of every syntax's lines (classic and masm, nasm, gas, ca65, c),
// each with either line end.
constexpr LineForm kLineForms[] = {
    {0, 6, 1, 1, false}, {1, 6, 1, 1, false}, {2, 8, 1, 1, false},   // classic, masm
    {0, 6, 2, 0, false}, {1, 6, 2, 0, false}, {2, 6, 2, 0, false},   // nasm
    {0, 9, 2, 0, false}, {1, 10, 2, 0, false}, {2, 10, 2, 0, false}, // gas
    {0, 9, 1, 0, false}, {1, 9, 1, 0, false}, {2, 10, 1, 0, false},  // ca65
    {0, 2, 2, 0, true},  {1, 2, 2, 0, true},  {2, 2, 2, 0, true},    // c
};
constexpr size_t kFormCount = 2 * std::size(kLineForms);

constexpr LineForm FormAt(size_t k) {
  LineForm form = kLineForms[k / 2];
  form.eol = k % 2 == 0 ? 1 : 2;
  return form;
}

// Values are stored wider than they are where the next one overwrites the
// rest; the last of a line only as wide as it is, so that nothing lands past
// the line.
template <LineForm F>
char* FixedLines(const ValueFormat::Tables& t, const char* prefix, const uint8_t* in, int64_t lines, char* p) {
  constexpr int kBytes = kItems[F.type].bytes, kPer = kItems[F.type].per_line;
  constexpr size_t kLead = static_cast<size_t>(F.value_prefix) + 2, kTail = 3 + static_cast<size_t>(F.suffix);
  constexpr size_t kItem = kLead + kTail - 2;
  // (locals: the stores through p could alias the tables' pointers)
  const uint64_t* const item = t.item;
  const uint32_t *const lead = t.lead, *const tail = t.tail;
  const uint16_t* const hex = t.hex;
  for (int64_t i = 0; i < lines; ++i, in += kBytes * kPer) {
    std::memcpy(p, prefix, static_cast<size_t>(F.prefix));
    p += F.prefix;
    if constexpr (kBytes == 1) {
      for (int y = 0; y < kPer - 1; ++y, p += kItem) std::memcpy(p, &item[in[y]], 8);
      std::memcpy(p, &item[in[kPer - 1]], kItem);
      p += kItem;
    } else {
      for (int y = 0; y < kPer * kBytes; y += kBytes) {
        Put4(p, lead[in[y + kBytes - 1]]);
        char* rest = p + kLead;
        if constexpr (kBytes == 4) {
          Put2(rest, hex[in[y + 2]]);
          Put2(rest + 2, hex[in[y + 1]]);
          rest += 4;
        }
        if (y + kBytes < kPer * kBytes) Put4(rest, tail[in[y]]);
        else std::memcpy(rest, &tail[in[y]], kTail);
        p = rest + kTail;
      }
    }
    if constexpr (F.keep_comma) {
      if constexpr (F.eol == 2) *p++ = '\r';
      *p++ = '\n';
    } else if constexpr (F.eol == 2) {
      p[-1] = '\r';  // the last "," becomes the line end
      *p++ = '\n';
    } else {
      p[-1] = '\n';
    }
  }
  return p;
}

struct FormEntry {
  LineForm form;
  ValueFormat::LinesFn lines;
};

template <size_t... K>
constexpr std::array<FormEntry, sizeof...(K)> MakeForms(std::index_sequence<K...>) {
  return {FormEntry{FormAt(K), &FixedLines<FormAt(K)>}...};
}
constexpr auto kForms = MakeForms(std::make_index_sequence<kFormCount>());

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
  fixed_lines_ = true;
  for (int t = 0; t < 3; ++t) {
    for (const FormEntry& f : kForms)
      if (f.form.type == t && static_cast<size_t>(f.form.prefix) == std::strlen(s_.line_prefix[t]) &&
          static_cast<size_t>(f.form.value_prefix) == prefix.size() &&
          static_cast<size_t>(f.form.suffix) == suffix.size() && f.form.keep_comma == s_.keep_last_comma &&
          static_cast<size_t>(f.form.eol) == eol_.size())
        lines_[t] = f.lines;
    fixed_lines_ = fixed_lines_ && lines_[t] != nullptr;
  }
  // Each value once as prefix, digits, suffix, "," in a zeroed buffer; the
  // tables take their pieces of it (built in place: a plan is made for every
  // run, and strings for each value were most of its cost).
  for (int b = 0; b < 256; ++b) {
    char item[16] = {};
    std::memcpy(item, prefix.data(), prefix.size());
    char* const hex = item + prefix.size();
    hex[0] = digits[b >> 4];
    hex[1] = digits[b & 15];
    std::memcpy(hex + 2, suffix.data(), suffix.size());
    hex[2 + suffix.size()] = ',';
    std::memcpy(&item_[b], item, 8);
    char lead[8] = {};
    std::memcpy(lead, item, lead_w_);
    std::memcpy(&lead_value_[b], lead, 4);
    char tail[8] = {};
    std::memcpy(tail, hex, tail_w_);
    std::memcpy(&tail_[b], tail, 4);
    std::memcpy(&hex_[b], hex, 2);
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
  if (const LinesFn fixed = lines_[type_index]; fixed != nullptr)
    return fixed({item_.data(), lead_value_.data(), tail_.data(), hex_.data()}, s_.line_prefix[type_index], in, lines,
                 p);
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

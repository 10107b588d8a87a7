/*
 * Formats any character range of a whole-file listing's body by itself, without the text before
 * it. The constructor works out the bytes and characters of a full line and of the shorter last
 * one. Because all full lines are equally long, Format finds the lines of a range by division and
 * fetches their bytes with one read. Pieces and Piece cut the body at line starts into ranges that
 * Format can take.
 */
#include <algorithm>

#include "engine/listing/sections.h"

namespace terevox {

namespace {

// Output per range of the parallel writer and input per read of the
// sequential one.
constexpr int64_t kReadAhead = int64_t{1} << 20;

}  // namespace

WholeFileSection::WholeFileSection(const ValueFormat& values, int type_index, const ListedRange& range)
    : values_(values), type_(type_index), items_(ItemsOf(type_index)) {
  const int8_t type = static_cast<int8_t>(TYPE_BYTE + type_index);
  const WholeFileCounts counts = CountWholeFileLines(type, range.count);
  start_ = range.start;
  full_ = counts.CHECK;
  rest_ = counts.REST;
  line_bytes_ = int64_t{items_.bytes} * items_.per_line;
  const size_t prefix = std::string_view(values.syntax().line_prefix[type_index]).size();
  line_chars_ = values.LineChars(prefix, items_.per_line, items_.bytes);
  short_chars_ = rest_ > 0 ? values.LineChars(prefix, rest_, items_.bytes) : 0;
}

FileResult WholeFileSection::Format(uint64_t begin, uint64_t end, SectionInput& input, char* p) const {
  if (begin >= end) return {};
  // Lines [first, last] hold the range; their bytes come with one read.
  const int64_t first = std::min<int64_t>(static_cast<int64_t>(begin / line_chars_), full_);
  const int64_t last = std::min<int64_t>(static_cast<int64_t>((end - 1) / line_chars_), full_);
  const int64_t in_end = start_ + full_ * line_bytes_ + rest_ * items_.bytes;
  const int64_t pos = start_ + first * line_bytes_;
  const int64_t count = std::min(start_ + (last + 1) * line_bytes_, in_end) - pos;
  int64_t ask = count;
  // A sequential input is asked for up to 1 MiB ahead, but not past the last listed byte; the
  // lines here need only `count`.
  if (input.sequential()) ask = std::max(count, std::min(kReadAhead, in_end - pos));
  int error = 0;
  const uint8_t* in = input.Bytes(pos, static_cast<size_t>(count), static_cast<size_t>(ask), error);
  if (in == nullptr) return {FileFailure::kReadInput, error};

  const std::string_view prefix = values_.syntax().line_prefix[type_];
  const uint64_t slack = values_.exact_lines() ? 0 : kFormatSlack;
  char* const p_end = p + (end - begin);
  std::string aside;
  for (int64_t i = first; p < p_end;) {
    const uint8_t* line = in + (i - first) * line_bytes_;
    const uint64_t at = place(i);
    // FullLines may store past its last line unless lines are exact, so the slack must still fit
    // before `end`. The test also makes n at least 1.
    if (at >= begin && i < full_ && at + line_chars_ + slack <= end) {
      // Whole lines straight into place.
      const int64_t n = std::min<int64_t>(full_ - i, static_cast<int64_t>((end - slack - at) / line_chars_));
      p = values_.FullLines(type_, line, n, p);
      i += n;
      continue;
    }
    p = PartOf(
        at, place(i + 1), begin, end,
        [&](char* q) {
          if (i < full_) values_.FullLines(type_, line, 1, q);
          else values_.Line(prefix, line, static_cast<size_t>(rest_), items_.bytes, q);
        },
        aside, p);
    ++i;
  }
  return {};
}

int64_t WholeFileSection::LinesPerPiece(uint64_t chars) const {
  return std::max<int64_t>(1, static_cast<int64_t>(chars / line_chars_));
}

int64_t WholeFileSection::Pieces(uint64_t chars) const {
  // With 1000 characters a piece, 300 a line and 10 full lines: 3 lines a piece, 4 pieces, and a
  // fifth for a short last line.
  const int64_t per = LinesPerPiece(chars);
  return (full_ + per - 1) / per + (rest_ > 0 ? 1 : 0);
}

void WholeFileSection::Piece(int64_t r, uint64_t chars, uint64_t& begin, uint64_t& end) const {
  const int64_t per = LinesPerPiece(chars);
  // Past the full lines `first` stops at full_, which makes the piece the short line.
  const int64_t first = std::min(r * per, full_);
  begin = place(first);
  end = first < full_ ? place(std::min(full_, first + per)) : Size();
}

}  // namespace terevox

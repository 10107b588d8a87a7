// A listing is a sequence of sections (frame head, whole-file lines,
// blocks, tile table, palette, end...), each of which knows its exact size
// and, where it can, formats any byte range of itself. The sequential and
// the parallel writer only walk them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io.h"
#include "engine/result.h"
#include "engine/writer.h"

namespace terevox {

// How far formatting may store past the end of what it formats.
inline constexpr size_t kFormatSlack = 16;

// The input as the sections read it. The bytes of the last read are kept,
// so that the next range of a sequential walk finds its bytes there.
class SectionInput {
 public:
  // `sequential`: one walk from the start to the end (reads may go ahead).
  SectionInput(ListingInput& input, bool sequential) : input_(input), sequential_(sequential) {}

  bool sequential() const { return sequential_; }
  // The `count` bytes at `pos` (zeros outside the input); when they are not
  // at hand, `ask` (>= count) bytes from `pos` are read. Null with `error`
  // set when the read failed.
  const uint8_t* Bytes(int64_t pos, size_t count, size_t ask, int& error);

  // The last block a layout packed in this walk (its index, -1: none), kept
  // so that the ranges a block's lines are cut into pack it once.
  struct PackedBlock {
    int64_t index = -1;
    std::vector<uint8_t> rows, bytes;
  };
  PackedBlock& packed() { return packed_; }

 private:
  PackedBlock packed_;
  ListingInput& input_;
  bool sequential_;
  std::vector<uint8_t> buf_;
  const uint8_t* at_ = nullptr;
  int64_t pos_ = 0;
  size_t count_ = 0;
};

class Section {
 public:
  virtual ~Section() = default;

  virtual uint64_t Size() const = 0;
  // Whether Format takes any range, from several threads at once.
  virtual bool Ranged() const { return true; }
  // Formats bytes [begin, end) of the section at p: exactly those, nothing
  // past them.
  virtual FileResult Format(uint64_t begin, uint64_t end, SectionInput& input, char* p) const = 0;
  // A section that is not Ranged writes itself whole.
  virtual FileResult Write(SectionInput& input, BufferedWriter& out) const;

  // The ranges the parallel writer hands out, each about `chars` long
  // where the section has its own places to cut (lines, blocks, bands).
  virtual int64_t Pieces(uint64_t chars) const;
  virtual void Piece(int64_t r, uint64_t chars, uint64_t& begin, uint64_t& end) const;
};

// A section of text known whole in advance.
class TextSection : public Section {
 public:
  explicit TextSection(std::string text) : text_(std::move(text)) {}
  uint64_t Size() const override { return text_.size(); }
  FileResult Format(uint64_t begin, uint64_t end, SectionInput& input, char* p) const override;

 private:
  std::string text_;
};

// The part [begin, end) of a unit (a line, a row, a block's head) that
// lies at [at, next) is formatted aside by `unit(q)` and copied to p;
// returns the end.
template <typename Unit>
char* PartOf(uint64_t at, uint64_t next, uint64_t begin, uint64_t end, Unit unit, std::string& aside, char* p) {
  aside.resize(static_cast<size_t>(next - at) + kFormatSlack);
  unit(aside.data());
  const uint64_t from = std::max(at, begin), to = std::min(next, end);
  std::memcpy(p, aside.data() + (from - at), static_cast<size_t>(to - from));
  return p + (to - from);
}

}  // namespace terevox

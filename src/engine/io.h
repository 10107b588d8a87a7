// Where a listing's bytes come from and where the listing goes: two small
// interfaces, so that files, memory, the tests and the fuzzer feed the same
// writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace terevox {

// ReadAt fills up to `count` bytes from absolute position `pos` and returns
// how many it read (0 at the end of the input) or -1 with errno set.
class ListingInput {
 public:
  virtual ~ListingInput() = default;
  virtual ssize_t ReadAt(int64_t pos, uint8_t* out, size_t count) = 0;
};

// False (with errno set) when writing failed.
class ListingOutput {
 public:
  virtual ~ListingOutput() = default;
  virtual bool Write(const char* data, size_t count) = 0;
  // Whether a write is done once its bytes are copied (memory, a regular
  // file's page cache): the writer then writes on the formatting thread,
  // where the buffer is still in the CPU's cache. A pipe or a device may
  // make a write wait, and is written by a thread of its own.
  virtual bool CopiesAtOnce() const { return false; }
};

class MemoryInput : public ListingInput {
 public:
  explicit MemoryInput(std::string_view bytes) : bytes_(bytes) {}
  ssize_t ReadAt(int64_t pos, uint8_t* out, size_t count) override;

 private:
  std::string_view bytes_;
};

class StringOutput : public ListingOutput {
 public:
  explicit StringOutput(std::string& text) : text_(text) {}
  bool Write(const char* data, size_t count) override {
    text_.append(data, count);
    return true;
  }
  bool CopiesAtOnce() const override { return true; }

 private:
  std::string& text_;
};

// Notes where an input ended that was to be longer (it shrank during the
// run): reads past the length taken at the start (a block grid beyond the
// input) are not such an end.
class ShrinkWatch : public ListingInput {
 public:
  ShrinkWatch(ListingInput& input, int64_t length) : input_(input), length_(length), end_(length) {}
  ssize_t ReadAt(int64_t pos, uint8_t* out, size_t count) override {
    const ssize_t got = input_.ReadAt(pos, out, count);
    if (got == 0 && count > 0 && pos >= 0 && pos < end_) end_ = pos;
    return got;
  }
  int64_t end() const { return end_; }
  int64_t missing() const { return length_ - end_; }

 private:
  ListingInput& input_;
  int64_t length_;
  int64_t end_;
};

// Reads `count` bytes from `pos`; what lies before position 0 or past the end
// of the input reads as 0, never as what an earlier read left there. False
// with `error` set when a read failed.
bool ReadZeroFilled(ListingInput& input, int64_t pos, uint8_t* out, size_t count, int& error);

}  // namespace terevox

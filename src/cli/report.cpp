#include "cli/report.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/output_file.h"

namespace terevox {

namespace {

constexpr char kProgram[] = "terevox: ";
constexpr char kTryHelp[] = "\nTry 'terevox --help'.";

// The whole line is built first and written with one call, so that it does
// not mix with another writer's output on a shared standard error.
void WriteMessage(int error_number, const char* tail, const char* format, va_list args) {
  std::string line = kProgram;
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n > 0) {
    const size_t at = line.size();
    line.resize(at + static_cast<size_t>(n) + 1);
    std::vsnprintf(line.data() + at, static_cast<size_t>(n) + 1, format, args);
    line.resize(at + static_cast<size_t>(n));
  }
  if (error_number != 0) line += std::string(": ") + std::strerror(error_number);
  line += tail;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// What a failed run left behind, after its message.
std::string LeftNote(const FileResult& r) {
  if (r.left_temporary.empty()) return "";
  return "; its temporary file " + Quoted(r.left_temporary) + " is left: cannot remove it: " +
         std::strerror(r.left_error);
}

// A failed file operation always names its error, as strerror has it.
int FileError(const FileResult& r, const std::string& what, int error_number) {
  return FailNoting(r, "%s: %s", what.c_str(), std::strerror(error_number));
}

}  // namespace

void Report(int error_number, const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteMessage(error_number, "", format, args);
  va_end(args);
}

int Fail(int status, int error_number, const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteMessage(error_number, "", format, args);
  va_end(args);
  return status;
}

int FailNoting(const FileResult& r, const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteMessage(0, LeftNote(r).c_str(), format, args);
  va_end(args);
  return 1;
}

int UsageFail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteMessage(0, kTryHelp, format, args);
  va_end(args);
  return 2;
}

// A message on stderr is one line: a control character of a name or value
// given on the command line (a line feed in a file name) shows as "?".
// So do the C1 controls: U+0080 to U+009F, and the raw bytes 80h to 9Fh
// that are not part of a valid UTF-8 sequence (a terminal may take either
// as a control).
std::string OneLine(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The length and code point of a valid UTF-8 sequence at i, or 0.
    size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    uint32_t code = n == 4 ? b & 7u : n == 3 ? b & 15u : b & 31u;
    for (size_t k = 1; k < n; ++k) {
      const auto c = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
      if ((c & 0xC0) != 0x80) n = 0;
      code = code << 6 | (c & 63u);
    }
    const bool valid = n > 0 && !(n == 3 && (code < 0x800 || (code >= 0xD800 && code < 0xE000))) &&
                       !(n == 4 && (code < 0x10000 || code > 0x10FFFF));
    if (valid) {
      if (code >= 0x80 && code <= 0x9F) out += '?';
      else out.append(text, i, n);
      i += n;
      continue;
    }
    out += b < 32 || b == 0x7F || (b >= 0x80 && b <= 0x9F) ? '?' : static_cast<char>(b);
    ++i;
  }
  return out;
}

std::string Quoted(const std::string& path) { return "'" + OneLine(path) + "'"; }

int ReportFileResult(const FileResult& r, const std::string& in_name, const std::string& out_name) {
  switch (r.failure) {
    case FileFailure::kNone: return 0;
    case FileFailure::kOpenInput: return FileError(r, "cannot open " + in_name, r.error_number);
    case FileFailure::kInputNotFile:
      if (r.error_number == EISDIR) return FileError(r, "cannot read " + in_name, r.error_number);
      return FailNoting(r, "cannot read %s: not a regular file", in_name.c_str());
    case FileFailure::kSameFile:
      return FailNoting(r, "%s and %s are the same file", in_name.c_str(), out_name.c_str());
    case FileFailure::kCreateOutput:
    case FileFailure::kLength: return FileError(r, "cannot create " + out_name, r.error_number);
    case FileFailure::kOutputDirectory:
      return FileError(r, "cannot replace " + out_name + ": no temporary file can be made in its directory " +
                           Quoted(r.directory),
                       r.error_number);
    case FileFailure::kNoSpace:
      return FailNoting(r, "%s needs %s, %s free on its file system", out_name.c_str(), SizeText(r.needed).c_str(),
                  SizeText(r.available).c_str());
    case FileFailure::kReadInput: return FileError(r, "error reading " + in_name, r.error_number);
    case FileFailure::kInputShrank:
      // Padded with zeros only where the listing went out; a file is left
      // as it was.
      if (r.discarded)
        return FailNoting(r, "%s shrank by %lld bytes during the run; %s was not written", in_name.c_str(),
                    static_cast<long long>(r.missing), out_name.c_str());
      return FailNoting(r, "%s shrank by %lld bytes during the run; padded with zeros", in_name.c_str(),
                  static_cast<long long>(r.missing));
    case FileFailure::kWriteOutput:
      // A closed pipe ends the run as it ends cat: by SIGPIPE, whichever
      // thread met it (unless the signal is ignored: then the message).
      if (r.error_number == EPIPE) raise(SIGPIPE);
      return FileError(r, "error writing " + out_name, r.error_number);
    case FileFailure::kCancelled: return 1;
    case FileFailure::kMapEntry:
      return FailNoting(r, "%s: the map entry of block (%lld, %lld) is %d, more than %d bits hold (--map-entry)",
                  in_name.c_str(), static_cast<long long>(r.pixel.x), static_cast<long long>(r.pixel.y),
                  r.pixel.colour, r.pixel.bits);
    case FileFailure::kPixel:
      return FailNoting(r, "%s: pixel (%lld, %lld) has colour %d, which %d bit%s cannot hold", in_name.c_str(),
                  static_cast<long long>(r.pixel.x), static_cast<long long>(r.pixel.y), r.pixel.colour, r.pixel.bits,
                  r.pixel.bits == 1 ? "" : "s");
    case FileFailure::kStreamTooLong:
      return FailNoting(r, "cannot list %s: a packed block takes %llu bytes, more than its 16-bit length word holds",
                  in_name.c_str(), static_cast<unsigned long long>(r.needed));
    case FileFailure::kLibrary: return FailNoting(r, "%s", OneLine(r.reason).c_str());
    case FileFailure::kPastEnd:
      // Past the end is refused, not listed as zeros.
      return FailNoting(r, "cannot list %s: the part that --offset and --length ask for reaches past its end",
                  in_name.c_str());
  }
  return 1;
}

}  // namespace terevox

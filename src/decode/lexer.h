// Reading a listing's characters: the classes of its bytes, words compared
// without regard to case, and pieces of it quoted in messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace terevox::decoding {

// Character classes.
constexpr uint8_t kSpace = 1;       // blank, tab, CR, form feed, Ctrl+Z
constexpr uint8_t kIdentStart = 2;  // may begin a word
constexpr uint8_t kIdent = 4;       // may continue a word or a number
constexpr uint8_t kNotDigit = 99;   // digit value of a byte that is no digit

struct CharTables {
  uint8_t cls[256] = {};
  uint8_t digit[256] = {};  // 0-15, or kNotDigit
  uint8_t lower[256] = {};
  constexpr CharTables() {
    for (int c = 0; c < 256; ++c) {
      const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      const bool word = letter || c == '_' || c == '.' || c == '?' || c == '@' || c >= 0x80;
      cls[c] = static_cast<uint8_t>((word ? kIdentStart | kIdent : 0) | ((c >= '0' && c <= '9') || c == '$' ? kIdent : 0));
      digit[c] = c >= '0' && c <= '9' ? static_cast<uint8_t>(c - '0')
                 : c >= 'a' && c <= 'f' ? static_cast<uint8_t>(c - 'a' + 10)
                 : c >= 'A' && c <= 'F' ? static_cast<uint8_t>(c - 'A' + 10)
                                        : kNotDigit;
      lower[c] = static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    for (int c : {32, 9, 13, 12, 11, 0x1A}) cls[c] = kSpace;
  }
};
inline constexpr CharTables kChars;

inline bool IsSpace(uint8_t c) { return kChars.cls[c] & kSpace; }
inline bool IsIdent(uint8_t c) { return kChars.cls[c] & kIdent; }
inline bool IsIdentStart(uint8_t c) { return kChars.cls[c] & kIdentStart; }
inline bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Words compare without regard to case: assemblers read "DB", "db" and "Db" alike.
inline bool WordIs(std::string_view word, std::string_view lower_name) {
  if (word.size() != lower_name.size()) return false;
  for (size_t k = 0; k < word.size(); ++k)
    if (kChars.lower[static_cast<uint8_t>(word[k])] != static_cast<uint8_t>(lower_name[k])) return false;
  return true;
}

// A piece of the listing for a message: at most 40 bytes, then "…" where
// it was cut.
std::string Text(std::string_view text);
std::string Text(const uint8_t* begin, const uint8_t* end);
std::string Quoted(const uint8_t* begin, const uint8_t* end);
std::string Unexpected(uint8_t c);

}  // namespace terevox::decoding

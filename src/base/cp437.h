// Code page 437, the character set of the screen and of the listing, and its
// link to Unicode (what terminals and file names use here).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace terevox {

// The character a byte shows on screen (0 shows blank: U+0000).
char32_t Cp437ToUnicode(uint8_t byte);
// The byte of a code point, or -1 when code page 437 has none. Code points
// below 80h map to themselves.
int UnicodeToCp437(char32_t code_point);

std::string Cp437ToUtf8(std::string_view bytes);
// False (and out untouched) when text is not valid UTF-8 or holds a
// character without a code page 437 byte.
bool Utf8ToCp437(std::string_view text, std::string& out);
// The bytes as valid UTF-8: each byte that is not part of a well-formed
// sequence (a name's bytes in another encoding) becomes "?".
std::string SanitizedUtf8(std::string_view bytes);

}  // namespace terevox

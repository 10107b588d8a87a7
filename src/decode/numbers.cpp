// Numbers: the forms of every syntax, and the decoder's reading of a number
// token against the candidates and its item's range.
#include "decode/numbers.h"

#include <algorithm>
#include <string>

#include "decode/decoder.h"

namespace terevox::decoding {

// Writes value only on success, so ReadNumber() can try one form after another with the same
// variable. A byte that is no digit has the value 99, which is too large for the bases used here.
bool Digits(const uint8_t* a, const uint8_t* b, unsigned base, uint64_t& value) {
  if (a >= b) return false;
  uint64_t v = 0;
  for (; a < b; ++a) {
    const unsigned d = kChars.digit[*a];
    if (d >= base) return false;
    // v is at most 2^40 here, so v * 16 + 15 stays far below 2^64 before it is cut back.
    v = std::min(v * base + d, kSaturated);
  }
  value = v;
  return true;
}

// Reads the token [s, e), which starts with a digit.
NumberReading ReadNumber(const uint8_t* s, const uint8_t* e, bool radix16) {
  NumberReading r;
  const size_t n = static_cast<size_t>(e - s);
  const uint8_t last = kChars.lower[e[-1]];
  const bool prefixed = n >= 3 && s[0] == '0';
  const uint8_t second = n >= 2 ? kChars.lower[s[1]] : 0;
  uint64_t v = 0;
  if (prefixed && second == 'x' && Digits(s + 2, e, 16, v)) return {v, static_cast<uint8_t>(radix16 ? kAll : kNasm | kGas | kC)};
  if (n >= 2 && last == 'h' && Digits(s, e - 1, 16, v)) return {v, kMasmLike | kNasm};
  // "10b" is 0x10b (267) in this branch and binary 2 below it, so the branch returns before the
  // "b" and "d" suffixes are tried.
  if (radix16) {
    // A hexadecimal default radix: "b" and "d" are digits, binary takes "y"
    // and decimal "t".
    if (n >= 2 && last == 'y' && Digits(s, e - 1, 2, v)) return {v, kMasmLike | kNasm};
    if (n >= 2 && last == 't' && Digits(s, e - 1, 10, v)) return {v, kMasmLike};
    if (n >= 2 && (last == 'o' || last == 'q') && Digits(s, e - 1, 8, v)) return {v, kMasmLike | kNasm};
    if (Digits(s, e, 16, v)) return {v, kAll};
    return r;
  }
  if (prefixed && second == 'b' && Digits(s + 2, e, 2, v)) return {v, kNasm | kGas | kC};
  if (n >= 2 && last == 'b' && Digits(s, e - 1, 2, v)) return {v, kMasmLike | kNasm};
  if (n >= 2 && (last == 'o' || last == 'q') && Digits(s, e - 1, 8, v)) return {v, kMasmLike | kNasm};
  if (n >= 2 && last == 'd' && Digits(s, e - 1, 10, v)) return {v, kMasmLike | kNasm};
  if (n >= 2 && last == 't' && Digits(s, e - 1, 10, v)) return {v, kMasmLike};
  if (Digits(s, e, 10, v)) {
    if (n == 1 || s[0] != '0') return {v, kAll};
    r.value = v;
    // "010" is 10 in these syntaxes and 8 as octal. "089" has no octal reading, which leaves gas
    // and C out.
    r.syntaxes = kMasmLike | kNasm | kCa65;
    if (Digits(s + 1, e, 8, r.octal)) r.octal_syntaxes = kGas | kC;
    return r;
  }
  return r;
}

// For one byte the range is 0 to 255, or down to -128 after a minus sign. size must be below 8, or
// the 64-bit shift would overflow.
void Decoder::Emit(uint64_t magnitude, bool negative, unsigned size, const uint8_t* token, std::string_view type) {
  const uint64_t limit = negative ? uint64_t{1} << (size * 8 - 1) : (uint64_t{1} << (size * 8)) - 1;
  if (magnitude > limit)
    Fail(token, "value " + Text(token, p_) + " does not fit in " + Text(type));
  // Subtracting from zero gives two's complement: -1 becomes 0xFFFFFFFF, whose low byte is 0xFF.
  PutItem(static_cast<uint32_t>(negative ? 0 - magnitude : magnitude), size);
}

void Decoder::Number(const uint8_t* token, unsigned size, std::string_view type, bool negative) {
  const uint8_t* s = p_;
  while (IsIdent(*p_)) ++p_;
  if (TooLong(s)) Fail(token, "number too long");
  const uint8_t* e = p_;
  // Only once C is the sole candidate: before that, "255u" has no reading and is refused as not a
  // number.
  if (candidates_ == kC) {
    // C's integer suffixes: 255u, 0xffUL.
    while (e - s > 1 && (kChars.lower[e[-1]] == 'u' || kChars.lower[e[-1]] == 'l')) --e;
  }
  const NumberReading r = ReadNumber(s, e, Radix16());
  const uint8_t possible = candidates_ & (r.syntaxes | r.octal_syntaxes);
  if ((r.syntaxes | r.octal_syntaxes) == 0) Fail(token, Quoted(token, p_) + " is not a number");
  if (possible == 0) Narrow(r.syntaxes | r.octal_syntaxes, token, p_);
  const bool decimal = possible & r.syntaxes, octal = possible & r.octal_syntaxes;
  // While both readings are possible they must agree: "007" is 7 either way and passes, but "010"
  // would be 10 or 8 and is refused.
  if (decimal && octal && r.value != r.octal)
    Fail(token, Quoted(token, p_) + " is " + std::to_string(r.value) + " in " + SyntaxList(possible & r.syntaxes) +
                    " but " + std::to_string(r.octal) + " in " + SyntaxList(possible & r.octal_syntaxes) +
                    ": give --syntax");
  Narrow(possible, token, p_);
  Emit(decimal ? r.value : r.octal, negative, size, token, type);
}

}  // namespace terevox::decoding

// The number forms of every syntax, and the syntaxes each one is valid in.
#pragma once

#include <cstdint>

namespace terevox::decoding {

// What a number token means. Most forms mean one value in every syntax that
// takes them; digits with a leading zero are octal in gas and C and decimal
// elsewhere, so they carry a second reading.
struct NumberReading {
  uint64_t value = 0;
  uint8_t syntaxes = 0;
  uint64_t octal = 0;
  uint8_t octal_syntaxes = 0;
};

// Values above this are out of every item's range; saturating keeps the
// arithmetic in range for any number of digits.
constexpr uint64_t kSaturated = uint64_t{1} << 40;

// The digits [a, b) in `base` into `value`; false when there are none or
// one is no digit of that base.
bool Digits(const uint8_t* a, const uint8_t* b, unsigned base, uint64_t& value);

// Reads the token [s, e), which starts with a digit.
NumberReading ReadNumber(const uint8_t* s, const uint8_t* e, bool radix16);

}  // namespace terevox::decoding

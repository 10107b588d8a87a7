// Byte values of four characters each ("0xx," in block rows, "$xx," in
// ca65's), the digits computed in vector registers and stored sixteen bytes
// at a time: such a row is four characters a value, and a table look-up and
// a four-byte store per value made its rows cost more per character than
// the whole-file lines of five.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace terevox {

#if defined(__SSE2__)
namespace four_char_values {

// The values in the low lanes of `bytes`, each `open`, its two digits and
// ","; out[i] gets values 4i .. 4i+3.
inline void Vectors(__m128i bytes, __m128i frame, __m128i letter, __m128i out[4]) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const auto ascii = [letter](__m128i d) {  // 0..15 -> '0'..'9', then the letters
    return _mm_add_epi8(_mm_add_epi8(d, _mm_set1_epi8('0')), _mm_and_si128(_mm_cmpgt_epi8(d, _mm_set1_epi8(9)), letter));
  };
  const __m128i hi = ascii(_mm_and_si128(_mm_srli_epi16(bytes, 4), nibble));
  const __m128i lo = ascii(_mm_and_si128(bytes, nibble));
  const __m128i pairs[2] = {_mm_unpacklo_epi8(hi, lo), _mm_unpackhi_epi8(hi, lo)};
  const __m128i zero = _mm_setzero_si128();
  for (int half = 0; half < 2; ++half) {
    out[2 * half] = _mm_or_si128(_mm_slli_epi32(_mm_unpacklo_epi16(pairs[half], zero), 8), frame);
    out[2 * half + 1] = _mm_or_si128(_mm_slli_epi32(_mm_unpackhi_epi16(pairs[half], zero), 8), frame);
  }
}
inline void Store(char* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i Load8(const uint8_t* in) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in)); }

}  // namespace four_char_values
#endif

// Writes `count` (>= 1) values of `in` at p, each `open`, two digits from
// `hex` (pairs of characters, in upper case when `upper`) and ",", but the
// last without its ","; stores nothing past that and reads no byte of `in`
// past `count`. Returns the end.
inline char* PutFourCharValues(const uint8_t* in, size_t count, char open, bool upper, const uint16_t* hex, char* p) {
  size_t k = 0;
#if defined(__SSE2__)
  namespace v4 = four_char_values;
  const __m128i frame = _mm_set1_epi32(static_cast<int>(static_cast<uint8_t>(open) | uint32_t{','} << 24));
  const __m128i letter = _mm_set1_epi8(static_cast<char>((upper ? 'A' : 'a') - '0' - 10));
  __m128i v[4];
  for (; count - k > 16; k += 16, p += 64) {
    v4::Vectors(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k)), frame, letter, v);
    for (int i = 0; i < 4; ++i) v4::Store(p + 16 * i, v[i]);
  }
  if (count - k > 8) {
    v4::Vectors(v4::Load8(in + k), frame, letter, v);
    v4::Store(p, v[0]);
    v4::Store(p + 16, v[1]);
    k += 8;
    p += 32;
  }
  if (count - k == 8) {
    // The last 8: 31 characters, the second store overlapping the first by
    // one so that nothing lands past them.
    v4::Vectors(v4::Load8(in + k), frame, letter, v);
    v4::Store(p, v[0]);
    v4::Store(p + 15, _mm_or_si128(_mm_srli_si128(v[0], 15), _mm_slli_si128(v[1], 1)));
    return p + 31;
  }
#else
  (void)upper;
#endif
  for (; k + 1 < count; ++k, p += 4) {
    p[0] = open;
    std::memcpy(p + 1, &hex[in[k]], 2);
    p[3] = ',';
  }
  *p = open;
  std::memcpy(p + 1, &hex[in[count - 1]], 2);
  return p + 3;
}

}  // namespace terevox

#include "decoding/Utf8Validation.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <cstring>

namespace varnopel {

namespace {

// What two neighbouring bytes may be wrong about, a bit each. Three tables,
// by the high and low nibble of the first byte and the high nibble of the
// second, each name the errors the pair may show; a pair is wrong where all
// three agree on an error.
constexpr char kTooShort = 1 << 0;   // a lead followed by ASCII or another lead
constexpr char kTooLong = 1 << 1;    // ASCII followed by a continuation
constexpr char kOverlong3 = 1 << 2;  // E0 80..9F
constexpr char kTooLarge = 1 << 3;   // F4 90..BF, F5..FF
constexpr char kSurrogate = 1 << 4;  // ED A0..BF
constexpr char kOverlong2 = 1 << 5;  // C0, C1
constexpr char kTooLarge1000 = 1 << 6;
constexpr char kOverlong4 = 1 << 6;                    // F0 80..8F
constexpr char kTwoConts = static_cast<char>(1 << 7);  // two continuations: fine only as a 3rd or 4th byte
constexpr char kCarry = kTooShort | kTooLong | kTwoConts;

__attribute__((target("ssse3"))) inline __m128i Nibbles(__m128i v) {
  return _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x0F));
}

}  // namespace

bool HasUtf8Vector() { return __builtin_cpu_supports("ssse3"); }

__attribute__((target("ssse3"))) bool ValidUtf8Vector(const unsigned char* p, size_t size, bool& hasNonAscii) {
  const __m128i firstHigh =
      _mm_setr_epi8(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,  // 0___
                    kTwoConts, kTwoConts, kTwoConts, kTwoConts,                                      // 10__
                    kTooShort | kOverlong2,                                                          // 1100
                    kTooShort,                                                                       // 1101
                    kTooShort | kOverlong3 | kSurrogate,                                             // 1110
                    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4);                             // 1111
  const char big = kCarry | kTooLarge | kTooLarge1000;
  const __m128i firstLow = _mm_setr_epi8(kCarry | kOverlong3 | kOverlong2 | kOverlong4,  // ____0000
                                         kCarry | kOverlong2,                            // ____0001
                                         kCarry, kCarry,                                 // ____001_
                                         kCarry | kTooLarge,                             // ____0100
                                         big, big, big, big, big, big, big, big,         // ____0101 .. ____1100
                                         big | kSurrogate,                               // ____1101
                                         big, big);
  const __m128i secondHigh =
      _mm_setr_epi8(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,  // 0___
                    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,             // 1000
                    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,                              // 1001
                    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,                              // 1010
                    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,                              // 1011
                    kTooShort, kTooShort, kTooShort, kTooShort);                                             // 11__
  // The last three bytes of a block may not start a character they do not finish.
  const __m128i lastMax = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xEF),
                                        static_cast<char>(0xDF), static_cast<char>(0xBF));
  __m128i previous = _mm_setzero_si128();
  __m128i incomplete = _mm_setzero_si128();
  __m128i error = _mm_setzero_si128();
  __m128i high = _mm_setzero_si128();
  const auto check = [&](__m128i in) __attribute__((target("ssse3"))) {
    high = _mm_or_si128(high, in);
    if (_mm_movemask_epi8(in) == 0) {
      error = _mm_or_si128(error, incomplete);
      incomplete = _mm_setzero_si128();
      previous = in;
      return;
    }
    const __m128i prev1 = _mm_alignr_epi8(in, previous, 15);
    const __m128i special =
        _mm_and_si128(_mm_and_si128(_mm_shuffle_epi8(firstHigh, Nibbles(prev1)),
                                    _mm_shuffle_epi8(firstLow, _mm_and_si128(prev1, _mm_set1_epi8(0x0F)))),
                      _mm_shuffle_epi8(secondHigh, Nibbles(in)));
    // Third and fourth bytes of a character are two continuations in a row,
    // which the pair tables call an error; these must be just that.
    const __m128i third = _mm_subs_epu8(_mm_alignr_epi8(in, previous, 14), _mm_set1_epi8(0x60));
    const __m128i fourth = _mm_subs_epu8(_mm_alignr_epi8(in, previous, 13), _mm_set1_epi8(0x70));
    const __m128i must = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
    error = _mm_or_si128(error, _mm_xor_si128(must, special));
    incomplete = _mm_subs_epu8(in, lastMax);
    previous = in;
  };
  size_t i = 0;
  for (; i + 16 <= size; i += 16) check(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
  if (i < size) {
    // The rest, after which ASCII (zeros) follows.
    unsigned char tail[16] = {};
    std::memcpy(tail, p + i, size - i);
    check(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tail)));
  }
  error = _mm_or_si128(error, incomplete);
  hasNonAscii = _mm_movemask_epi8(high) != 0;
  return _mm_movemask_epi8(_mm_cmpeq_epi8(error, _mm_setzero_si128())) == 0xFFFF;
}

}  // namespace varnopel

#else

namespace varnopel {
bool HasUtf8Vector() { return false; }
bool ValidUtf8Vector(const unsigned char*, size_t, bool&) { return false; }
}  // namespace varnopel

#endif

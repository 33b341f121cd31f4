#include "decoding/CodePageRefiner.h"

#include <cstring>

#include <algorithm>
#include <cstdio>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "decoding/CodePage.h"

namespace varnopel {

namespace {

constexpr bool In(unsigned v, unsigned lo, unsigned hi) { return v >= lo && v <= hi; }

bool IsJapanese(int32_t code) { return code == cp::JapaneseUndecided || code == cp::ShiftJis || code == cp::EucJp; }

// Long pieces are looked at in parts of this size, with a keep-alive call
// between two.
constexpr size_t kPart = size_t{4} << 20;

bool AnyNonAscii(const unsigned char* p, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i))) != 0) return true;
  }
#endif
  for (; i < n; ++i) {
    if (p[i] >= 0x80) return true;
  }
  return false;
}

// Control characters that text holds: tab, the line ends, form feed, escape.
// Other C0 controls and all C1 ones say the bytes are not UTF-16 text.
constexpr bool TextControl(unsigned u) { return In(u, 0x09, 0x0D) || u == 0x1B; }

// Whether the bytes shift to JIS X 0208 as the head's scan would take it;
// an escape never spans a line end, so never two pieces.
bool HasJisShift(const unsigned char* p, size_t n) {
  for (const void* at = std::memchr(p, 0x1B, n); at != nullptr;) {
    const auto* e = static_cast<const unsigned char*>(at);
    const size_t rest = n - static_cast<size_t>(e - p);
    if (rest >= 3 && e[1] == 0x24 && (e[2] == 0x42 || e[2] == 0x40)) return true;
    at = rest > 1 ? std::memchr(e + 1, 0x1B, rest - 1) : nullptr;
  }
  return false;
}

}  // namespace

CodePageRefiner::CodePageRefiner(int32_t detected, const unsigned char* head, size_t window) : detected_(detected) {
  checkUtf8_ = IsJapanese(detected) || cp::IsUtf8(detected) || detected == cp::Ansi;
  scanJapanese_ = detected == cp::JapaneseUndecided || detected == cp::Ansi;
  // UTF-16 without a mark has NUL bytes (not text at once) or reads as
  // Japanese or UTF-8 until its first NUL byte; the head of an ANSI file
  // would hold some NUL byte already, so ASCII files are spared this.
  trackUtf16_ = (detected == cp::NotText && window > 0) || IsJapanese(detected) || detected == cp::Utf8;
  if (detected == cp::NotText && window > 0) {
    const size_t at = NotTextOffset(head, static_cast<int32_t>(window));
    if (at < window) {
      const unsigned b = head[at];
      char text[64];
      if (b == 0) std::snprintf(text, sizeof text, "a NUL byte at offset %zu", at);
      else std::snprintf(text, sizeof text, "a byte 0x%02X at offset %zu", b, at);
      notText_ = text;
    }
  }
}

void CodePageRefiner::feed(const unsigned char* p, size_t n, const KeepAlive& keepAlive) {
  pieceNonAscii_ = false;
  if (checkUtf8_ && utf8Valid_) {
    bool nonAscii = false;
    utf8Valid_ = IsValidUtf8(p, n, nonAscii, keepAlive);
    // An invalid sequence is itself non-ASCII.
    pieceNonAscii_ = nonAscii || !utf8Valid_;
  } else if (checkUtf8_ || scanJapanese_) {
    pieceNonAscii_ = AnyNonAscii(p, n);
  }
  nonAscii_ |= pieceNonAscii_;
  if (detected_ == cp::Ansi && !jisShift_) jisShift_ = HasJisShift(p, n);
  for (size_t done = 0; done < n;) {
    const size_t part = std::min(n - done, kPart);
    // An ASCII piece settles no Japanese question.
    if (scanJapanese_ && decisive_ == 0 && (pieceNonAscii_ || !carry_.empty() || skip_ > 0)) {
      scanJapanese(p + done, part);
    }
    if (trackUtf16_ && !(le_.bad && be_.bad)) trackUtf16(p + done, part);
    total_ += static_cast<int64_t>(part);
    done += part;
    if (done < n && keepAlive) keepAlive();
  }
}

void CodePageRefiner::scanJapanese(const unsigned char* p, size_t n) {
  size_t from = std::min(skip_, n);
  skip_ -= from;
  if (!carry_.empty()) {
    // The scan looks two bytes ahead: join what the last piece left with
    // the start of this one.
    // With two bytes of this piece the scan stops at the piece's first byte.
    const size_t c = carry_.size();
    std::string joined = carry_;
    joined.append(reinterpret_cast<const char*>(p), std::min<size_t>(n, 2));
    size_t at = 0;
    bool undecided = false;
    const auto* j = reinterpret_cast<const unsigned char*>(joined.data());
    const int32_t r = FirstDecisiveJapanese(j, joined.size(), at, undecided);
    undecidedSeen_ |= undecided;
    if (r != cp::JapaneseUndecided) {
      decisive_ = r;
      return;
    }
    if (n < 2 && at < joined.size()) {
      carry_ = joined.substr(at);
      return;
    }
    carry_.clear();
    from = at - c;
    if (from > n) {
      skip_ = from - n;
      return;
    }
  }
  size_t at = from;
  bool undecided = false;
  const int32_t r = FirstDecisiveJapanese(p, n, at, undecided);
  undecidedSeen_ |= undecided;
  if (r != cp::JapaneseUndecided) {
    decisive_ = r;
    return;
  }
  if (at <= n) carry_.assign(reinterpret_cast<const char*>(p + at), n - at);
  else skip_ = at - n;
}

void CodePageRefiner::checkUnit(Units& order, unsigned u) {
  if (order.pendingHigh) {
    order.pendingHigh = false;
    if (In(u, 0xDC00, 0xDFFF)) return;
    order.bad = true;
    return;
  }
  if (In(u, 0xD800, 0xDBFF)) order.pendingHigh = true;
  else if (In(u, 0xDC00, 0xDFFF) || (u < 0x20 && !TextControl(u)) || In(u, 0x80, 0x9F) || u >= 0xFFFE) order.bad = true;
}

void CodePageRefiner::trackUtf16(const unsigned char* p, size_t n) {
  // NUL bytes by the parity of their offset in the file.
  const bool evenStart = total_ % 2 == 0;
  int64_t nulAtStartParity = 0;
  int64_t nulOther = 0;
  size_t i = 0;
#if defined(__SSE2__)
  // Byte counters, summed by lane parity before any can pass 255.
  const __m128i zero = _mm_setzero_si128();
  const __m128i evenLanes = _mm_set1_epi16(0x00FF);
  while (n - i >= 16) {
    const size_t groups = std::min<size_t>((n - i) / 16, 255);
    __m128i counters = zero;
    for (size_t g = 0; g < groups; ++g, i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(v, zero));
    }
    const __m128i even = _mm_sad_epu8(_mm_and_si128(counters, evenLanes), zero);
    const __m128i odd = _mm_sad_epu8(_mm_srli_epi16(counters, 8), zero);
    nulAtStartParity += _mm_cvtsi128_si32(even) + _mm_extract_epi16(even, 4);
    nulOther += _mm_cvtsi128_si32(odd) + _mm_extract_epi16(odd, 4);
  }
#endif
  for (; i < n; ++i) {
    if (p[i] != 0) continue;
    if (i % 2 == 0) ++nulAtStartParity;
    else ++nulOther;
  }
  (evenStart ? nulEven_ : nulOdd_) += nulAtStartParity;
  (evenStart ? nulOdd_ : nulEven_) += nulOther;

  // The units, in both byte orders, for lone surrogates and controls.
  auto unit = [&](unsigned char first, unsigned char second) {
    if (!le_.bad) checkUnit(le_, static_cast<unsigned>(second) << 8 | first);
    if (!be_.bad) checkUnit(be_, static_cast<unsigned>(first) << 8 | second);
  };
  i = 0;
  if (oddByteWaiting_ && n > 0) {
    unit(oddByte_, p[0]);
    oddByteWaiting_ = false;
    i = 1;
  }
#if defined(__SSE2__)
  // Eight units at a time: only a chunk with a control that text does not
  // hold, a surrogate or FFFE/FFFF needs a unit by unit look.
  const auto needsLook = [](__m128i u) {
    const __m128i below20 = _mm_cmplt_epi16(_mm_xor_si128(u, _mm_set1_epi16(-0x8000)), _mm_set1_epi16(-0x8000 + 0x20));
    const __m128i textControl =
        _mm_or_si128(_mm_and_si128(_mm_cmpgt_epi16(u, _mm_set1_epi16(0x08)), _mm_cmplt_epi16(u, _mm_set1_epi16(0x0E))),
                     _mm_cmpeq_epi16(u, _mm_set1_epi16(0x1B)));
    const __m128i c1 =
        _mm_and_si128(_mm_cmpgt_epi16(u, _mm_set1_epi16(0x7F)), _mm_cmplt_epi16(u, _mm_set1_epi16(0xA0)));
    const __m128i control = _mm_or_si128(_mm_andnot_si128(textControl, below20), c1);
    const __m128i surrogate =
        _mm_cmpeq_epi16(_mm_and_si128(u, _mm_set1_epi16(-0x0800)), _mm_set1_epi16(-0x2800));  // F800, D800
    const __m128i last = _mm_cmpeq_epi16(_mm_or_si128(u, _mm_set1_epi16(1)), _mm_set1_epi16(-1));
    return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(control, surrogate), last)) != 0;
  };
  // Every unit that needs the look has a high byte of 00, D8..DF or FF,
  // which text other than UTF-16 seldom holds.
  const auto mayNeedLook = [zero](__m128i v) {
    const __m128i surrogateHigh = _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xF8))),
                                                 _mm_set1_epi8(static_cast<char>(0xD8)));
    const __m128i ff = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xFF)));
    return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, zero), surrogateHigh), ff)) != 0;
  };
  for (; i + 16 <= n; i += 16) {
    const __m128i le = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if (!le_.pendingHigh && !be_.pendingHigh && !mayNeedLook(le)) continue;
    const __m128i be = _mm_or_si128(_mm_slli_epi16(le, 8), _mm_srli_epi16(le, 8));
    const bool leLook = !le_.bad && (le_.pendingHigh || needsLook(le));
    const bool beLook = !be_.bad && (be_.pendingHigh || needsLook(be));
    if (!leLook && !beLook) continue;
    for (size_t k = i; k < i + 16; k += 2) unit(p[k], p[k + 1]);
    if (le_.bad && be_.bad) return;
  }
#endif
  for (; i + 1 < n; i += 2) unit(p[i], p[i + 1]);
  if (i < n) {
    oddByte_ = p[i];
    oddByteWaiting_ = true;
  }
}

bool CodePageRefiner::settled() const { return detected_ == cp::NotText && (!trackUtf16_ || (le_.bad && be_.bad)); }

int32_t CodePageRefiner::utf16(bool complete) const {
  if (!trackUtf16_) return 0;
  if (complete && (total_ % 2 != 0 || total_ < 2)) return 0;
  const int64_t units = total_ / 2;
  // NUL bytes in the high half of more units than the low one: at an odd
  // offset for little-endian, an even one for big-endian. Beside Japanese
  // or UTF-8 text they must also be one unit in 64 (one line end in a
  // line of 30 characters or so), which a few stray NUL bytes are not.
  auto fits = [&](const Units& order, int64_t high, int64_t low) {
    if (order.bad || (complete && order.pendingHigh)) return false;
    if (high <= low) return false;
    return detected_ == cp::NotText || high * 64 >= units;
  };
  if (fits(le_, nulOdd_, nulEven_)) return cp::Utf16LENoMark;
  if (fits(be_, nulEven_, nulOdd_)) return cp::Utf16BENoMark;
  return 0;
}

int32_t CodePageRefiner::utf16SoFar() const { return utf16(false); }

int32_t CodePageRefiner::japaneseSoFar() const {
  if (detected_ == cp::ShiftJis || detected_ == cp::EucJp) return detected_;
  return scanJapanese_ ? decisive_ : 0;
}

int32_t CodePageRefiner::finish() const {
  switch (detected_) {
    case cp::NotText: {
      const int32_t u = utf16(true);
      return u != 0 ? u : cp::NotText;
    }
    case cp::Utf8: {
      if (utf8Valid_) return cp::Utf8;
      const int32_t u = utf16(true);
      return u != 0 ? u : cp::Utf8;  // invalid: the strict reading refuses it
    }
    case cp::Ansi:
      if (!nonAscii_) return jisShift_ ? cp::Jis : cp::Ansi;
      if (utf8Valid_) return cp::Utf8;
      if (decisive_ != 0) return decisive_;
      return undecidedSeen_ ? cp::EucJp : cp::Ansi;
    case cp::JapaneseUndecided:
    case cp::ShiftJis:
    case cp::EucJp: {
      if (utf8Valid_ && nonAscii_) return cp::Utf8;
      const int32_t u = utf16(true);
      if (u != 0) return u;
      if (detected_ != cp::JapaneseUndecided) return detected_;
      return decisive_ != 0 ? decisive_ : cp::EucJp;
    }
    default: return detected_;
  }
}

std::string CodePageRefiner::notTextReason() const { return finish() == cp::NotText ? notText_ : std::string(); }

int32_t ChooseJapaneseReading(int32_t decided, const DecodeFlags& flags,
                              const std::function<DecodeFlags()>& otherFlags) {
  if (!flags.doubtful()) return decided;
  const int32_t other = decided == cp::ShiftJis ? cp::EucJp : cp::ShiftJis;
  const DecodeFlags theirs = otherFlags();
  if (!theirs.doubtful()) return other;
  const auto mostlyInvalid = [](const DecodeFlags& f) { return f.invalidSequences > f.multiByte; };
  if (!mostlyInvalid(flags)) return decided;
  if (!mostlyInvalid(theirs)) return other;
  return cp::Ansi;
}

}  // namespace varnopel

#include "decoding/JapaneseCodeTable.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "decoding/CodePage.h"
#include "decoding/Utf8.h"

namespace varnopel {

namespace {

// Code page 932's own single bytes beyond ASCII and halfwidth katakana.
constexpr struct {
  unsigned byte;
  char16_t character;
} kShiftJisExtraSingles[] = {{0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}};

// Characters that are one JIS character under two Unicode mappings (JIS and
// Microsoft's): a table that has a code for one writes the other with it.
constexpr char16_t kJisVariants[][2] = {{0x301C, 0xFF5E}, {0x2212, 0xFF0D}, {0x2016, 0x2225}, {0x00A2, 0xFFE0},
                                        {0x00A3, 0xFFE1}, {0x00AC, 0xFFE2}, {0x2014, 0x2015}, {0x00A6, 0xFFE4}};

constexpr bool In(unsigned v, unsigned lo, unsigned hi) { return v >= lo && v <= hi; }

// C1 controls and private use: what a wrong Japanese guess gives.
constexpr bool IsUnusual(char32_t c) { return In(c, 0x80, 0x9F) || In(c, 0xE000, 0xF8FF); }

constexpr size_t kPiece = size_t{4} << 20;

constexpr unsigned CodeSize(uint32_t code) { return code >> 24; }

// EUC-JP codes by how standard they are: JIS X 0201 and the filled rows of
// JIS X 0208 first, then JIS X 0212, then the vendor rows.
int EucRank(uint32_t code) {
  if (CodeSize(code) == 3) return 1;
  if (CodeSize(code) == 1) return 0;
  const unsigned lead = (code >> 8) & 0xFF;
  return lead == 0x8E || In(lead, 0xA1, 0xA8) || In(lead, 0xB0, 0xF4) ? 0 : 2;
}

char* PutBytesEscaped(char* o, escapes::Family family, const unsigned char* p, size_t count) {
  for (size_t k = 0; k < count; ++k) o = PutCodePoint(o, escapes::Byte(family, p[k]));
  return o;
}

}  // namespace

const JapaneseCodeTable* JapaneseCodeTable::forCodePage(int32_t codePage) {
  // Made on first use and kept to the end: about a megabyte each.
  static std::once_flag onceSjis, onceEuc;
  static const JapaneseCodeTable* sjis = nullptr;
  static const JapaneseCodeTable* euc = nullptr;
  if (codePage == cp::ShiftJis) {
    std::call_once(onceSjis, [] { sjis = new JapaneseCodeTable(cp::ShiftJis); });
    return sjis;
  }
  if (codePage == cp::EucJp) {
    std::call_once(onceEuc, [] { euc = new JapaneseCodeTable(cp::EucJp); });
    return euc;
  }
  return nullptr;
}

JapaneseCodeTable::JapaneseCodeTable(int32_t codePage) : family_(escapes::FamilyOfCodePage(codePage)) {
  const bool sjis = codePage == cp::ShiftJis;
  for (unsigned b = 0; b < 256; ++b) {
    if (sjis) {
      kind_[b] = In(b, 0x81, 0x9F) || In(b, 0xE0, 0xFC) ? PairLead : Single;
      trail_[b] = In(b, 0x40, 0xFC) && b != 0x7F;
    } else {
      kind_[b] = b == 0x8F ? TripleLead : b == 0x8E || In(b, 0xA1, 0xFE) ? PairLead : Single;
      trail_[b] = In(b, 0xA1, 0xFE);
    }
  }

  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, void (*)(UConverter*)> converter(ucnv_open(ConverterName(codePage), &status), ucnv_close);
  if (U_FAILURE(status)) throw std::runtime_error("code page not supported: " + std::to_string(codePage));
  UConverter* c = converter.get();
  ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  auto decodeOne = [c](const char* in, int32_t size) -> char16_t {
    UChar out[4];
    UErrorCode s = U_ZERO_ERROR;
    ucnv_resetToUnicode(c);
    const int32_t n = ucnv_toUChars(c, out, 4, in, size, &s);
    return U_SUCCESS(s) && n == 1 && !IsSurrogate(out[0]) ? out[0] : kNone16;
  };

  std::fill(std::begin(pairs_), std::end(pairs_), kNone16);
  std::fill(std::begin(triples_), std::end(triples_), kNone16);
  for (unsigned b = 0; b < 256; ++b) {
    const char in = static_cast<char>(b);
    singles_[b] = kind_[b] == Single ? decodeOne(&in, 1) : kNone16;
    if (kind_[b] != PairLead) continue;
    for (unsigned t = 0; t < 256; ++t) {
      if (!trail_[t]) continue;
      const char two[2] = {static_cast<char>(b), static_cast<char>(t)};
      pairs_[b << 8 | t] = decodeOne(two, 2);
    }
  }
  if (!sjis) {
    for (unsigned x = 0xA1; x <= 0xFE; ++x) {
      for (unsigned y = 0xA1; y <= 0xFE; ++y) {
        const char three[3] = {'\x8F', static_cast<char>(x), static_cast<char>(y)};
        triples_[x << 8 | y] = decodeOne(three, 3);
      }
    }
  }
  // Single bytes read as themselves (ICU's Shift_JIS swaps some controls).
  for (unsigned b = 0; b < 0x80; ++b) singles_[b] = static_cast<char16_t>(b);
  if (sjis) {
    for (const auto& e : kShiftJisExtraSingles) singles_[e.byte] = e.character;
  }

  // What ICU writes for a character, to choose among shared codes; asked
  // only for the few hundred characters that have several.
  chooseCodes([c](char16_t ch) -> uint32_t {
    const UChar in = ch;
    char out[8];
    UErrorCode s = U_ZERO_ERROR;
    ucnv_resetFromUnicode(c);
    const int32_t n = ucnv_fromUChars(c, out, sizeof out, &in, 1, &s);
    if (U_FAILURE(s) || n < 1 || n > 3) return 0;
    uint32_t code = static_cast<uint32_t>(n) << 24;
    for (int32_t k = 0; k < n; ++k)
      code |= static_cast<uint32_t>(static_cast<unsigned char>(out[k])) << (8 * (n - 1 - k));
    return code;
  });

  char substitution[8];
  int8_t length = sizeof substitution;
  status = U_ZERO_ERROR;
  ucnv_getSubstChars(c, substitution, &length, &status);
  substitution_ = U_SUCCESS(status) && length > 0 ? std::string(substitution, static_cast<size_t>(length)) : "?";
}

// Every code that decodes, grouped by character: one is written for the
// character, the others get variant numbers in code order.
void JapaneseCodeTable::chooseCodes(const std::function<uint32_t(char16_t)>& icuChoice) {
  std::vector<std::pair<char16_t, uint32_t>> all;
  for (unsigned b = 0; b < 256; ++b) {
    if (singles_[b] != kNone16) all.emplace_back(singles_[b], 1u << 24 | b);
  }
  for (unsigned i = 0; i < 0x10000; ++i) {
    if (pairs_[i] != kNone16) all.emplace_back(pairs_[i], 2u << 24 | i);
  }
  for (unsigned i = 0; i < 0x10000; ++i) {
    if (triples_[i] != kNone16) all.emplace_back(triples_[i], 3u << 24 | 0x8F0000 | i);
  }
  std::sort(all.begin(), all.end());
  const bool euc = family_ == escapes::Family::EucJp;
  auto better = [&](uint32_t a, uint32_t b, uint32_t icu) {
    if (CodeSize(a) == 1 && CodeSize(b) != 1) return true;  // a single byte reads as itself
    if (CodeSize(b) == 1 && CodeSize(a) != 1) return false;
    if (euc && EucRank(a) != EucRank(b)) return EucRank(a) < EucRank(b);
    if ((a == icu) != (b == icu)) return a == icu;
    return a < b;
  };
  std::fill(std::begin(codes_), std::end(codes_), 0u);
  for (size_t i = 0; i < all.size();) {
    size_t j = i;
    const char16_t ch = all[i].first;
    uint32_t chosen = all[i].second;
    while (j < all.size() && all[j].first == ch) ++j;
    const uint32_t icu = j - i > 1 ? icuChoice(ch) : 0;
    for (size_t k = i + 1; k < j; ++k) {
      if (better(all[k].second, chosen, icu)) chosen = all[k].second;
    }
    codes_[ch] = chosen;
    uint8_t variant = 0;
    for (size_t k = i; k < j; ++k) {
      const uint32_t code = all[k].second;
      if (code == chosen) continue;
      others_.emplace_back(ch, code);
      ++variant;
      if (CodeSize(code) == 2) pairVariant_[code & 0xFFFF] = variant;
      else if (CodeSize(code) == 3) tripleVariant_[code & 0xFFFF] = variant;
    }
    i = j;
  }
  for (const auto& [a, b] : kJisVariants) {
    if (codes_[a] == 0) codes_[a] = codes_[b];
    if (codes_[b] == 0) codes_[b] = codes_[a];
  }
}

JapaneseCodeTable::Character JapaneseCodeTable::decodeCode(uint32_t code) const {
  const unsigned b = (code >> 8 * (CodeSize(code) - 1)) & 0xFF;
  const unsigned rest = code & 0xFFFF;
  Character ch;
  char16_t c = kNone16;
  switch (CodeSize(code)) {
    case 1: c = kind_[b] == Single ? singles_[b] : kNone16; break;
    case 2:
      if (kind_[b] == PairLead && trail_[rest & 0xFF]) {
        c = pairs_[rest];
        ch.variant = pairVariant_[rest];
      }
      break;
    case 3:
      if (kind_[b] == TripleLead && trail_[rest >> 8] && trail_[rest & 0xFF]) {
        c = triples_[rest];
        ch.variant = tripleVariant_[rest];
      }
      break;
    default: break;
  }
  if (c != kNone16) ch.c = c;
  else ch.variant = 0;
  return ch;
}

uint32_t JapaneseCodeTable::encodeChar(char32_t c, uint8_t variant) const {
  if (c >= 0x10000 || IsSurrogate(c)) return 0;
  if (variant > 0) {
    const auto first = std::lower_bound(others_.begin(), others_.end(), std::make_pair(static_cast<char16_t>(c), 0u));
    const auto at = first + (variant - 1);
    if (at < others_.end() && at->first == c) return at->second;
  }
  return codes_[c];
}

bool JapaneseCodeTable::holds(char32_t c) const {
  if (escapes::IsMarker(c)) return true;
  if (escapes::IsByte(c)) return escapes::FamilyOf(c) == family_;
  return encodeChar(c) != 0;
}

// The code at p[i] (i < size, p[i] >= 0x80). A code whose bytes have the
// right form but no character is kept whole; a lead byte without its trail
// bytes is kept alone, and the byte after it is read again (so a line end is
// never swallowed).
inline JapaneseCodeTable::Read JapaneseCodeTable::read(const unsigned char* p, size_t i, size_t size) const {
  const unsigned b = p[i];
  Read r;
  switch (kind_[b]) {
    case Single: r.c = singles_[b]; break;
    case PairLead:
      if (i + 1 < size && trail_[p[i + 1]]) {
        const unsigned code = b << 8 | p[i + 1];
        r.c = pairs_[code];
        r.variant = pairVariant_[code];
        r.used = 2;
      }
      break;
    case TripleLead:
      if (i + 2 < size && trail_[p[i + 1]] && trail_[p[i + 2]]) {
        const unsigned code = p[i + 1] << 8 | p[i + 2];
        r.c = triples_[code];
        r.variant = tripleVariant_[code];
        r.used = 3;
      }
      break;
  }
  return r;
}

inline void JapaneseCodeTable::count(const Read& r, DecodeFlags& flags) {
  if (r.c == kNone16) {
    flags.invalid = true;
    ++flags.invalidSequences;
  } else {
    flags.multiByte += r.used > 1;
    flags.unusual |= IsUnusual(r.c);
  }
}

char* JapaneseCodeTable::decode(const unsigned char* p, size_t size, char* o, DecodeFlags& flags,
                                const std::function<void()>& keepAlive) const {
  size_t nextPiece = kPiece;
  for (size_t i = 0; i < size;) {
    if (i >= nextPiece) {
      nextPiece = i + kPiece;
      if (keepAlive) keepAlive();
    }
    if (p[i] < 0x80) {
      *o++ = static_cast<char>(p[i]);
      ++i;
      continue;
    }
    const Read r = read(p, i, size);
    count(r, flags);
    if (r.c == kNone16) {
      o = PutBytesEscaped(o, family_, p + i, r.used);
    } else {
      if (r.variant > 0) o = PutCodePoint(o, escapes::Marker(family_, escapes::kVariantNote + r.variant));
      o = PutCodePoint(o, r.c);
    }
    i += r.used;
  }
  return o;
}

void JapaneseCodeTable::scan(const unsigned char* p, size_t size, DecodeFlags& flags) const {
  constexpr uint64_t kHigh = 0x8080808080808080u;
  // Counted in locals: the bytes may alias anything, flags included.
  DecodeFlags f = flags;
  for (size_t i = 0; i < size;) {
    // Runs of ASCII, the most of most files, eight bytes at a time, to the
    // first byte of a code.
    if (i + 8 <= size) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      if ((w & kHigh) == 0) {
        i += 8;
        continue;
      }
      i += static_cast<size_t>(std::countr_zero(w & kHigh)) / 8;
    } else if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const Read r = read(p, i, size);
    count(r, f);
    i += r.used;
  }
  flags = f;
}

void JapaneseCodeTable::encode(std::string_view utf8, std::string& out) const {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  uint8_t variant = 0;
  while (p < end) {
    const char32_t c = NextCodePoint(p, end);
    if (c < 0x80) {
      out += static_cast<char>(c);
      variant = 0;
      continue;
    }
    if (escapes::IsEscape(c)) {
      if (escapes::FamilyOf(c) != family_) {
        if (escapes::IsByte(c)) out += substitution_;
      } else if (escapes::IsByte(c)) {
        out += static_cast<char>(escapes::Low(c));
      } else if (escapes::Low(c) > escapes::kVariantNote) {
        variant = static_cast<uint8_t>(escapes::Low(c) - escapes::kVariantNote);
      }
      continue;
    }
    const uint32_t code = encodeChar(c, variant);
    variant = 0;
    if (code == 0) {
      out += substitution_;
      continue;
    }
    for (unsigned k = CodeSize(code); k-- > 0;) out += static_cast<char>((code >> (8 * k)) & 0xFF);
  }
}

}  // namespace varnopel

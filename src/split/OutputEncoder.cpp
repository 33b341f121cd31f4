/*
 * Turns UTF-8 text into the bytes of the output code page by one of six kinds chosen at
 * construction: UTF-8 copied with its specials replaced, UTF-16 of either byte order built here, a
 * Japanese code table, the JIS encoder, or an ICU converter fed UTF-16. Where the encoding keeps
 * ASCII, pure-ASCII text is appended unchanged before any of these. A file is written by begin
 * (the mark), any number of encode calls, then end, which returns stateful encodings to their
 * start. The ICU converter's state carries across encode calls until end flushes and resets it.
 */
#include "split/OutputEncoder.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <stdexcept>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "decoding/CodePage.h"
#include "decoding/Codec.h"
#include "decoding/JapaneseCodeTable.h"
#include "decoding/Utf8.h"

namespace varnopel {

namespace {

// Tests 16 bytes at a time with SSE2, where movemask gathers the high bits, then 8 at a time as
// words masked by kHigh, then the tail.
bool IsAscii(std::string_view s) {
  const char* p = s.data();
  const size_t n = s.size();
  constexpr uint64_t kHigh = 0x8080808080808080u;
  auto word = [p](size_t at) {
    uint64_t w;
    std::memcpy(&w, p + at, 8);
    return w;
  };
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i))) != 0) return false;
  }
#endif
  for (; i + 8 <= n; i += 8) {
    if (word(i) & kHigh) return false;
  }
  // With at least 8 bytes, the tail is checked by reading the last eight bytes again, some of them
  // already seen; e.g. n=13: word(0), then word(5) covers bytes 5 to 12.
  if (i < n && n >= 8) return (word(n - 8) & kHigh) == 0;  // the last bytes, overlapping
  // Only input shorter than 8 bytes gets here with bytes left.
  for (; i < n; ++i) {
    if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
  }
  return true;
}

// Where the first lone surrogate (ED A0..BF ..) or escape (F4 90..BF ..)
// starts, or npos. Both lead bytes are never trail bytes, so a byte search
// finds every one.
size_t FindSpecial(std::string_view s) {
  for (size_t at = s.find_first_of("\xED\xF4"); at != std::string_view::npos;
       at = s.find_first_of("\xED\xF4", at + 1)) {
    // It is special when the next byte is at least A0 after ED (the surrogate range) or at least
    // 90 after F4 (beyond U+10FFFF); ED 80..9F and F4 80..8F are ordinary characters, and the
    // search goes on from the next byte.
    if (at + 1 < s.size() && static_cast<unsigned char>(s[at + 1]) >= (s[at] == '\xED' ? 0xA0 : 0x90)) return at;
  }
  return std::string_view::npos;
}

// The character written for code point c: a lone surrogate or an escaped
// byte becomes U+FFFD.
char32_t Writable(char32_t c) { return IsSurrogate(c) || escapes::IsByte(c) ? 0xFFFD : c; }

// The characters of Windows-1252, for what that code page holds.
bool AnsiHolds(char32_t c) {
  // Built on the first call: the code point of each of the 256 table entries, sorted so that a
  // lookup is a binary search.
  static const std::vector<char32_t> held = [] {
    std::vector<char32_t> v;
    const Utf8Char* table = Ansi1252Table();
    for (int b = 0; b < 256; ++b) {
      const auto* p = reinterpret_cast<const unsigned char*>(table[b].bytes);
      v.push_back(NextCodePoint(p, p + table[b].size));
    }
    std::sort(v.begin(), v.end());
    return v;
  }();
  return std::binary_search(held.begin(), held.end(), c);
}

// Appends one 16-bit unit as two bytes; e.g. 0xFEFF gives FE FF big-endian and FF FE
// little-endian.
void PutUnit(std::string& out, unsigned u, bool bigEndian) {
  const char hi = static_cast<char>(u >> 8);
  const char lo = static_cast<char>(u & 0xFF);
  if (bigEndian) {
    out += hi;
    out += lo;
  } else {
    out += lo;
    out += hi;
  }
}

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

}  // namespace

struct OutputEncoder::Converter {
  std::unique_ptr<UConverter, ConverterCloser> target;
};

OutputEncoder::OutputEncoder(OutputEncoding encoding, bool mayHoldLoneSurrogates)
    : mayHoldLoneSurrogates_(mayHoldLoneSurrogates), family_(escapes::FamilyOfCodePage(encoding.codePage)) {
  const int32_t codePage = encoding.codePage;
  // The mark is written only when it is asked for and the code page can have one.
  bom_ = encoding.mark && OutputEncoding::MayHaveMark(codePage);
  switch (codePage) {
    case cp::Utf8:
    case cp::Utf8Bom:
    case cp::NotText: kind_ = Kind::Utf8; return;
    case cp::Utf16LE:
    case cp::Utf16LENoMark: kind_ = Kind::Utf16LE; return;
    case cp::Utf16BE:
    case cp::Utf16BENoMark: kind_ = Kind::Utf16BE; return;
    case cp::ShiftJis:
    case cp::EucJp:
      kind_ = Kind::Japanese;
      asciiCompatible_ = true;
      japanese_ = JapaneseCodeTable::forCodePage(codePage);
      return;
    case cp::Jis: kind_ = Kind::Jis; return;
    default: break;
  }
  const char* name = ConverterName(codePage);
  if (!name) throw std::runtime_error("code page not supported: " + std::to_string(codePage));
  kind_ = Kind::Converter;
  // UTF-7 is the converter page left out of ASCII copying: its '+' is not written as the single
  // byte it is in ASCII.
  asciiCompatible_ = codePage != cp::Utf7;
  converter_ = std::make_unique<Converter>();
  UErrorCode status = U_ZERO_ERROR;
  converter_->target.reset(ucnv_open(name, &status));
  if (U_FAILURE(status)) throw std::runtime_error(std::string("code page not supported: ") + name);
}

OutputEncoder::~OutputEncoder() = default;

void OutputEncoder::begin(std::string& out) {
  if (!bom_) return;
  // Each page that MayHaveMark allows maps to the Utf8 or a UTF-16 kind, so the else branch writes
  // U+FEFF as one UTF-16 unit.
  if (kind_ == Kind::Utf8) out += "\xEF\xBB\xBF";
  else PutUnit(out, 0xFEFF, kind_ == Kind::Utf16BE);
}

void OutputEncoder::encode(std::string_view utf8, std::string& out) {
  if (asciiCompatible_ && IsAscii(utf8)) {
    out += utf8;
    return;
  }
  switch (kind_) {
    case Kind::Utf8: {
      // Without lone surrogates the text is copied whole.
      if (!mayHoldLoneSurrogates_) {
        out += utf8;
        return;
      }
      // Copies the text before each special, then writes U+FFFD for it unless it is a marker,
      // which adds nothing; a special is 3 bytes when ED-led and 4 when F4-led.
      for (size_t at = FindSpecial(utf8); at != std::string_view::npos; at = FindSpecial(utf8)) {
        out += utf8.substr(0, at);
        const auto* p = reinterpret_cast<const unsigned char*>(utf8.data() + at);
        const char32_t c = NextCodePoint(p, p + 4);
        if (!escapes::IsMarker(c)) out += "\xEF\xBF\xBD";
        utf8.remove_prefix(at + (c >= 0x10000 ? 4 : 3));
      }
      out += utf8;
      return;
    }
    case Kind::Utf16LE:
    case Kind::Utf16BE: {
      const bool be = kind_ == Kind::Utf16BE;
      const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
      const auto* end = p + utf8.size();
      while (p < end) {
        char32_t c = NextCodePoint(p, end);
        // Markers add nothing; a byte escaped from this encoding's own family goes back out as
        // that single byte; any other escape becomes U+FFFD.
        if (escapes::IsEscape(c)) {
          if (escapes::IsMarker(c)) continue;
          if (escapes::FamilyOf(c) == family_) {
            out += static_cast<char>(escapes::Low(c));
            continue;
          }
          c = 0xFFFD;
        }
        // Above U+FFFF a surrogate pair is written; e.g. U+1F600: 0xF600 gives D83D then DE00. A
        // lone surrogate is below 0x10000 and goes out as a single unit.
        if (c >= 0x10000) {
          c -= 0x10000;
          PutUnit(out, 0xD800 + (c >> 10), be);
          PutUnit(out, 0xDC00 + (c & 0x3FF), be);
        } else {
          PutUnit(out, c, be);
        }
      }
      return;
    }
    case Kind::Japanese: japanese_->encode(utf8, out); return;
    case Kind::Jis: jis_.encode(utf8, out); return;
    case Kind::Converter: convert(utf8, out, false); return;
  }
}

bool OutputEncoder::passesThrough(std::string_view utf8) const {
  // For UTF-8 only a special changes the text, and only when specials may be present.
  if (kind_ == Kind::Utf8) return !mayHoldLoneSurrogates_ || FindSpecial(utf8) == std::string_view::npos;
  return asciiCompatible_ && IsAscii(utf8);
}

bool OutputEncoder::holds(char32_t c) const {
  if (escapes::IsMarker(c)) return true;
  // An escaped byte is held only when it was read in this encoding's family and that family is not
  // None.
  if (escapes::IsByte(c)) return escapes::FamilyOf(c) == family_ && family_ != escapes::Family::None;
  if (IsSurrogate(c)) return kind_ == Kind::Utf16LE || kind_ == Kind::Utf16BE;
  switch (kind_) {
    case Kind::Japanese: return japanese_->holds(c);
    case Kind::Jis: return jis_.holds(c);
    // UTF-7 holds everything; any other converter page is judged by the characters of
    // Windows-1252.
    case Kind::Converter: return !asciiCompatible_ || AnsiHolds(c);
    default: return true;
  }
}

void OutputEncoder::end(std::string& out) {
  if (kind_ == Kind::Jis) jis_.end(out);
  if (kind_ == Kind::Converter) {
    // A flush with empty input still calls ICU once with last set, so that pending state is
    // written out.
    convert({}, out, true);
    // The reset lets the next file start from the converter's initial state.
    ucnv_resetFromUnicode(converter_->target.get());
  }
}

// Through ICU from UTF-16 made here, so that a lone surrogate is one U+FFFD
// (ICU's UTF-8 reader would see three bad bytes).
void OutputEncoder::convert(std::string_view utf8, std::string& out, bool flush) {
  UConverter* target = converter_->target.get();
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  UChar units[2048];
  char buffer[8192];
  do {
    UChar* u = units;
    // Room for two units is kept, so a surrogate pair is never split between batches.
    while (p < end && u + 2 <= units + std::size(units)) {
      const char32_t c = Writable(NextCodePoint(p, end));
      if (escapes::IsMarker(c)) continue;
      if (c >= 0x10000) {
        *u++ = static_cast<UChar>(0xD800 + ((c - 0x10000) >> 10));
        *u++ = static_cast<UChar>(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        *u++ = static_cast<UChar>(c);
      }
    }
    const UChar* source = units;
    // Only the final batch of a flush is marked last; marking an earlier one would end the
    // converter's state in the middle of the text.
    const bool last = flush && p == end;
    for (;;) {
      char* to = buffer;
      UErrorCode status = U_ZERO_ERROR;
      ucnv_fromUnicode(target, &to, buffer + sizeof buffer, &source, u, nullptr, last, &status);
      out.append(buffer, static_cast<size_t>(to - buffer));
      // On overflow the bytes made so far are already appended and source has advanced, so the
      // call goes on with the rest of the batch.
      if (status == U_BUFFER_OVERFLOW_ERROR) continue;
      if (U_FAILURE(status)) throw std::runtime_error(std::string("cannot encode: ") + u_errorName(status));
      break;
    }
  } while (p < end);
}

}  // namespace varnopel

#include "decoding/JisCodec.h"

#include <cstring>

#include "decoding/CodePage.h"
#include "decoding/JapaneseCodeTable.h"
#include "decoding/TextEscapes.h"
#include "decoding/Utf8.h"

namespace varnopel::jis {

namespace {

constexpr unsigned kEsc = 0x1B, kSo = 0x0E, kSi = 0x0F;

constexpr struct {
  unsigned note;
  Set set;
  std::string_view bytes;
} kDesignations[] = {
    // The first of each set is the one the writer uses.
    {kDesignateAscii, Set::Ascii, "\x1B(B"},       {kDesignateRoman, Set::Roman, "\x1B(J"},
    {kDesignateKatakana, Set::Katakana, "\x1B(I"}, {kDesignate0208, Set::Jis0208, "\x1B$B"},
    {kDesignate0212, Set::Jis0212, "\x1B$(D"},     {kDesignate0208At, Set::Jis0208, "\x1B$@"},
    {kDesignate0208Long, Set::Jis0208, "\x1B$(B"}, {kDesignate0208AtLong, Set::Jis0208, "\x1B$(@"},
};

constexpr bool In(unsigned v, unsigned lo, unsigned hi) { return v >= lo && v <= hi; }
constexpr bool IsBreak(unsigned b) { return b == '\r' || b == '\n'; }
constexpr bool IsGraphic(unsigned b) { return In(b, 0x21, 0x7E); }
// Text in any set: spaces and the controls that neither shift nor break.
constexpr bool IsBlank(unsigned b) {
  return (b <= 0x20 || b == 0x7F) && b != kEsc && b != kSo && b != kSi && !IsBreak(b);
}
// C1 controls and private use: what a wrong guess gives.
constexpr bool IsUnusual(char32_t c) { return In(c, 0x80, 0x9F) || In(c, 0xE000, 0xF8FF); }

constexpr size_t kPiece = size_t{4} << 20;

const JapaneseCodeTable& Euc() {
  static const JapaneseCodeTable* table = JapaneseCodeTable::forCodePage(cp::EucJp);
  return *table;
}

Code AsciiCode(unsigned b) {
  Code code;
  code.set = Set::Ascii;
  code.size = 1;
  code.bytes[0] = static_cast<unsigned char>(b);
  return code;
}

// A known designation, or (set None) the bytes of an escape that is none:
// ESC, its intermediate bytes and its final byte, or as much of that form
// as there is.
struct Escape {
  Set set = Set::None;
  unsigned note = 0;
  size_t size = 0;
};

Escape ReadEscape(const unsigned char* p, size_t n) {
  size_t k = 1;
  while (k < n && In(p[k], 0x20, 0x2F)) ++k;
  if (k == n || !In(p[k], 0x30, 0x7E)) return {Set::None, 0, k};
  const std::string_view bytes(reinterpret_cast<const char*>(p), k + 1);
  for (const auto& d : kDesignations) {
    if (d.bytes == bytes) return {d.set, d.note, k + 1};
  }
  return {Set::None, 0, k + 1};
}

bool IsWritersEscape(const Escape& e) {
  for (const auto& d : kDesignations) {
    if (d.set == e.set) return d.note == e.note;
  }
  return false;
}

// A character read at p (a graphic byte) in a set: kNone for `size` bytes
// that do not decode, or that the writer would not give back as they are.
struct Read {
  char32_t c = JapaneseCodeTable::kNone;
  uint8_t variant = 0;
  size_t size = 1;
};

Read ReadCharacter(const unsigned char* p, size_t n, Set set) {
  const unsigned b = p[0];
  switch (set) {
    case Set::Ascii: return {b, 0, 1};
    case Set::Roman: return {b == 0x5C ? 0xA5u : b == 0x7E ? 0x203Eu : b, 0, 1};
    default: break;
  }
  Read r;
  uint32_t euc = 0;
  if (set == Set::Katakana) {
    if (b > 0x5F) return r;
    euc = 2u << 24 | 0x8E00 | (b | 0x80);
  } else {
    if (n < 2 || !IsGraphic(p[1])) return r;  // half a pair
    r.size = 2;
    euc = (b | 0x80) << 8 | (p[1] | 0x80);
    euc |= set == Set::Jis0212 ? 3u << 24 | 0x8F0000 : 2u << 24;
  }
  const JapaneseCodeTable::Character ch = Euc().decodeCode(euc);
  if (ch.c == JapaneseCodeTable::kNone) return r;
  const Code written = CodeOf(ch.c, ch.variant);
  if (written.set != set || written.size != r.size || std::memcmp(written.bytes, p, r.size) != 0) return r;
  r.c = ch.c;
  r.variant = ch.variant;
  return r;
}

// Whether the writer, standing at `at`, writes the escape e itself for what
// follows it at q (m bytes): a line break or the end after ESC ( B that
// returns to ASCII, or a character that needs e's set.
bool WrittenByWriter(const Shift& at, const Escape& e, const unsigned char* q, size_t m) {
  if (!IsWritersEscape(e)) return false;
  if (m == 0 || IsBreak(q[0])) return e.set == Set::Ascii && at.g0 != Set::Ascii;
  Code code;
  if (IsBlank(q[0])) {
    code = AsciiCode(q[0]);
  } else if (IsGraphic(q[0])) {
    const Read r = ReadCharacter(q, m, e.set);
    if (r.c == JapaneseCodeTable::kNone) return false;
    code = CodeOf(r.c, r.variant);
  } else {
    return false;
  }
  return code.set == e.set && !at.fits(code);
}

}  // namespace

Designation DesignationOf(unsigned note) {
  for (const auto& d : kDesignations) {
    if (d.note == note) return {d.set, d.bytes};
  }
  return {};
}

Code CodeOf(char32_t c, uint8_t variant) {
  if (variant == 0) {
    if (c < 0x80) return AsciiCode(c);
    // JIS X 0201 Roman's own two, as iconv writes them.
    if (c == 0xA5 || c == 0x203E) {
      Code code = AsciiCode(c == 0xA5 ? 0x5C : 0x7E);
      code.set = Set::Roman;
      return code;
    }
  }
  const uint32_t euc = Euc().encodeChar(c, variant);
  Code code;
  switch (euc >> 24) {
    case 1:
      if (euc & 0x80) return {};
      return AsciiCode(euc & 0x7F);
    case 2:
      if (((euc >> 8) & 0xFF) == 0x8E) {
        code.set = Set::Katakana;
        code.size = 1;
        code.bytes[0] = euc & 0x7F;
        return code;
      }
      code.set = Set::Jis0208;
      break;
    case 3: code.set = Set::Jis0212; break;
    default: return {};
  }
  code.size = 2;
  code.bytes[0] = (euc >> 8) & 0x7F;
  code.bytes[1] = euc & 0x7F;
  return code;
}

bool Shift::fits(const Code& code) const {
  const Set here = in();
  if (code.set != Set::Ascii) return code.set == here;
  const unsigned b = code.bytes[0];
  if (IsBlank(b) && (shiftedOut || keep)) return true;
  return here == Set::Ascii || (here == Set::Roman && b != 0x5C && b != 0x7E);
}

char* Decode(const unsigned char* p, size_t n, char* o, DecodeFlags& flags, const std::function<void()>& keepAlive) {
  const auto marker = [&o](unsigned note) { o = PutCodePoint(o, escapes::Marker(escapes::Family::Jis, note)); };
  const auto keepBytes = [&](size_t at, size_t count) {
    for (size_t k = 0; k < count; ++k) o = PutCodePoint(o, escapes::Byte(escapes::Family::Jis, p[at + k]));
    flags.invalid = true;
    ++flags.invalidSequences;
  };
  // The reader and the writer of the text so far stand at the same place,
  // except just after an escape the writer writes itself with what follows.
  Shift shift;
  size_t nextPiece = kPiece;
  for (size_t i = 0; i < n;) {
    if (i >= nextPiece) {
      nextPiece = i + kPiece;
      if (keepAlive) keepAlive();
    }
    const unsigned b = p[i];
    if (IsBreak(b)) {
      if (shift.g0 != Set::Ascii) marker(kNoReturn);
      *o++ = static_cast<char>(b);
      shift = {};
      ++i;
      continue;
    }
    if (b == kEsc) {
      const Escape e = ReadEscape(p + i, n - i);
      if (e.set == Set::None) {
        keepBytes(i, e.size);
      } else {
        if (!WrittenByWriter(shift, e, p + i + e.size, n - i - e.size)) marker(e.note);
        shift = {e.set};
      }
      i += e.size;
      continue;
    }
    if (b == kSo || b == kSi) {
      marker(b == kSo ? kShiftOut : kShiftIn);
      shift.shiftedOut = b == kSo;
      ++i;
      continue;
    }
    if (b >= 0x80) {
      keepBytes(i, 1);
      ++i;
      continue;
    }
    if (IsBlank(b)) {
      if (!shift.fits(AsciiCode(b))) {
        marker(kKeepSet);
        shift.keep = true;
      }
      *o++ = static_cast<char>(b);
      ++i;
      continue;
    }
    const Read r = ReadCharacter(p + i, n - i, shift.in());
    if (r.c == JapaneseCodeTable::kNone) {
      keepBytes(i, r.size);
    } else {
      if (r.variant > 0) marker(escapes::kVariantNote + r.variant);
      o = PutCodePoint(o, r.c);
      shift.keep = false;
      flags.multiByte += r.size == 2;
      flags.unusual |= IsUnusual(r.c);
    }
    i += r.size;
  }
  if (shift.g0 != Set::Ascii) marker(kNoReturn);
  return o;
}

}  // namespace varnopel::jis

/*
 * Turns each piece of a file into UTF-8 according to its code page. UTF-8 comes back as given,
 * UTF-16 goes through DecodeUtf16Units with any final odd byte escaped by PutOddByte, and
 * Windows-1252 goes through a byte table unless the piece is all ASCII. JIS and the Japanese table
 * pages decode into one reused buffer, and any other page goes through ICU. The constructor picks
 * the Japanese table and rejects pages without a converter. Flags and the lone-surrogate bit build
 * up across decode calls, and each returned view lives in buffer_ only until the next call.
 */
#include "decoding/PieceDecoder.h"

#include <cstring>

#include "decoding/CodePage.h"
#include "decoding/JapaneseCodeTable.h"
#include "decoding/JisCodec.h"
#include "decoding/TextEscapes.h"
#include "decoding/TextFileError.h"
#include "decoding/Utf8.h"

namespace varnopel {

namespace {

constexpr bool In(unsigned v, unsigned lo, unsigned hi) { return v >= lo && v <= hi; }

// Eight bytes at a time: a block of ASCII read as Windows-1252 is passed on
// as it is, after this look at every byte.
bool IsAscii(std::string_view s) {
  // kHigh holds the top bit of each of eight bytes; OR-ing every word together keeps any high bit
  // seen, so a single test at the end answers for the whole string.
  constexpr uint64_t kHigh = 0x8080808080808080u;
  size_t i = 0;
  uint64_t any = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    any |= w;
  }
  for (; i < s.size(); ++i) any |= static_cast<unsigned char>(s[i]);
  return (any & kHigh) == 0;
}

}  // namespace

char* DecodeUtf16Units(const unsigned char* p, size_t units, bool bigEndian, char* o, bool& loneSurrogates) {
  auto unit = [&](size_t i) -> char32_t {
    return bigEndian ? (char32_t(p[2 * i]) << 8 | p[2 * i + 1]) : (char32_t(p[2 * i + 1]) << 8 | p[2 * i]);
  };
  for (size_t i = 0; i < units; ++i) {
    char32_t u = unit(i);
    // A high surrogate combines only with a low one right after it: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600.
    if (In(u, 0xD800, 0xDBFF) && i + 1 < units) {
      char32_t v = unit(i + 1);
      if (In(v, 0xDC00, 0xDFFF)) {
        o = PutCodePoint(o, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
        ++i;
        continue;
      }
    }
    // Any other unit, including a high surrogate at the end or before a non-low unit, is written
    // as it stands, and a surrogate among them is noted.
    loneSurrogates |= IsSurrogate(u);
    o = PutCodePoint(o, u);
  }
  return o;
}

char* PutOddByte(const unsigned char* p, size_t size, char* out) {
  // Only an odd size leaves a byte over, and it becomes an escaped byte of the UTF-16 family.
  if (size % 2 == 0) return out;
  return PutCodePoint(out, escapes::Byte(escapes::Family::Utf16, p[size - 1]));
}

PieceDecoder::PieceDecoder(int32_t codePage) : codePage_(codePage) {
  japanese_ = JapaneseCodeTable::forCodePage(codePage);
  switch (codePage) {
    case cp::Utf8:
    case cp::Utf8Bom:
    case cp::Utf16LE:
    case cp::Utf16BE:
    case cp::Utf16LENoMark:
    case cp::Utf16BENoMark:
    case cp::Ansi: return;
    default:
      if (!ConverterName(codePage)) throw TextFileError("code page not supported: " + std::to_string(codePage));
  }
}

char* PieceDecoder::room(size_t size) {
  // The buffer only grows, so a later call may overwrite or replace the text an earlier view
  // points at.
  if (size > capacity_) {
    buffer_ = AllocateBytes(size);
    capacity_ = size;
  }
  return buffer_.get();
}

std::string_view PieceDecoder::decode(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  switch (codePage_) {
    case cp::Utf8:
    case cp::Utf8Bom: return bytes;
    case cp::Utf16LE:
    case cp::Utf16BE:
    case cp::Utf16LENoMark:
    case cp::Utf16BENoMark: {
      // Three bytes a unit covers any single unit, and a pair takes four bytes for its two units;
      // escapes::kSize leaves room for the odd byte.
      char* out = room(size / 2 * 3 + escapes::kSize);
      char* end = DecodeUtf16Units(p, size / 2, cp::IsUtf16BE(codePage_), out, loneSurrogates_);
      end = PutOddByte(p, size, end);
      return {out, static_cast<size_t>(end - out)};
    }
    case cp::Ansi: {
      if (IsAscii(bytes)) return bytes;
      const Utf8Char* table = Ansi1252Table();
      char* out = room(size * 3 + 3);
      char* o = out;
      for (size_t i = 0; i < size; ++i) {
        const Utf8Char& c = table[p[i]];
        std::memcpy(o, c.bytes, 3);  // fixed size: the buffer has spare bytes
        o += c.size;
      }
      return {out, static_cast<size_t>(o - out)};
    }
    case cp::Jis: {
      // A piece starts after a line end, in ASCII, as the whole file's lines do.
      char* out = room(size * 4 + 1);
      char* end = jis::Decode(p, size, out, flags_);
      return {out, static_cast<size_t>(end - out)};
    }
    default: break;
  }
  if (japanese_) {
    // Four bytes an input byte, the room the Japanese decoders need, as for JIS above.
    char* out = room(size * 4 + 1);
    char* end = japanese_->decode(p, size, out, flags_, {});
    return {out, static_cast<size_t>(end - out)};
  }
  // The rarer converters: through ICU, a piece at a time.
  size_t outSize = 0;
  DecodeFlags flags;
  // ICU returns a buffer of its own, which replaces buffer_; capacity_ follows so that room()
  // reuses it only when it is large enough.
  buffer_ = DecodeToUtf8(codePage_, bytes.data(), size, outSize, flags);
  capacity_ = outSize;
  flags_.add(flags);
  return {buffer_.get(), outSize};
}

}  // namespace varnopel

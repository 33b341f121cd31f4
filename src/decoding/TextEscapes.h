#pragma once
// Values beyond Unicode (above U+10FFFF, which no decoding of real text
// gives) that the working text uses to keep what is not a character, so
// that every file is written back byte for byte in its own code page:
// - an escaped byte: a byte that does not decode, written back as itself;
// - a marker: no text, a note for the encoder (which of a character's codes
//   was read, or a JIS shift made otherwise than the encoder makes it).
// Each carries the family of the code page it was read in. An encoder of
// that family writes it back; any other cannot write an escaped byte (a
// character it cannot hold) and passes over a marker (it adds no text).
#include <cstdint>

#include "decoding/CodePage.h"

namespace varnopel::escapes {

enum class Family : uint8_t { None = 0, ShiftJis = 1, EucJp = 2, Jis = 3, Utf16 = 4 };

constexpr char32_t kByteBase = 0x110000;    // | family << 8 | byte
constexpr char32_t kMarkerBase = 0x111000;  // | family << 8 | note
constexpr char32_t kEnd = 0x112000;

// Marker notes: a character's code other than the one written for it comes
// first as VariantNote + k (k from 1); JIS shifts have notes of their own.
constexpr unsigned kVariantNote = 0x80;

constexpr bool IsEscape(char32_t c) { return c >= kByteBase && c < kEnd; }
constexpr bool IsByte(char32_t c) { return c >= kByteBase && c < kMarkerBase; }
constexpr bool IsMarker(char32_t c) { return c >= kMarkerBase && c < kEnd; }
constexpr Family FamilyOf(char32_t c) { return static_cast<Family>((c >> 8) & 0xF); }
constexpr unsigned Low(char32_t c) { return c & 0xFF; }
constexpr char32_t Byte(Family f, unsigned byte) { return kByteBase | static_cast<unsigned>(f) << 8 | (byte & 0xFF); }
constexpr char32_t Marker(Family f, unsigned note) {
  return kMarkerBase | static_cast<unsigned>(f) << 8 | (note & 0xFF);
}

constexpr Family FamilyOfCodePage(int32_t codePage) {
  switch (codePage) {
    case cp::ShiftJis: return Family::ShiftJis;
    case cp::EucJp: return Family::EucJp;
    case cp::Jis: return Family::Jis;
    case cp::Utf16LE:
    case cp::Utf16BE:
    case cp::Utf16LENoMark:
    case cp::Utf16BENoMark: return Family::Utf16;
    default: return Family::None;
  }
}

// Bytes of generalized UTF-8 an escape or marker takes.
constexpr size_t kSize = 4;

}  // namespace varnopel::escapes

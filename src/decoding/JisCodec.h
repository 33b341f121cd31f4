#pragma once
// JIS (ISO-2022-JP, code page 50220) on the EUC-JP table: JIS X 0208 code
// xy is EUC-JP's xy | 8080, JIS X 0212 code xy is 8F (xy | 8080), halfwidth
// katakana x (after ESC ( I, or between SO and SI) is 8E (x | 80); JIS X
// 0201 Roman (ESC ( J) is ASCII but for 5C ¥ and 7E ‾; ESC $ @ reads like
// ESC $ B.
//
// The writer switches sets only where a character needs it, writes
// halfwidth katakana after ESC ( I, and returns to ASCII before every line
// break and at the end. The reader starts every line in ASCII (a CR or LF
// ends a line in any set) and takes whatever else a file does: where the
// writer would not write the same bytes of itself, the reader puts a marker
// that makes it (a shift it would not make, ESC $ @, SO and SI, a space or
// control left inside a set, a line that does not return to ASCII), and
// what reads as no character at all (8-bit bytes, unknown escapes, half a
// pair, codes without a character) becomes escaped bytes (TextEscapes.h).
// Decoding and encoding again so gives any input back byte for byte.
#include <cstdint>
#include <functional>
#include <string_view>

#include "decoding/Codec.h"

namespace varnopel::jis {

enum class Set : uint8_t { Ascii, Roman, Katakana, Jis0208, Jis0212, None };

// Notes of JIS markers (below escapes::kVariantNote, which JIS uses as
// EUC-JP does for the codes that share a character).
enum Note : unsigned {
  // The writer writes this escape here and goes on in its set.
  kDesignateAscii = 1,   // ESC ( B
  kDesignateRoman,       // ESC ( J
  kDesignateKatakana,    // ESC ( I
  kDesignate0208,        // ESC $ B
  kDesignate0212,        // ESC $ ( D
  kDesignate0208At,      // ESC $ @ (JIS C 6226)
  kDesignate0208Long,    // ESC $ ( B
  kDesignate0208AtLong,  // ESC $ ( @
  kShiftOut,             // SO: halfwidth katakana until SI or an escape
  kShiftIn,              // SI
  // Spaces and controls stay in the two-byte (or katakana) set until its
  // next character, an escape or a line break.
  kKeepSet,
  // The line break (or end) that follows comes without a return to ASCII;
  // the next line still starts in ASCII.
  kNoReturn,
};

struct Designation {
  Set set = Set::None;  // None: the note designates nothing
  std::string_view bytes;
};
Designation DesignationOf(unsigned note);

// The bytes of a character in its set.
struct Code {
  Set set = Set::None;  // None: JIS has no code for it
  uint8_t size = 0;
  unsigned char bytes[2] = {};
};
// The code written for c, or for its variant-th other code.
Code CodeOf(char32_t c, uint8_t variant = 0);

// Where written (or read) bytes stand.
struct Shift {
  Set g0 = Set::Ascii;      // the set last designated
  bool shiftedOut = false;  // after SO: halfwidth katakana whatever g0 is
  bool keep = false;        // after kKeepSet
  Set in() const { return shiftedOut ? Set::Katakana : g0; }
  // Whether the code is written here without an escape first: ASCII but
  // 5C and 7E in Roman too, spaces and controls in any set after SO or
  // kKeepSet.
  bool fits(const Code& code) const;
};

// Decodes JIS to generalized UTF-8 at `out`, which needs room for four
// bytes an input byte. Returns the end of the text.
char* Decode(const unsigned char* p, size_t size, char* out, DecodeFlags& flags,
             const std::function<void()>& keepAlive = {});

}  // namespace varnopel::jis

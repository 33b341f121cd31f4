/*
 * Turns UTF-8 text into JIS bytes and keeps the current set in shift_, so a designation escape is
 * written only when a character's code does not fit the set in use. Markers of the JIS escape
 * family steer it: they can give a variant for the next character, write SO or SI, keep spaces in
 * a set, hold the next break in its set, or designate a set again. A line break and end() both
 * return to ASCII, unless a no-return marker came first. Both then clear shift_, noReturn_ and
 * variant_, so encode can go on across many calls, and end closes the output.
 */
#include "split/JisEncoder.h"

#include "decoding/TextEscapes.h"
#include "decoding/Utf8.h"

namespace varnopel {

namespace {

constexpr char kSubstitution = 0x1A;

// Sets not listed here, such as Ascii, get the ASCII designation.
std::string_view EscapeOf(jis::Set set) {
  switch (set) {
    case jis::Set::Roman: return jis::DesignationOf(jis::kDesignateRoman).bytes;
    case jis::Set::Katakana: return jis::DesignationOf(jis::kDesignateKatakana).bytes;
    case jis::Set::Jis0208: return jis::DesignationOf(jis::kDesignate0208).bytes;
    case jis::Set::Jis0212: return jis::DesignationOf(jis::kDesignate0212).bytes;
    default: return jis::DesignationOf(jis::kDesignateAscii).bytes;
  }
}

}  // namespace

void JisEncoder::lineBreak(char c, std::string& out) {
  // After the break, every line starts from the reset state, so its first non-ASCII character
  // designates its set again.
  if (shift_.g0 != jis::Set::Ascii && !noReturn_) out += EscapeOf(jis::Set::Ascii);
  out += c;
  shift_ = {};
  noReturn_ = false;
  variant_ = 0;
}

// A note of a marker read from JIS.
void JisEncoder::follow(unsigned note, std::string& out) {
  // Notes above kVariantNote carry a variant: kVariantNote + 2 sets variant_ to 2. encode clears
  // it after one character's lookup.
  if (note > escapes::kVariantNote) {
    variant_ = static_cast<uint8_t>(note - escapes::kVariantNote);
    return;
  }
  switch (note) {
    case jis::kShiftOut:
    case jis::kShiftIn:
      // SO and SI are written as they are, and only shiftedOut changes; the designated set stays.
      out += note == jis::kShiftOut ? '\x0E' : '\x0F';
      shift_.shiftedOut = note == jis::kShiftOut;
      return;
    case jis::kKeepSet: shift_.keep = true; return;
    case jis::kNoReturn: noReturn_ = true; return;
    default: break;
  }
  // Any other note is a designation. A note that names no set writes nothing.
  const jis::Designation d = jis::DesignationOf(note);
  if (d.set == jis::Set::None) return;
  out += d.bytes;
  shift_ = {d.set};
}

void JisEncoder::encode(std::string_view utf8, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  while (p < end) {
    const char32_t c = NextCodePoint(p, end);
    if (c == '\r' || c == '\n') {
      lineBreak(static_cast<char>(c), out);
      continue;
    }
    // Escapes of another family are not written as they are. Their markers are dropped, and their
    // bytes fall through to the substitution below.
    if (escapes::IsEscape(c)) {
      const bool own = escapes::FamilyOf(c) == escapes::Family::Jis;
      if (escapes::IsMarker(c)) {
        if (own) follow(escapes::Low(c), out);
        continue;
      }
      if (own) {
        // Written where it was read, in the same set: it shifts nothing.
        out += static_cast<char>(escapes::Low(c));
        continue;
      }
    }
    // An escape of another family gets an empty code, so it becomes kSubstitution.
    jis::Code code = escapes::IsEscape(c) ? jis::Code{} : jis::CodeOf(c, variant_);
    variant_ = 0;
    if (code.set == jis::Set::None) code = jis::CodeOf(static_cast<unsigned char>(kSubstitution));
    if (!shift_.fits(code)) {
      out += EscapeOf(code.set);
      shift_ = {code.set};
    }
    out.append(reinterpret_cast<const char*>(code.bytes), code.size);
    // A character ends spaces kept in the set.
    if (code.set != jis::Set::Ascii || (code.bytes[0] > 0x20 && code.bytes[0] != 0x7F)) shift_.keep = false;
  }
}

// Must come last; after it the encoder is ready for a new file.
void JisEncoder::end(std::string& out) {
  if (shift_.g0 != jis::Set::Ascii && !noReturn_) out += EscapeOf(jis::Set::Ascii);
  shift_ = {};
  noReturn_ = false;
  variant_ = 0;
}

// Markers always count as held. Escaped bytes count only when they come from JIS, and other
// characters only when JIS has a code for them.
bool JisEncoder::holds(char32_t c) const {
  if (escapes::IsMarker(c)) return true;
  if (escapes::IsByte(c)) return escapes::FamilyOf(c) == escapes::Family::Jis;
  return jis::CodeOf(c).set != jis::Set::None;
}

}  // namespace varnopel

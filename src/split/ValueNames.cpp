/*
 * Turns field values into file-name parts. Part replaces what a name cannot hold. name cuts the
 * part to room_ bytes at a character start, then tries suffixes ~2, ~3 ... until no other value
 * owns the part. owners_ remembers values whose part differs from the value itself, and made tells
 * which parts this run already has.
 */
#include "split/ValueNames.h"

#include "decoding/TextEscapes.h"
#include "decoding/Utf8.h"

namespace varnopel {

namespace {

// `part` cut to at most `room` bytes, at the start of a character.
std::string Fit(std::string part, size_t room) {
  if (part.size() <= room) return part;
  size_t cut = room;
  while (cut > 0 && (static_cast<unsigned char>(part[cut]) & 0xC0) == 0x80) --cut;
  part.resize(cut);
  return part;
}

}  // namespace

std::string ValueNames::Part(std::string_view value) {
  if (value == ".") return "_";
  if (value == "..") return "__";
  std::string part;
  part.reserve(value.size());
  const auto* p = reinterpret_cast<const unsigned char*>(value.data());
  const auto* const end = p + value.size();
  while (p < end) {
    const auto* const at = p;
    const char32_t c = NextCodePoint(p, end);
    if (escapes::IsMarker(c)) continue;  // no text
    const bool bad = c < 0x20 || c == 0x7F || c == '/' || c == 0xFFFD || IsSurrogate(c) || escapes::IsByte(c);
    // U+FFFD as read stays; as NextCodePoint's answer to a bad byte it goes.
    const bool replacement = c == 0xFFFD && p - at == 3 && at[0] == 0xEF && at[1] == 0xBF && at[2] == 0xBD;
    if (bad && !replacement) part += '_';
    else part.append(reinterpret_cast<const char*>(at), static_cast<size_t>(p - at));
  }
  return part.empty() ? "(empty)" : part;
}

ValueNames::Named ValueNames::name(std::string_view value, const std::function<bool(const std::string&)>& made) {
  const std::string plain = Fit(Part(value), room_);
  for (int number = 1;; ++number) {
    std::string part = plain;
    if (number > 1) {
      std::string suffix(1, '~');
      suffix += std::to_string(number);
      // The suffix's bytes come out of the room: with room 10 and "~2", the part is cut to 8
      // bytes.
      part = Fit(Part(value), room_ > suffix.size() ? room_ - suffix.size() : 0) + suffix;
    }
    if (const auto owner = owners_.find(part); owner != owners_.end()) {
      if (owner->second == value) return {std::move(part), true, {}};
      continue;
    }
    if (made(part)) {
      // A made part equal to the value is the value's own file, since such parts are never put in
      // owners_.
      if (part == value) return {std::move(part), true, {}};
      continue;
    }
    Named named{part, false, {}};
    if (number > 1) {
      const auto owner = owners_.find(plain);
      named.clashesWith = owner != owners_.end() ? owner->second : plain;
    }
    if (part != value) owners_.emplace(std::move(part), std::string(value));
    return named;
  }
}

}  // namespace varnopel

#pragma once
// Writes text as JIS (ISO-2022-JP), switching sets by escape sequences only
// where a character needs it; halfwidth katakana after ESC ( I rather than
// between SO and SI, which standard ISO-2022-JP readers do not know. Every
// line break and the end come in ASCII. Markers read from JIS make it write
// the shifts the file made instead (decoding/JisCodec.h).
#include <cstdint>
#include <string>
#include <string_view>

#include "decoding/JisCodec.h"

namespace varnopel {

class JisEncoder {
 public:
  void encode(std::string_view utf8, std::string& out);
  // Returns to ASCII, as a file must end.
  void end(std::string& out);
  // Whether c is written as itself.
  bool holds(char32_t c) const;

 private:
  void lineBreak(char c, std::string& out);
  void follow(unsigned note, std::string& out);

  jis::Shift shift_;
  uint8_t variant_ = 0;    // of the character that comes next
  bool noReturn_ = false;  // the next line break stays in its set
};

}  // namespace varnopel

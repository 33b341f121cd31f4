#pragma once
// Shift_JIS (code page 932) and EUC-JP in both directions, from tables made
// once from ICU's mappings, so that any file read and written again keeps
// its bytes:
// - Shift_JIS single bytes map as code page 932 maps them (ICU's table swaps
//   1A, 1C and 7F and leaves 80, A0 and FD–FF unmapped);
// - where codes share a character, one is written for it (Shift_JIS: ICU's
//   choice; EUC-JP: JIS X 0208, then JIS X 0212, then the vendor rows, so
//   that standard readers take the output) and the others are read as the
//   character after a marker that names the code (see TextEscapes.h);
// - bytes that do not decode are kept as escaped bytes.
// JIS is EUC-JP's codes in seven bits, so its coder uses the EUC-JP table.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "decoding/Codec.h"
#include "decoding/TextEscapes.h"

namespace varnopel {

class JapaneseCodeTable {
 public:
  // The table of 932 or 20932; nullptr for any other code page.
  static const JapaneseCodeTable* forCodePage(int32_t codePage);

  // Codes are count << 24 | bytes, e.g. 0x0288A0 for 88 A0, 0x038FB0A9.
  static constexpr char32_t kNone = 0xFFFFFFFF;
  struct Character {
    char32_t c = kNone;   // kNone: the code does not decode
    uint8_t variant = 0;  // 0: the code written for c; k: c's k-th other code
  };
  Character decodeCode(uint32_t code) const;
  // The code of c (of its k-th other code for variant k); 0 for none. A
  // character without a code of its own is written as the JIS character it
  // stands for in other mappings (U+301C 〜 as U+FF5E ～ and so on).
  uint32_t encodeChar(char32_t c, uint8_t variant = 0) const;

  // Decodes bytes to generalized UTF-8 at `out` (room for four bytes a
  // byte). Returns the end of the text.
  char* decode(const unsigned char* p, size_t size, char* out, DecodeFlags& flags,
               const std::function<void()>& keepAlive) const;
  // What decode would meet in the bytes, without making their text.
  void scan(const unsigned char* p, size_t size, DecodeFlags& flags) const;
  // Appends the bytes of the text. What the code page cannot hold (a lone
  // surrogate, an escaped byte of another code page) becomes the
  // substitution character.
  void encode(std::string_view utf8, std::string& out) const;
  // Whether encode writes c as itself (markers add nothing and count as held).
  bool holds(char32_t c) const;
  const std::string& substitution() const { return substitution_; }

 private:
  explicit JapaneseCodeTable(int32_t codePage);
  struct Read {
    char16_t c = 0xFFFF;  // kNone16: the code does not decode
    uint8_t variant = 0;
    size_t used = 1;
  };
  Read read(const unsigned char* p, size_t i, size_t size) const;
  static void count(const Read& r, DecodeFlags& flags);
  void chooseCodes(const std::function<uint32_t(char16_t)>& icuChoice);

  escapes::Family family_;
  enum Kind : uint8_t { Single, PairLead, TripleLead };
  Kind kind_[256] = {};
  bool trail_[256] = {};
  char16_t singles_[256];      // kNone16: not a character alone
  char16_t pairs_[0x10000];    // lead << 8 | trail
  char16_t triples_[0x10000];  // EUC-JP 8F xx yy, by xx << 8 | yy
  uint8_t pairVariant_[0x10000] = {};
  uint8_t tripleVariant_[0x10000] = {};
  uint32_t codes_[0x10000];  // BMP character to its code; 0 for none
  // The other codes of characters that have several: (character, code),
  // sorted, in the order of their variant numbers.
  std::vector<std::pair<char16_t, uint32_t>> others_;
  std::string substitution_;
  static constexpr char16_t kNone16 = 0xFFFF;
};

}  // namespace varnopel

// Shift_JIS and EUC-JP tables: every code comes back as itself, bytes that
// do not decode are kept, and JIS-variant characters are mapped, not lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "decoding/Codec.h"
#include "decoding/JapaneseCodeTable.h"
#include "decoding/TextEscapes.h"
#include "split/OutputEncoder.h"

using namespace varnopel;

namespace {

std::string Decode(int32_t codePage, const std::string& bytes, DecodeFlags& flags) {
  size_t size = 0;
  ByteBuffer text = DecodeToUtf8(codePage, bytes.data(), bytes.size(), size, flags);
  return std::string(text.get(), size);
}

std::string Encode(int32_t codePage, const std::string& text) {
  OutputEncoder encoder(codePage);
  std::string out;
  encoder.encode(text, out);
  encoder.end(out);
  return out;
}

std::string Bytes(uint32_t code) {
  std::string s;
  for (unsigned k = code >> 24; k-- > 0;) s += static_cast<char>((code >> (8 * k)) & 0xFF);
  return s;
}

}  // namespace

// Every one-, two- and three-byte code that decodes is written back as the
// same code, as a file of its own and with text around it.
TEST(CodeTables, EveryCodeThatDecodesIsWrittenBackAsItself) {
  for (const int32_t codePage : {cp::ShiftJis, cp::EucJp}) {
    const JapaneseCodeTable& table = *JapaneseCodeTable::forCodePage(codePage);
    int decoded = 0;
    int shared = 0;
    std::vector<uint32_t> codes;
    for (uint32_t b = 0; b < 0x100; ++b) codes.push_back(1u << 24 | b);
    for (uint32_t x = 0x80; x < 0x100; ++x) {
      for (uint32_t y = 0x40; y < 0x100; ++y) codes.push_back(2u << 24 | x << 8 | y);
    }
    if (codePage == cp::EucJp) {
      for (uint32_t x = 0xA1; x < 0xFF; ++x) {
        for (uint32_t y = 0xA1; y < 0xFF; ++y) codes.push_back(3u << 24 | 0x8F0000 | x << 8 | y);
      }
    }
    for (const uint32_t code : codes) {
      const JapaneseCodeTable::Character ch = table.decodeCode(code);
      if (ch.c == JapaneseCodeTable::kNone) continue;
      ++decoded;
      shared += ch.variant > 0;
      ASSERT_EQ(table.encodeChar(ch.c, ch.variant), code) << codePage << " " << std::hex << code;
      const std::string bytes = "a" + Bytes(code) + "b";
      DecodeFlags flags;
      const std::string text = Decode(codePage, bytes, flags);
      ASSERT_FALSE(flags.invalid) << std::hex << code;
      ASSERT_EQ(Encode(codePage, text), bytes) << codePage << " " << std::hex << code;
    }
    // JIS X 0208 alone has 6,879 characters; EUC-JP adds 6,067 of JIS X 0212.
    EXPECT_GT(decoded, codePage == cp::ShiftJis ? 7000 : 13000);
    EXPECT_GT(shared, codePage == cp::ShiftJis ? 300 : 200);
  }
}

// Where codes share a character, the standard one is written for it: iconv
// and every EUC-JP reader take JIS X 0212, not the vendor rows.
TEST(CodeTables, EucJpWritesStandardCodesForSharedCharacters) {
  const struct {
    const char* text;
    const char* euc;
  } cases[] = {
      {"\xE4\xB8\xA8", "\x8F\xB0\xA9"},  // 丨, also F9 AD
      {"\xE2\x84\x96", "\x8F\xA2\xF1"},  // №, also AD E2
      {"\xE2\x89\x92", "\xA2\xE2"},      // ≒, also AD F0
  };
  for (const auto& c : cases) EXPECT_EQ(Encode(cp::EucJp, c.text), c.euc) << c.text;
}

// Characters that are one JIS character under two Unicode mappings are
// written as that character, both ways, as iconv's CP932 maps them.
TEST(CodeTables, JisVariantCharactersAreMappedNotLost) {
  const struct {
    const char* text;
    int32_t codePage;
    const char* bytes;
  } cases[] = {
      {"\xE3\x80\x9C", cp::ShiftJis, "\x81\x60"},   // U+301C 〜
      {"\xE2\x88\x92", cp::ShiftJis, "\x81\x7C"},   // U+2212 −
      {"\xE2\x80\x96", cp::ShiftJis, "\x81\x61"},   // U+2016 ‖
      {"\xC2\xA2", cp::ShiftJis, "\x81\x91"},       // U+00A2 ¢
      {"\xC2\xA3", cp::ShiftJis, "\x81\x92"},       // U+00A3 £
      {"\xC2\xAC", cp::ShiftJis, "\x81\xCA"},       // U+00AC ¬
      {"\xEF\xBD\x9E", cp::EucJp, "\xA1\xC1"},      // U+FF5E ～
      {"\xE3\x80\x9C", cp::EucJp, "\xA1\xC1"},      // U+301C 〜
      {"\xE2\x88\xA5", cp::EucJp, "\xA1\xC2"},      // U+2225 ∥
      {"\xEF\xBF\xA0", cp::EucJp, "\xA1\xF1"},      // U+FFE0 ￠
      {"\xEF\xBD\x9E", cp::Jis, "\x1B$B!A\x1B(B"},  // U+FF5E ～
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Encode(c.codePage, c.text), c.bytes) << c.text << " " << c.codePage;
  }
}

// Bytes that do not decode are kept, written back into their own code page
// and never into another one.
TEST(CodeTables, BytesThatDoNotDecodeComeBack) {
  const struct {
    int32_t codePage;
    std::string bytes;
    int64_t invalid;
  } cases[] = {
      {cp::ShiftJis, "caf\xE9 au lait\r\n", 1},         // a lead byte before a space
      {cp::ShiftJis, "\x82\xA0\x85\x40\x82\xA2\n", 1},  // an unassigned pair between kana
      {cp::ShiftJis, "\x82\n", 1},                      // a lead byte before the line end
      {cp::EucJp, "\xA4\xA2\xA4\n\xFF\x8F\xA2\n", 4},   // a half pair, FF, a short triple (8F, A2)
      {cp::EucJp,
       "\x8E"
       "A\xA4\xA2",
       1},  // 8E before no katakana
  };
  for (const auto& c : cases) {
    DecodeFlags flags;
    const std::string text = Decode(c.codePage, c.bytes, flags);
    EXPECT_TRUE(flags.invalid);
    EXPECT_EQ(flags.invalidSequences, c.invalid) << c.bytes;
    EXPECT_EQ(Encode(c.codePage, text), c.bytes);
    const int32_t other = c.codePage == cp::ShiftJis ? cp::EucJp : cp::ShiftJis;
    const std::string elsewhere = Encode(other, text);
    EXPECT_NE(elsewhere.find(JapaneseCodeTable::forCodePage(other)->substitution()), std::string::npos);
    // A line end is never swallowed into a code.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(c.bytes.begin(), c.bytes.end(), '\n'));
  }
}

// What each output can hold: an escaped byte only its own code page, a
// lone surrogate only UTF-16; markers add nothing anywhere.
TEST(CodeTables, WhatEachOutputHolds) {
  using escapes::Byte;
  using escapes::Family;
  using escapes::Marker;
  const struct {
    int32_t codePage;
    char32_t c;
    bool held;
  } cases[] = {
      {cp::ShiftJis, 0x3042, true},
      {cp::Ansi, 0x3042, false},
      {cp::Ansi, 0x00E9, true},
      {cp::Ansi, 0x20AC, true},
      {cp::Utf8, 0x1F600, true},
      {cp::ShiftJis, 0x1F600, false},
      {cp::EucJp, 0x4E28, true},
      {cp::ShiftJis, Byte(Family::ShiftJis, 0xE9), true},
      {cp::EucJp, Byte(Family::ShiftJis, 0xE9), false},
      {cp::Utf8, Byte(Family::ShiftJis, 0xE9), false},
      {cp::Utf16LE, Byte(Family::Utf16, 0x41), true},
      {cp::Utf8, 0xDC00, false},
      {cp::Utf16BE, 0xDC00, true},
      {cp::Utf8, Marker(Family::EucJp, escapes::kVariantNote + 1), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OutputEncoder(c.codePage).holds(c.c), c.held)
        << c.codePage << " " << std::hex << static_cast<uint32_t>(c.c);
  }
}

/*
 * Checks the code-page guesser against a table of byte strings, against its byte count and against
 * the names given to code-page numbers, then checks both UTF-8 validators against a byte-by-byte
 * definition. Detect feeds the table cases to DetectCodePage, and WellFormed is the reference that
 * ValidUtf8Vector and IsValidUtf8 must match, both where sixteen-byte blocks meet and in random
 * mixtures. The tests share no state.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "decoding/CheckCCode.h"
#include "decoding/Utf8Validation.h"

using namespace varnopel;

namespace {

// Passes the string as unsigned bytes with an int32 count, so cases holding zero bytes are scanned
// for exactly their length.
int32_t Detect(const std::string& bytes) {
  return DetectCodePage(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int32_t>(bytes.size()));
}

struct Case {
  const char* name;
  std::string bytes;
  int32_t expected;
};

const std::string kAscii = "plain text, nothing else\r\n";

}  // namespace

TEST(DetectCodePage, Table) {
  // Cases with zero bytes are built with explicit lengths, because a plain literal would end at
  // the first zero. The rows named for the last positions show that bytes near the end are not
  // examined, so the guess made before them stands.
  const Case cases[] = {
      {"empty", "", 0},
      {"one byte", std::string(1, '\0'), 1252},
      {"two zero bytes", std::string("\x00\x00", 2), 1252},
      {"two-byte UTF-16 mark", "\xFF\xFE", 1252},
      {"UTF-16 LE mark", "\xFF\xFE\x41", 1200},
      {"UTF-16 BE mark", std::string("\xFE\xFF\x00", 3), 1201},
      {"UTF-8 mark alone is undecided", "\xEF\xBB\xBF", 2},
      {"UTF-8 mark", "\xEF\xBB\xBF\x41", 65001},
      {"ASCII", kAscii, 1252},
      {"other escape sequences", "a\x1B(Bb\x1B$Cxyz", 1252},
      {"JIS", "ab\x1B$B\x30\x21\x1B(Bcd", 50220},
      {"JIS with at sign", "\x1B$@\x30\x21", 50220},
      {"JIS after undecided pairs", "\xA4\xA2\x1B$Bxx", 50220},
      {"JIS after a Shift_JIS lead byte is never reached", "\x82\xA0\x1B$Bxx", 932},
      {"zero before any decision",
       std::string("a\x00"
                   "bcdef",
                   7),
       0},
      {"FF before any decision",
       "ab\xFF"
       "cdef",
       0},
      {"zero in the last two positions is not examined", std::string("abc\x00", 4), 1252},
      {"control byte after a decision", std::string("\x82\xA0\x00zzzz", 7), 932},
      {"Shift_JIS hiragana", "\x82\xA0 and more text", 932},
      {"EUC-JP hiragana then ASCII", "\xA4\xA2 and more text", 2},
      {"EUC-JP second byte in F0-FE", "\xB0\xF0 and more", 20932},
      {"EUC-JP lead F0-FE", "\xF4\xA1 and more", 20932},
      {"halfwidth katakana pair", "\x8E\xB1 text", 2},
      {"8E then Shift_JIS trail", "\x8E\x40 text", 932},
      {"E0-EF then FD", "\xE5\xFD text", 20932},
      {"UTF-8 three-byte character", "\xE3\x81\x82 text", 65002},
      {"UTF-8 E0 A0 form", "\xE0\xA4\x85 text", 65002},
      {"UTF-8 two-byte character stays undecided", "caf\xC3\xA9 au lait", 2},
      {"UTF-8 four-byte character", "\xF0\x9F\x98\x80 smile", 20932},
      {"UTF-8 character in the last four bytes is not seen", "abcd\xE3\x81\x82z", 932},
      {"80 and A0 pass", "\x80\xA0 text", 1252},
  };
  for (const Case& c : cases) EXPECT_EQ(Detect(c.bytes), c.expected) << c.name;
}

TEST(DetectCodePage, ReadsNothingBeyondTheCount) {
  // The count, not the buffer, bounds the scan: the EUC byte lies outside.
  const std::string bytes = "abcdefgh\xF4\xA1";
  // Only the first eight bytes, all ASCII, are counted, so the result is 1252, as for the ASCII
  // row, and the two bytes past the count never move it.
  EXPECT_EQ(DetectCodePage(reinterpret_cast<const unsigned char*>(bytes.data()), 8), 1252);
}

TEST(CodePageName, Names) {
  // Two numbers share one name, and 0, 2 and numbers not named here, such as 437, all come back as
  // "Unknown".
  const std::pair<int32_t, const char*> names[] = {
      {932, "SJIS"},   {1200, "UTF16LE"}, {1201, "UTF16BE"}, {1252, "ANSI"}, {20932, "EUCJP"}, {50220, "JIS"},
      {65000, "UTF7"}, {65001, "UTF8"},   {65002, "UTF8"},   {0, "Unknown"}, {2, "Unknown"},   {437, "Unknown"},
  };
  for (auto [code, name] : names) EXPECT_EQ(CodePageName(code), name) << code;
}

namespace {

// Well-formed UTF-8 as the Unicode standard tabulates it, byte by byte.
bool WellFormed(const unsigned char* p, size_t n) {
  // Takes one character per step. The lead byte fixes the length and the range of the second byte
  // only, and every later byte must be 80-BF. C0, C1 and F5-FF never lead. The narrowed
  // second-byte ranges shut out overlong forms (E0 needs A0 or more, F0 needs 90 or more),
  // surrogates (ED allows at most 9F) and values past U+10FFFF (F4 allows at most 8F). For
  // example, E0 9F 80 fails at its second byte.
  for (size_t i = 0; i < n;) {
    const unsigned c = p[i];
    size_t len = 0;
    unsigned lo = 0x80, hi = 0xBF;
    if (c < 0x80) len = 1;
    else if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c >= 0xE0 && c <= 0xEF) len = 3, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) len = 4, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    else return false;
    // A character cut off by the end of the input is ill-formed, which the pairs placed at the
    // very end exercise.
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      const unsigned b = p[i + k];
      if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return false;
    }
    i += len;
  }
  return true;
}

}  // namespace

// The vector check against the table: every pair and triple of bytes at the
// places where sixteen-byte blocks meet, and random mixtures of characters
// of every length with stray bytes.
TEST(Utf8Validation, AgreesWithTheDefinitionWhereverBlocksMeet) {
  // Without the vector path there is nothing to compare, so the test is skipped rather than
  // failed.
  if (!HasUtf8Vector()) GTEST_SKIP() << "no SSSE3";
  std::string text(52, 'a');  // room for four bytes after every place
  auto check = [&](const std::string& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    bool nonAscii = false;
    ASSERT_EQ(ValidUtf8Vector(p, s.size(), nonAscii), WellFormed(p, s.size())) << testing::PrintToString(s);
    ASSERT_EQ(IsValidUtf8(p, s.size(), nonAscii), WellFormed(p, s.size()));
  };
  // Offsets 13-15, 31 and 46 make some pair, triple or four-byte run start in one sixteen-byte
  // block and end in the next, and offset 0 is the start of the first block.
  for (const size_t at : {0, 13, 14, 15, 31, 46}) {
    for (unsigned a = 0x80; a < 0x100; ++a) {
      for (unsigned b = 0; b < 0x100; ++b) {
        std::string s = text;
        s[at] = static_cast<char>(a);
        s[at + 1] = static_cast<char>(b);
        check(s);
        s.resize(at + 2);  // the pair at the very end
        check(s);
        // Only an E0-FF lead followed by a continuation byte goes on to a third byte. The third
        // bytes lie inside and outside 80-BF, and an 80 is then added as a fourth byte.
        if (b >= 0x80 && b < 0xC0 && (a & 0xF0) >= 0xE0) {
          for (const unsigned c : {0x41u, 0x80u, 0x8Fu, 0x90u, 0xBFu, 0xC0u}) {
            std::string t = text;
            t[at] = static_cast<char>(a), t[at + 1] = static_cast<char>(b), t[at + 2] = static_cast<char>(c);
            check(t);
            t[at + 3] = static_cast<char>(0x80);
            check(t);
          }
        }
      }
    }
  }
  std::mt19937 random(7);
  const std::vector<std::string> pieces = {
      "a",    "\n",       "é",        "日本",         "𠮷",  "\xF4\x8F\xBF\xBF", "\xEF\xBF\xBF", "\x80",
      "\xC3", "\xE6\x97", "\xF0\x9F", "\xED\xA0\x80", "\xF5"};
  for (int n = 0; n < 20000; ++n) {
    std::string s;
    const int count = static_cast<int>(random() % 40);
    // Even rounds draw only from the first seven pieces, and odd rounds draw from all thirteen,
    // which adds the stray and unfinished bytes. The fixed seed makes every run the same.
    for (int k = 0; k < count; ++k) s += pieces[random() % (n % 2 == 0 ? 7 : pieces.size())];
    check(s);
  }
}

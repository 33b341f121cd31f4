// JIS read and written again gives back the bytes, whatever the file holds;
// text from elsewhere is written as iconv writes ISO-2022-JP.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "decoding/CodePage.h"
#include "decoding/Codec.h"
#include "decoding/JapaneseCodeTable.h"
#include "decoding/JisCodec.h"
#include "decoding/PieceDecoder.h"
#include "decoding/TextEscapes.h"
#include "decoding/Utf8.h"
#include "split/OutputEncoder.h"

using namespace varnopel;

namespace {

// Decodes the whole byte string as JIS in one call. Only the first `size` bytes of the returned
// buffer are text, so the string is built from that length. The flags are copied out only when a
// pointer is given.
std::string Decode(std::string_view bytes, DecodeFlags* flags = nullptr) {
  size_t size = 0;
  DecodeFlags f;
  const ByteBuffer text = DecodeToUtf8(cp::Jis, bytes.data(), bytes.size(), size, f);
  if (flags) *flags = f;
  return {text.get(), size};
}

// Calls begin, encode and end on a single text, in that order. The cases whose text stops without
// a line end, such as the last one in WritesWhatIconvWrites, expect their closing ESC ( B from
// this whole sequence.
std::string Encode(std::string_view text) {
  OutputEncoder encoder(cp::Jis);
  std::string out;
  encoder.begin(out);
  encoder.encode(text, out);
  encoder.end(out);
  return out;
}

std::string Utf8(char32_t c) {
  char buffer[4];
  return {buffer, PutCodePoint(buffer, c)};
}
// M and B give a JIS marker note or an escaped byte as UTF-8, the form they take inside decoded
// text.
std::string M(unsigned note) { return Utf8(escapes::Marker(escapes::Family::Jis, note)); }
std::string B(unsigned char byte) { return Utf8(escapes::Byte(escapes::Family::Jis, byte)); }

// The text the reader gives for an EUC-JP code: its character, after a
// marker when the code is not the one written for it.
std::string TextOf(const JapaneseCodeTable::Character& ch) {
  // A variant greater than zero puts a marker with note kVariantNote + variant before the
  // character. This is the only case where the text is more than the character itself.
  return (ch.variant > 0 ? M(escapes::kVariantNote + ch.variant) : "") + Utf8(ch.c);
}

}  // namespace

// Walks each JIS plane code by code and checks that every code the EUC-JP table knows decodes to
// its text and encodes back to the same escape and bytes.
TEST(JisCodec, EveryCodeOfTheTableRoundTrips) {
  const JapaneseCodeTable& euc = *JapaneseCodeTable::forCodePage(cp::EucJp);
  struct Plane {
    const char* escape;
    uint32_t eucBase;  // the EUC-JP code of xy is eucBase | xy | 8080
    // lastFirst is the highest first byte to try. When twoBytes is zero the plane has one byte per
    // character. atLeast is the fewest codes that must be found, so a lookup that skips almost
    // everything still fails.
    unsigned lastFirst, twoBytes;
    int atLeast;
  } planes[] = {
      {"\x1B$B", 2u << 24, 0x7E, 1, 6800},
      {"\x1B$(D", 3u << 24 | 0x8F0000, 0x7E, 1, 6000},
      {"\x1B(I", 2u << 24 | 0x8E00, 0x5F, 0, 63},
  };
  for (const Plane& plane : planes) {
    int codes = 0;
    for (unsigned x = 0x21; x <= plane.lastFirst; ++x) {
      // For a one-byte plane the inner loop runs once, with y = 0x21, so each x is tried only
      // once.
      for (unsigned y = 0x21; y <= (plane.twoBytes ? 0x7Eu : 0x21u); ++y) {
        const uint32_t code = plane.twoBytes ? (x << 8 | y) : x;
        // Example: 日 is F| in JIS, so x = 0x46 and y = 0x7C. The lookup is then 2 << 24 | 0x467C |
        // 0x8080, which ends in C6FC, the EUC-JP bytes of 日. For katakana, x = 0x31 looks up
        // ...8EB1.
        const JapaneseCodeTable::Character ch = euc.decodeCode(plane.eucBase | code | (plane.twoBytes ? 0x8080 : 0x80));
        // Codes with no character in the table are skipped and not counted.
        if (ch.c == JapaneseCodeTable::kNone) continue;
        ++codes;
        std::string bytes = plane.escape;
        if (plane.twoBytes) bytes += static_cast<char>(x);
        bytes += static_cast<char>(plane.twoBytes ? y : x);
        // Each code is closed by a return to ASCII before CR LF, so the decoded text carries no
        // kNoReturn marker.
        bytes += "\x1B(B\r\n";
        const std::string text = TextOf(ch) + "\r\n";
        // plane.escape + 1 skips the ESC byte so the rest of the escape prints readably in a
        // failure.
        ASSERT_EQ(Decode(bytes), text) << plane.escape + 1 << ' ' << std::hex << code;
        ASSERT_EQ(Encode(text), bytes) << plane.escape + 1 << ' ' << std::hex << code;
      }
    }
    EXPECT_GE(codes, plane.atLeast) << plane.escape + 1;
  }
}

TEST(JisCodec, WritesWhatIconvWrites) {
  // Expected bytes as `iconv -t ISO-2022-JP` gives them (ISO-2022-JP-3 for
  // halfwidth katakana, -2 for JIS X 0212); each comes back as the text.
  const struct {
    const char* text;
    std::string bytes;
  } cases[] = {
      // JIS X 0208 row 1, once written as 1A.
      {"温度は２０°、２×３\n", "\x1B$B29EY$O#2#0!k!\"#2!_#3\x1B(B\n"},
      {"§¨°±´¶×÷\n", "\x1B$B!x!/!k!^!-\"y!_!`\x1B(B\n"},
      {"日本語 テキスト, and ASCII\r\n", "\x1B$BF|K\\8l\x1B(B \x1B$B%F%-%9%H\x1B(B, and ASCII\r\n"},
      // Roman for ¥ and ‾ only, and stays there for letters.
      {"円記号¥と‾、\n", "\x1B$B1_5-9f\x1B(J\\\x1B$B$H\x1B(J~\x1B$B!\"\x1B(B\n"},
      {"a\\b~c¥d\\\n", "a\\b~c\x1B(J\\d\x1B(B\\\n"},
      {"ｶﾀｶﾅ\n", "\x1B(I6@6E\x1B(B\n"},
      {"丨\n", "\x1B$(D0)\x1B(B\n"},
      {"末尾", "\x1B$BKvHx\x1B(B"},
  };
  // Each case is checked in both directions, from text to bytes and from bytes to text.
  for (const auto& c : cases) {
    EXPECT_EQ(Encode(c.text), c.bytes) << c.text;
    EXPECT_EQ(Decode(c.bytes), c.text) << c.text;
  }
}

TEST(JisCodec, OddAndBrokenInputComesBackByteForByte) {
  using namespace jis;
  const std::string kanji = "日";  // F|
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"ESC $ @", "\x1B$@F|\x1B(B\n", M(kDesignate0208At) + kanji + "\n"},
      {"ESC $ ( B and ESC $ ( @", "\x1B$(BF|\x1B$(@F|\x1B(B\n",
       M(kDesignate0208Long) + kanji + M(kDesignate0208AtLong) + kanji + "\n"},
      {"Roman text", "\x1B(J\\a~\x1B(B\n", "¥a‾\n"},
      {"Roman left for ASCII letters", "\x1B(J\\\x1B(Ba\n", "¥" + M(kDesignateAscii) + "a\n"},
      {"Roman for letters only", "\x1B(Jab\x1B(B\n", M(kDesignateRoman) + "ab\n"},
      {"no return to ASCII before CR LF", "\x1B$BF|\r\nab\r\n", kanji + M(kNoReturn) + "\r\nab\r\n"},
      {"no return in Roman", "\x1B(J\\\n", "¥" + M(kNoReturn) + "\n"},
      {"no return at the end", "a\x1B$BF|", "a" + kanji + M(kNoReturn)},
      {"redundant escapes", "\x1B(Ba\x1B$B\x1B$BF|\x1B(B\x1B(B\n",
       M(kDesignateAscii) + "a" + M(kDesignate0208) + M(kDesignate0208) + kanji + M(kDesignateAscii) +
           M(kDesignateAscii) + "\n"},
      {"an escape with nothing after it", "\x1B$B\x1B(Ba\n", M(kDesignate0208) + "a\n"},
      {"SO and SI", "a\x0E\x31\x32\x0F\x62\n", "a" + M(kShiftOut) + "ｱｲ" + M(kShiftIn) + "b\n"},
      {"SO to the line end", "\x1B$BF|\x1B(B\x0E\x31\nab\n", kanji + M(kDesignateAscii) + M(kShiftOut) + "ｱ\nab\n"},
      {"an escape ends SO", "\x0E\x31\x1B$BF|\x1B(B\n", M(kShiftOut) + "ｱ" + kanji + "\n"},
      {"a space inside a two-byte set", "\x1B$BF| F|\x1B(B\n", kanji + M(kKeepSet) + " " + kanji + "\n"},
      {"a tab inside katakana", "\x1B(I1\t\t2\x1B(B\n", "ｱ" + M(kKeepSet) + "\t\tｲ\n"},
      {"8-bit bytes", "a\xB1\xFF\x1B$B\x80\x46|\x1B(B\n",
       "a" + B(0xB1) + B(0xFF) + M(kDesignate0208) + B(0x80) + kanji + "\n"},
      {"half a pair at the line end", "\x1B$BF|K\nnext\n", kanji + B('K') + M(kNoReturn) + "\nnext\n"},
      {"half a pair before ESC", "\x1B$BF|K\x1B(B\n", kanji + B('K') + "\n"},
      {"a pair without a character", "\x1B$B\x22\x2F\x1B(B\n", M(kDesignate0208) + B(0x22) + B(0x2F) + "\n"},
      {"katakana byte beyond the set", "\x1B(I1\x60\x1B(B\n", "ｱ" + B(0x60) + "\n"},
      {"unknown escape", "a\x1B$Zb\n", "a" + B(0x1B) + B('$') + B('Z') + "b\n"},
      {"single shift", "a\x1B.A\x1BN\"\n", "a" + B(0x1B) + B('.') + B('A') + B(0x1B) + B('N') + "\"\n"},
      {"ESC at the line end", "a\x1B$\r\n", "a" + B(0x1B) + B('$') + "\r\n"},
      {"announcer before ESC $ B", "\x1B&@\x1B$BF|\x1B(B\n", B(0x1B) + B('&') + B('@') + kanji + "\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.text) << c.name;
    // Anything that is not the canonical form, such as a redundant escape, a missing return or a
    // stray byte, must survive as a marker or escaped byte. That is what lets Encode give back the
    // exact input.
    EXPECT_EQ(Encode(Decode(c.bytes)), c.bytes) << c.name;
  }
}

TEST(JisCodec, CountsWhatDecodesAndWhatDoesNot) {
  DecodeFlags flags;
  Decode("\x1B$BF|K\\K\n\x80\x1B$Z\n\x1B$@$\"\x1B(B\n", &flags);
  EXPECT_TRUE(flags.invalid);
  EXPECT_EQ(flags.invalidSequences, 3);  // the half pair, the 8-bit byte, the unknown escape
  EXPECT_EQ(flags.multiByte, 3);
  Decode("\x1B$BF|\x1B(I1\x1B(Babc\n", &flags);
  EXPECT_FALSE(flags.doubtful());
  EXPECT_EQ(flags.multiByte, 1);
}

TEST(JisCodec, CharactersOfOtherCodePages) {
  // A character without a JIS code is the substitution character; markers
  // and escaped bytes of another code page add nothing or one substitution.
  const std::string euc = Utf8(escapes::Marker(escapes::Family::EucJp, escapes::kVariantNote + 1));
  const std::string sjisByte = Utf8(escapes::Byte(escapes::Family::ShiftJis, 0x80));
  // The two mappings of JIS 2141 (iconv writes 〜 so; this table reads ～).
  EXPECT_EQ(Encode("〜～\n"), "\x1B$B!A!A\x1B(B\n");
  // The emoji becomes 0x1A. The EUC-JP marker writes nothing. あ is written as $" between escapes.
  // The escaped Shift_JIS byte becomes 0x1A after the return to ASCII.
  EXPECT_EQ(Encode("a😀b" + euc + "あ" + sjisByte + "\n"),
            "a\x1A"
            "b\x1B$B$\"\x1B(B\x1A\n");
  // holds is true for ASCII, the Roman ¥ and ‾, halfwidth katakana, a JIS X 0212 kanji, the
  // fullwidth tilde, an EUC-JP marker and an escaped JIS byte. It is false for an emoji, Thai,
  // Hangul, a lone surrogate and an escaped EUC-JP byte.
  OutputEncoder encoder(cp::Jis);
  for (const char32_t c :
       {char32_t{'a'}, char32_t{0xA5}, char32_t{0x203E}, char32_t{0xFF71}, char32_t{0x4E02}, char32_t{0xFF5E},
        escapes::Marker(escapes::Family::EucJp, 1), escapes::Byte(escapes::Family::Jis, 0x80)}) {
    EXPECT_TRUE(encoder.holds(c)) << std::hex << static_cast<uint32_t>(c);
  }
  for (const char32_t c : {char32_t{0x1F600}, char32_t{0x0E01}, char32_t{0xAC00}, char32_t{0xD800},
                           escapes::Byte(escapes::Family::EucJp, 0x80)}) {
    EXPECT_FALSE(encoder.holds(c)) << std::hex << static_cast<uint32_t>(c);
  }
}

TEST(JisCodec, RandomBytesComeBackAndDecodeAlikeInPieces) {
  // Bytes drawn mostly from those that shift, break or make JIS codes.
  const std::string alphabet = "\x1B\x1B\x1B$$((BBJI@D\x0E\x0F\r\n \t!\"F|1`~\\\x7F\x80\xB1\xFF";
  // A fixed seed makes any failing input repeat from run to run.
  std::mt19937 random(20231);
  for (int round = 0; round < 4000; ++round) {
    // Each round uses a string of 0 to 39 bytes.
    std::string bytes(random() % 40, '\0');
    for (char& b : bytes) {
      // One byte in three comes from 0x21–0x7E so that JIS pairs form. The rest come from the
      // alphabet, where repeated entries make ESC, $, ( and B more likely.
      b = random() % 3 == 0 ? static_cast<char>(0x21 + random() % 0x5E) : alphabet[random() % alphabet.size()];
    }
    const std::string text = Decode(bytes);
    // The decoded text must stay within four UTF-8 bytes per input byte.
    ASSERT_LE(text.size(), 4 * bytes.size()) << testing::PrintToString(bytes);
    ASSERT_EQ(Encode(text), bytes) << testing::PrintToString(bytes);

    // Pieces that end after line ends decode as the whole does.
    PieceDecoder pieces(cp::Jis);
    std::string joined;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
      // Pieces are cut after a CR or LF at random, so a cut can fall between the CR and LF of one
      // line end. The shift state must carry across that cut.
      if ((bytes[i] == '\n' || bytes[i] == '\r') && random() % 2 == 0) {
        joined += pieces.decode(std::string_view(bytes).substr(start, i + 1 - start));
        start = i + 1;
      }
    }
    // The rest of the bytes, which may be empty, go through the same decoder last.
    joined += pieces.decode(std::string_view(bytes).substr(start));
    ASSERT_EQ(joined, text) << testing::PrintToString(bytes);
  }
}

// Japanese files whose first bytes mislead the detection, and JIS line ends.
#include <gtest/gtest.h>

#include <string>

#include "RecordingSplit.h"
#include "TestFiles.h"
#include "decoding/CheckCCode.h"
#include "decoding/JisCodec.h"
#include "decoding/TextBlockReader.h"
#include "decoding/TextEscapes.h"
#include "decoding/Utf8.h"
#include "session/SplitSession.h"

using namespace varnopel;
using varnopel::test::Quiet;
using varnopel::test::ReadAll;
using varnopel::test::TempDir;
using varnopel::test::Utf16;
using varnopel::test::Writes;

namespace {

// Bytes as the text keeps those that do not decode.
std::string Escaped(escapes::Family family, std::string_view bytes) {
  std::string out;
  for (const char b : bytes) {
    char buffer[4];
    out.append(buffer, PutCodePoint(buffer, escapes::Byte(family, static_cast<unsigned char>(b))));
  }
  return out;
}

DecodedFile Read(const TempDir& dir, const std::string& bytes, int32_t& codePage) {
  std::string lineBreak;
  codePage = -1;
  return ReadTextFile(dir.write("in.txt", bytes), codePage, lineBreak);
}

}  // namespace

TEST(JapaneseDetection, AGuessThatGarblesTheFileGivesWayToOneThatReadsItCleanly) {
  struct Case {
    const char* name;
    std::string bytes;
    int32_t codePage;
    std::string text;  // UTF-8
  } cases[] = {
      // FB is EUC-JP's by the table, but FB FC is an IBM kanji of code page 932.
      {"Shift_JIS starting with IBM kanji", "\xFB\xFC\x8B\xB4\x97\x6C\r\n", cp::ShiftJis,
       "\xE9\xAB\x99\xE6\xA9\x8B\xE6\xA7\x98\r\n"},
      // 8F is Shift_JIS's by the table, but here it leads a 3-byte JIS X 0212 kanji.
      {"EUC-JP starting with a JIS X 0212 kanji", "\x8F\xB0\xA1\xA4\xCF\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xC7\xA4\xB9\n",
       cp::EucJp, "\xE4\xB8\x82\xE3\x81\xAF\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xA7\xE3\x81\x99\n"},
      // Read as Shift_JIS it is clean but private use (FD, FE); EUC-JP reads it whole.
      {"EUC-JP that Shift_JIS reads as private use", "\x8F\xB0\xA1\xA1\xFD\xA1\xFE\n", cp::EucJp,
       "\xE4\xB8\x82\xE2\x97\x8E\xE2\x97\x87\n"},
      // Both readings garble it, Shift_JIS less: the table's answer stands,
      // the code that does not decode kept as two escaped bytes.
      {"neither reads it cleanly", "\x82\xA0\x85\x40\xA1\n", cp::ShiftJis,
       "\xE3\x81\x82" + Escaped(escapes::Family::ShiftJis, "\x85\x40") + "\xEF\xBD\xA1\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    int32_t codePage = 0;
    const DecodedFile file = Read(dir, c.bytes, codePage);
    EXPECT_EQ(codePage, c.codePage) << c.name;
    EXPECT_EQ(file.codePage, c.codePage) << c.name;
    EXPECT_EQ(file.text->view(), c.text) << c.name;
  }
}

TEST(JisDecoding, ALineEndEndsTheLineInAnyShiftState) {
  // What the line did not close is kept before its end (JisCodec.h).
  const auto escape = [](char32_t c) {
    char utf8[4];
    return std::string(utf8, PutCodePoint(utf8, c));
  };
  const std::string noReturn = escape(escapes::Marker(escapes::Family::Jis, jis::kNoReturn));
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;  // UTF-8
  } cases[] = {
      {"odd byte of a kanji before LF", "\x1B$BF|K\nnext\n",
       "日" + escape(escapes::Byte(escapes::Family::Jis, 'K')) + noReturn + "\nnext\n"},
      {"8-bit byte before CR LF", "\x1B$BF|\xB1\r\nnext\r\n",
       "日" + escape(escapes::Byte(escapes::Family::Jis, 0xB1)) + noReturn + "\r\nnext\r\n"},
      {"katakana still shifted at the line end", "\x1B$BF|\x1B(I12\nab\n", "日ｱｲ" + noReturn + "\nab\n"},
      {"SO katakana not shifted back", "\x1B$BF|\x1B(B\x0E\x31\nab\n",
       "日" + escape(escapes::Marker(escapes::Family::Jis, jis::kDesignateAscii)) +
           escape(escapes::Marker(escapes::Family::Jis, jis::kShiftOut)) + "ｱ\nab\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    int32_t codePage = 0;
    const DecodedFile file = Read(dir, c.bytes, codePage);
    EXPECT_EQ(codePage, cp::Jis) << c.name;
    EXPECT_EQ(file.text->view(), c.text) << c.name;
  }
}

// The whole file decides, not its first 512 bytes, on both roads (the file
// read whole and the file surveyed in blocks), and a split that neither
// reorders nor converts gives the bytes back.
TEST(JapaneseDetection, TheWholeFileDecides) {
  std::string head;  // 600 bytes and more of ASCII, LF lines
  for (int i = 0; i < 40; ++i) head += "an ASCII line, number " + std::to_string(i) + "\n";
  struct Case {
    const char* name;
    std::string bytes;
    int32_t headSays;  // what the first 512 bytes say
    int32_t codePage;
    std::string notText;
    bool exact;  // written back byte for byte (UTF-8 output gains a mark)
  } cases[] = {
      {"EUC-JP after an ASCII head", head + "\xA4\xB3\xA4\xF3\xA4\xCB\xA4\xC1\xA4\xCF\n", cp::Ansi, cp::EucJp, "",
       true},
      {"Shift_JIS after an ASCII head", head + "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\n", cp::Ansi, cp::ShiftJis, "",
       true},
      {"UTF-8 after an ASCII head", head + "\xE3\x81\x93\xE3\x82\x93\n", cp::Ansi, cp::Utf8, "", false},
      {"Latin-1 after an ASCII head", head + "caf\xE9 au lait\n", cp::Ansi, cp::Ansi, "", true},
      {"JIS after an ASCII head", head + "\x1B$B$3$s\x1B(B\n", cp::Ansi, cp::Jis, "", true},
      // EF 76 decides Shift_JIS; neither Japanese reading makes sense of it.
      {"Latin-1 the head takes for Shift_JIS", "na\xEFve caf\xE9 au lait\n", cp::ShiftJis, cp::Ansi, "", true},
      {"mostly Shift_JIS, a few bad bytes", "\x82\xA0\x82\xA2\x82\xA4\x85\x40\x82\xA6\r\n\x93\xFA\x96\x7B\xFF\r\n",
       cp::ShiftJis, cp::ShiftJis, "", true},
      {"mostly EUC-JP, a few bad bytes", "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xC7\xA4\xB9\xA1\n\xA4\xA2\xA4\xA4\x80\n",
       cp::EucJp, cp::EucJp, "", true},
      {"UTF-16LE without mark, ASCII first", Utf16(u"id,name\r\n1,東京\r\n2,大阪\r\n", false), cp::NotText,
       cp::Utf16LENoMark, "", true},
      {"UTF-16BE without mark", Utf16(u"id,name\r\n1,東京\r\n", true), cp::NotText, cp::Utf16BENoMark, "", true},
      // AC 4E (京) decides Shift_JIS before the first NUL byte.
      {"UTF-16LE without mark, Japanese first", Utf16(u"東京,大阪\r\nabc\r\n", false), cp::ShiftJis, cp::Utf16LENoMark,
       "", true},
      {"binary",
       std::string("\x7F"
                   "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0",
                   20),
       cp::NotText, cp::NotText, "a byte 0x02 at offset 4", false},
      {"NUL bytes that are not UTF-16", std::string("ab\0cd\0\0\0ef\n", 12), cp::NotText, cp::NotText,
       "a NUL byte at offset 2", false},
      // One NUL byte after a decision: its units would be a C1 control.
      {"Shift_JIS with a stray NUL byte", std::string("\x82\xA0\x00\x82\xA2\n", 6), cp::ShiftJis, cp::ShiftJis, "",
       true},
  };
  TempDir dir;
  for (const size_t block : {size_t{0}, size_t{4}, size_t{9}}) {
    SetTextBlockSizeForTesting(block);
    for (const Case& c : cases) {
      for (const bool streaming : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + ", block " + std::to_string(block) + (streaming ? ", streamed" : ""));
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
        EXPECT_EQ(DetectCodePage(bytes, static_cast<int32_t>(std::min<size_t>(c.bytes.size(), kDetectWindow))),
                  c.headSays);
        const std::string path = dir.write("in.txt", c.bytes);
        SplitSession session;
        session.setStreaming(streaming);
        Quiet quiet;
        ASSERT_EQ(session.load({path}, quiet), 1u) << quiet.reason;
        EXPECT_EQ(session.inputs()[0].codePage, c.codePage);
        EXPECT_EQ(session.inputs()[0].notText, c.notText);
        if (!c.exact) continue;
        const auto out = dir.path() / "out";
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        Writes w;
        w.folder = out.string() + "/";
        w.eol = session.outputLineBreak(LineBreakChoice::Same);
        session.run(session.plan(SplitMode::Files, 1), w, {});
        EXPECT_EQ(ReadAll((out / "out-1.txt").string()), c.bytes);
      }
    }
  }
  SetTextBlockSizeForTesting(0);
}

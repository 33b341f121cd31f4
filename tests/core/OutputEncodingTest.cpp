// Writing another code page than the input's: every pair of code pages, the
// byte-order mark as chosen, and lines that keep their own breaks.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "RecordingSplit.h"
#include "TestFiles.h"
#include "decoding/PieceDecoder.h"
#include "decoding/Utf8.h"
#include "session/SplitSession.h"
#include "split/OutputEncoder.h"

using namespace varnopel;
using namespace varnopel::test;

namespace {

std::string Encode(OutputEncoding encoding, const std::string& text) {
  OutputEncoder encoder(encoding);
  std::string out;
  encoder.begin(out);
  encoder.encode(text, out);
  encoder.end(out);
  return out;
}

bool Holds(int32_t codePage, const std::string& text) {
  const OutputEncoder encoder(codePage);
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    if (!encoder.holds(NextCodePoint(p, end))) return false;
  }
  return true;
}

size_t MarkSize(int32_t codePage, const std::string& bytes) {
  if (cp::IsUtf8(codePage)) return bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  if (cp::IsUtf16(codePage)) return bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0 ? 2 : 0;
  return 0;
}

// As the reader decodes a file of that code page.
std::string Decode(int32_t codePage, const std::string& bytes) {
  PieceDecoder decoder(codePage);
  return std::string(decoder.decode(std::string_view(bytes).substr(MarkSize(codePage, bytes))));
}

// The Japanese code pages read 〜 − ‖ as CP932 does (U+FF5E, U+FF0D,
// U+2225), and write their JIS-variant partners there too.
std::string FoldToCp932(std::string text) {
  const std::pair<std::string, std::string> variants[] = {
      {"\xE3\x80\x9C", "\xEF\xBD\x9E"}, {"\xE2\x88\x92", "\xEF\xBC\x8D"}, {"\xE2\x80\x96", "\xE2\x88\xA5"}};
  for (const auto& [from, to] : variants) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
      text.replace(at, from.size(), to);
  }
  return text;
}

struct Loaded : LoadEvents {};

}  // namespace

// Each code page's text (the lines of ASCII, kana and kanji, JIS-variant
// characters and Latin that it holds) converted by the run into every code
// page and back gives the same bytes, except that a Unicode input's
// JIS-variant characters come back from the Japanese code pages as their
// CP932 partners, as iconv's CP932 reads them; where the target cannot hold a character the
// check before writing says so.
TEST(OutputEncoding, EveryPairOfCodePagesRoundTrips) {
  const std::vector<std::string> lines = {
      "plain ASCII 123",
      "\xE3\x81\x8B\xE3\x81\xAA\xE3\x82\xAB\xE3\x83\x8A\xE6\xBC\xA2\xE5\xAD\x97",  // かなカナ漢字
      "\xE3\x80\x9C\xE2\x88\x92\xE2\x80\x96",                                      // 〜 − ‖
      "caf\xC3\xA9",                                                               // café
  };
  const OutputEncoding pages[] = {{cp::ShiftJis},      {cp::EucJp},   {cp::Jis},     {cp::Utf8},
                                  {cp::Utf8, false},   {cp::Utf16LE}, {cp::Utf16BE}, {cp::Utf16LENoMark},
                                  {cp::Utf16BENoMark}, {cp::Ansi}};
  for (const OutputEncoding& from : pages) {
    std::string text;
    for (const std::string& line : lines) {
      if (Holds(from.codePage, line)) text += line + "\r\n";
    }
    const std::string input = Encode(from, text);
    for (const OutputEncoding& to : pages) {
      for (const bool streamed : {false, true}) {
        SCOPED_TRACE(std::to_string(from.codePage) + (from.mark ? "+mark" : "") + " to " + std::to_string(to.codePage) +
                     (to.mark ? "+mark" : "") + (streamed ? ", streamed" : ""));
        TempDir dir;
        SplitSession session;
        session.setStreaming(streamed);
        Loaded events;
        ASSERT_EQ(session.load({dir.write("in.txt", input)}, events), 1u);
        ASSERT_EQ(cp::IsUtf8(session.codePage()) ? cp::Utf8 : session.codePage(),
                  cp::IsUtf8(from.codePage) ? cp::Utf8 : from.codePage);
        session.setOutputEncoding(to.codePage, to.mark ? SplitSession::Mark::With : SplitSession::Mark::Without);
        const bool holds = Holds(to.codePage, text);
        EXPECT_EQ(session.findUnwritable().count == 0, holds);
        if (!holds) continue;
        Writes w;
        w.folder = dir.path().string();
        w.eol = "";
        session.run(session.plan(SplitMode::Files, 1), w);
        const std::string written = ReadAll(w.pathFor(1));
        EXPECT_EQ(MarkSize(to.codePage, written) != 0, to.mark && OutputEncoding::MayHaveMark(to.codePage));
        const bool unicode = cp::IsUtf8(from.codePage) || cp::IsUtf16(from.codePage);
        const std::string back = Encode(from, Decode(to.codePage, written));
        const bool japanese = to.codePage == cp::ShiftJis || to.codePage == cp::EucJp || to.codePage == cp::Jis;
        EXPECT_EQ(back, unicode && japanese ? Encode(from, FoldToCp932(text)) : input);
      }
    }
  }
}

// Without a choice the window's encoding: the input's code page, UTF-8 and
// UTF-16 with a mark except UTF-16 read without one. Keep keeps the input's
// mark state.
TEST(OutputEncoding, TheMarkAsChosen) {
  struct Case {
    const char* name;
    std::string input;
    SplitSession::Mark mark;
    std::string output;
  };
  const std::string u16 = std::string("a\0\n\0", 4);
  const Case cases[] = {
      {"UTF-8, default", "\xE3\x81\x82\n", SplitSession::Mark::Default, "\xEF\xBB\xBF\xE3\x81\x82\n"},
      {"UTF-8, kept", "\xE3\x81\x82\n", SplitSession::Mark::Keep, "\xE3\x81\x82\n"},
      {"UTF-8 with mark, kept", "\xEF\xBB\xBF\xE3\x81\x82\n", SplitSession::Mark::Keep, "\xEF\xBB\xBF\xE3\x81\x82\n"},
      {"UTF-8 with mark, without", "\xEF\xBB\xBF\xE3\x81\x82\n", SplitSession::Mark::Without, "\xE3\x81\x82\n"},
      {"UTF-16 without mark, default", u16, SplitSession::Mark::Default, u16},
      {"UTF-16 without mark, with", u16, SplitSession::Mark::With, "\xFF\xFE" + u16},
      {"UTF-16 with mark, kept", "\xFF\xFE" + u16, SplitSession::Mark::Keep, "\xFF\xFE" + u16},
      {"Shift_JIS, with", "\x82\xA0\n", SplitSession::Mark::With, "\x82\xA0\n"},
  };
  for (const Case& c : cases) {
    for (const bool streamed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (streamed ? ", streamed" : ""));
      TempDir dir;
      SplitSession session;
      session.setStreaming(streamed);
      Loaded events;
      ASSERT_EQ(session.load({dir.write("in.txt", c.input)}, events), 1u);
      session.setOutputEncoding(SplitSession::kInputCodePage, c.mark);
      Writes w;
      w.folder = dir.path().string();
      w.eol = "\n";
      session.run(session.plan(SplitMode::Files, 1), w);
      EXPECT_EQ(ReadAll(w.pathFor(1)), c.output);
    }
  }
}

// Lines keep their own breaks, in memory and streamed, blocks and dealt,
// through a size plan too; a line without a break gets the input's only
// when another line follows it in its file.
TEST(OutputEncoding, LinesKeepTheirOwnBreaks) {
  struct Case {
    const char* name;
    std::string input;
    bool csv;
  };
  const Case cases[] = {
      {"mixed", "a\r\nb\nc\rd\r\ne", false},
      {"CR file ending in LF", "a\rb\rc\n", false},
      {"CSV", "h1,h2\r\n\"x\ny\",1\n\"p\rq\",2\r\nlast,3", true},
  };
  for (const Case& c : cases) {
    for (const bool streamed : {false, true}) {
      for (const SplitMode mode : {SplitMode::Files, SplitMode::Lines, SplitMode::Size}) {
        SCOPED_TRACE(std::string(c.name) + (streamed ? ", streamed" : "") + " mode " +
                     std::to_string(static_cast<int>(mode)));
        TempDir dir;
        SplitSession session;
        session.setStreaming(streamed);
        session.setCsv(c.csv);
        Loaded events;
        ASSERT_EQ(session.load({dir.write("in.txt", c.input)}, events), 1u);
        session.setOutputEncoding(SplitSession::kInputCodePage, SplitSession::Mark::Keep);
        const SplitPlan plan = mode == SplitMode::Size ? session.planBySize(4, "", {}).plan : session.plan(mode, 2);
        Writes w;
        w.folder = dir.path().string();
        session.run(plan, w);
        std::string joined;
        for (int64_t k = 1; k <= plan.files; ++k) joined += ReadAll(w.pathFor(k));
        EXPECT_EQ(joined, c.input);
      }
    }
  }
  // Dealt and reversed, a line without its break gets the input's where
  // another follows it.
  for (const bool streamed : {false, true}) {
    TempDir dir;
    SplitSession session;
    session.setStreaming(streamed);
    Loaded events;
    ASSERT_EQ(session.load({dir.write("in.txt", "a\r\nb\r\nc\r\nd")}, events), 1u);
    Writes w;
    w.folder = dir.path().string();
    w.deal = true;
    session.run(session.plan(SplitMode::Files, 2), w);
    EXPECT_EQ(ReadAll(w.pathFor(1)), "a\r\nc\r\n");
    EXPECT_EQ(ReadAll(w.pathFor(2)), "b\r\nd");
    if (!streamed) {
      session.reverse();
      w.deal = false;
      session.run(session.plan(SplitMode::Files, 1), w);
      EXPECT_EQ(ReadAll(w.pathFor(1)), "d\r\nc\r\nb\r\na\r\n");
    }
  }
}

// Files of at most a number of bytes, as written: byte-order marks, header
// lines and line breaks count, lines stay whole. The lines in memory and the
// lines read again from the files (with block edges everywhere) give the
// same files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RecordingSplit.h"
#include "TestFiles.h"
#include "decoding/TextBlockReader.h"
#include "session/SplitSession.h"

using namespace varnopel;
using varnopel::test::Quiet;
using varnopel::test::ReadAll;
using varnopel::test::TempDir;
using varnopel::test::Writes;

namespace {

// What one split by size left behind: each output file's contents in order, the numbers of lines
// that alone exceed the limit, and the header's size in bytes. The "a line longer than the size"
// case expects 1 for its second line, so these numbers start at zero.
struct Outcome {
  std::vector<std::string> files;
  std::vector<int64_t> oversized;  // line numbers
  int64_t headerBytes = 0;
};

// Loads one input, takes its first headerLines lines as the header, plans files of at most limit
// bytes, runs that plan, then reads back files 1 to plan.files. The header is taken and the output
// break settled before planning, because both count toward every file's size.
Outcome SplitBySize(const std::string& input, bool streaming, size_t headerLines, LineBreakChoice eol, int64_t limit,
                    const std::filesystem::path& out) {
  std::filesystem::create_directories(out);
  SplitSession session;
  session.setStreaming(streaming);
  Quiet quiet;
  session.load({input}, quiet);
  const std::vector<std::string_view> header = session.takeHeader(headerLines);
  Writes w;
  w.deal = true;  // ignored: sizes always cut blocks
  w.folder = out.string() + "/";
  w.eol = session.outputLineBreak(eol);
  const SizePlan sized = session.planBySize(limit, w.eol, header);
  session.run(sized.plan, w, header);
  Outcome o;
  for (int64_t k = 1; k <= sized.plan.files; ++k) o.files.push_back(ReadAll(w.pathFor(k)));
  for (const SizePlan::Oversized& line : sized.oversized) o.oversized.push_back(line.line);
  o.headerBytes = sized.headerBytes;
  return o;
}

// Writes each UTF-16 code unit low byte first. A character past U+FFFF is already two units in a
// u"" literal, so it takes four bytes here.
std::string Utf16LE(std::u16string_view text) {
  std::string s;
  for (const char16_t u : text) {
    s += static_cast<char>(u & 0xFF);
    s += static_cast<char>(u >> 8);
  }
  return s;
}

std::string Numbers(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += std::to_string(100 + i) + "\n";
  return s;
}

class SizePlanTest : public ::testing::Test {
 protected:
  // Sets the block size back to 0, which the loop also uses as one of its sizes, so a small size
  // left by one test does not reach the next.
  void TearDown() override { SetTextBlockSizeForTesting(0); }
};

}  // namespace

TEST_F(SizePlanTest, FilesHoldWholeLinesUpToTheSize) {
  struct Case {
    const char* name;
    std::string input;
    size_t header;
    LineBreakChoice eol;
    int64_t limit;
    std::vector<std::string> files;
    std::vector<int64_t> oversized = {};
  };
  const std::string bom = "\xEF\xBB\xBF";
  const std::string u16bom = "\xFF\xFE";
  // With a one-line header, the 5-byte "head\n" leaves 4 of the 9 bytes, room for a and b only; a
  // header larger than the size still gets one line per file. In the last case 12 lines make 48
  // bytes, and a 13th would make 52, over 50.
  const Case cases[] = {
      {"exact fit", "aaaa\nbbbb\ncccc\n", 0, LineBreakChoice::Same, 10, {"aaaa\nbbbb\n", "cccc\n"}},
      {"one byte over", "aaaa\nbbbb\ncccc\n", 0, LineBreakChoice::Same, 9, {"aaaa\n", "bbbb\n", "cccc\n"}},
      {"a line longer than the size",
       "ab\ncccccccc\nd\ne\n",
       0,
       LineBreakChoice::Same,
       5,
       {"ab\n", "cccccccc\n", "d\ne\n"},
       {1}},
      {"the last line without a break gets one", "aaaa\nbb", 0, LineBreakChoice::Same, 7, {"aaaa\n", "bb\n"}},
      {"line breaks change", "aaaa\r\nbbbb\r\ncc\r\n", 0, LineBreakChoice::Lf, 10, {"aaaa\nbbbb\n", "cc\n"}},
      {"the header counts in every file",
       "head\na\nb\nc\n",
       1,
       LineBreakChoice::Same,
       9,
       {"head\na\nb\n", "head\nc\n"}},
      {"a header larger than the size", "header\na\nb\n", 1, LineBreakChoice::Same, 5, {"header\na\n", "header\nb\n"}},
      {"the byte-order mark counts",
       bom + "ab\ncd\nef\n",
       0,
       LineBreakChoice::Same,
       9,
       {bom + "ab\ncd\n", bom + "ef\n"}},
      // 2 bytes of mark, 2 or 4 a character, 4 a CR LF.
      {"utf-16",
       Utf16LE(u"\uFEFFa\r\n\u3042\r\n\U0001D11E\r\nb\r\n"),
       0,
       LineBreakChoice::Same,
       14,
       {u16bom + Utf16LE(u"a\r\n\u3042\r\n"), u16bom + Utf16LE(u"\U0001D11E\r\n"), u16bom + Utf16LE(u"b\r\n")}},
      {"shift_jis, two bytes a character",
       "\x93\xfa\x96\x7b\r\n\x8c\xea\r\nab\r\n",
       0,
       LineBreakChoice::Same,
       10,
       {"\x93\xfa\x96\x7b\r\n\x8c\xea\r\n", "ab\r\n"}},
      {"blocks taken whole where they fit",
       Numbers(100),
       0,
       LineBreakChoice::Same,
       50,
       {Numbers(12), Numbers(24).substr(48), Numbers(36).substr(96), Numbers(48).substr(144), Numbers(60).substr(192),
        Numbers(72).substr(240), Numbers(84).substr(288), Numbers(96).substr(336), Numbers(100).substr(384)}},
  };
  TempDir dir;
  // Counts every run, so each of the eight runs per case gets its own output folder, and each case
  // gets its own input name.
  int set = 0;
  for (const Case& c : cases) {
    const std::string input = dir.write("in" + std::to_string(set) + ".txt", c.input);
    // Sizes 4, 7 and 16 put block edges inside lines, marks and two-byte characters. Every size,
    // loaded whole or streamed, must give the same files.
    for (const size_t block : {size_t{4}, size_t{7}, size_t{16}, size_t{0}}) {
      SetTextBlockSizeForTesting(block);
      for (const bool streaming : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + ", block " + std::to_string(block) + (streaming ? ", streamed" : ""));
        const Outcome o =
            SplitBySize(input, streaming, c.header, c.eol, c.limit, dir.path() / ("out" + std::to_string(set++)));
        EXPECT_EQ(o.files, c.files);
        EXPECT_EQ(o.oversized, c.oversized);
      }
    }
  }
}

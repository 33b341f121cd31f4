// The split by the values of a field: names fit for files, and the files
// the same bytes whichever way the lines come (in memory, read again from
// the inputs, from a reordering's temporary files) and however often a
// file is closed and taken up again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "RecordingSplit.h"
#include "TestFiles.h"
#include "decoding/TextBlockReader.h"
#include "session/SplitSession.h"
#include "split/ValueNames.h"

using namespace varnopel;
using varnopel::test::Quiet;
using varnopel::test::ReadAll;
using varnopel::test::TempDir;
using varnopel::test::Utf16;
using varnopel::test::Writes;

namespace {

using Files = std::map<std::string, std::string>;

Files Read(const std::filesystem::path& folder) {
  Files files;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    files[e.path().filename().string()] = ReadAll(e.path().string());
  }
  return files;
}

enum class Road { Held, Streamed, Spooled };

struct ColumnSetup {
  int field;
  size_t header;
  LineBreakChoice eol;
  size_t openFiles;  // 0: as many as the limit allows
};

// A session with the inputs loaded and the header taken, its lines on `road`.
struct Loaded {
  SplitSession session;
  std::vector<std::string_view> header;
  Loaded(const std::vector<std::string>& inputs, Road road, size_t headerLines, bool csv) {
    session.setStreaming(road != Road::Held);
    session.setCsv(csv);
    Quiet quiet;
    session.load(inputs, quiet);
    header = session.takeHeader(headerLines);
    if (road == Road::Spooled) {
      // Reversed twice through temporary files: the lines in their order again.
      session.setReorderMemory(1);
      std::mt19937_64 random;
      for (int i = 0; i < 2; ++i) session.reorderOnDisk(SplitSession::DiskStep::Reverse, SortOrder::Numeric, random);
    }
  }
};

// Splits by a field into `out`; the plan's counts, by file name, into `plan`.
Files ByColumn(const std::vector<std::string>& inputs, Road road, const ColumnSetup& s,
               const std::filesystem::path& out, bool csv, std::map<std::string, int64_t>* plan = nullptr) {
  std::filesystem::create_directories(out);
  Loaded loaded(inputs, road, s.header, csv);
  if (loaded.session.lineCount() == 0) return {};
  Writes w;
  w.eol = loaded.session.outputLineBreak(s.eol);
  ColumnSplit how;
  how.field = s.field;
  how.folder = out.string();
  how.name = "/in/out.txt";
  how.openFiles = s.openFiles;
  how.tempFolder = out.string();
  if (plan) {
    loaded.session.planByColumn(
        how, w,
        [&](const std::string& path, int64_t lines) {
          (*plan)[std::filesystem::path(path).filename().string()] = lines;
        },
        loaded.header);
  }
  const ColumnResult result = loaded.session.runByColumn(how, w, loaded.header);
  EXPECT_EQ(result.files, static_cast<int64_t>(Read(out).size()));
  return Read(out);
}

// The same lines split into one file.
std::string WholeSplit(const std::vector<std::string>& inputs, const ColumnSetup& s, const std::filesystem::path& out,
                       bool csv) {
  std::filesystem::create_directories(out);
  Loaded loaded(inputs, Road::Held, s.header, csv);
  Writes w;
  w.folder = out.string();
  w.eol = loaded.session.outputLineBreak(s.eol);
  loaded.session.run(loaded.session.plan(SplitMode::Files, 1), w, loaded.header);
  return ReadAll((out / "out-1.txt").string());
}

struct Input {
  const char* name;
  std::vector<std::string> files;
  bool csv = false;
};

// After the header line, every value comes back after another's.
const Input kInputs[] = {
    {"ascii, mixed breaks, no final break", {"k,1\r\nj,2\nk,3\r\nl,4\rj,5"}},
    {"utf-8 with mark", {"\xEF\xBB\xBFh\r\n\xE6\x9D\xB1,1\r\n\xE5\xA4\xA7,2\r\n\xE6\x9D\xB1,3\r\n"}},
    {"shift_jis", {"h\r\n\x93\x8c,1\r\n\x91\xe5,2\r\n\x93\x8c,3\r\n\x83\x7c,4\r\n\x91\xe5,5\r\n"}},
    {"euc-jp", {"h\n\xc5\xec,1\n\xc2\xe7,2\n\xc5\xec,3\n"}},
    {"jis", {"h\r\n\x1b$BEl\x1b(B,1\r\n\x1b$BBg\x1b(B,2\r\n\x1b$BEl\x1b(B,3\r\n"}},
    {"utf-16le",
     {Utf16({0xFEFF, 'h', 0x0D, 0x0A, 'a', ',', '1', 0x0D, 0x0A, 0x6771, ',', '2', 0x0D, 0x0A, 'a', ',', '3'}, false)}},
    // The first input's last line lacks a break: it gets one only when its
    // file goes on, however often that file was closed in between.
    {"several, breaks missing", {"a,1\nb,2", "a,3\r\nb,4\r\na,5"}},
    {"csv, breaks inside quotes", {"\"x\ny\",1\n\"z\",2\n\"x\ny\",3\r\n", "z,4"}, true},
};

class ColumnSplitRun : public ::testing::Test {
 protected:
  void TearDown() override { SetTextBlockSizeForTesting(0); }
};

}  // namespace

TEST(ValueNames, PartsFitForAFileName) {
  struct Case {
    std::string value;
    const char* part;
  } cases[] = {
      {"Tokyo", "Tokyo"},
      {"東京", "東京"},
      {"a/b", "a_b"},
      {"", "(empty)"},
      {".", "_"},
      {"..", "__"},
      {"...", "..."},
      {std::string("a\0b\tc\x7f", 6), "a_b_c_"},
      {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},  // U+FFFD as read
      {"x\xED\xA0\x80y", "x_y"},         // a lone surrogate
      {"\xF4\x90\x81\x82z", "_z"},       // a byte that did not decode
      {"\xF4\x91\x81\x80z", "z"},        // a marker: no text
      {"\xF4\x91\x81\x80", "(empty)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ValueNames::Part(c.value), c.part) << c.value;
}

// Values that would share a name get numbers, in the order first seen; a
// value taken up again finds its own file; a long value is cut before a
// character.
TEST(ValueNames, DifferentValuesNeverShareAFile) {
  ValueNames names(12);
  std::vector<std::string> made;
  const auto isMade = [&](const std::string& part) { return std::find(made.begin(), made.end(), part) != made.end(); };
  const auto name = [&](std::string_view value) {
    ValueNames::Named n = names.name(value, isMade);
    if (!n.made) made.push_back(n.part);
    return n.part + (n.made ? " again" : "") + (n.clashesWith.empty() ? "" : " after " + n.clashesWith);
  };
  EXPECT_EQ(name("a/b"), "a_b");
  EXPECT_EQ(name("a_b"), "a_b~2 after a/b");
  EXPECT_EQ(name("a_b~2"), "a_b~2~2 after a_b");
  EXPECT_EQ(name("a\tb"), "a_b~3 after a/b");
  EXPECT_EQ(name("a_b"), "a_b~2 again");
  EXPECT_EQ(name("a/b"), "a_b again");
  EXPECT_EQ(name("(empty)"), "(empty)");
  EXPECT_EQ(name(""), "(empty)~2 after (empty)");
  EXPECT_EQ(name("あいうえお"), "あいうえ");  // 15 bytes: four characters fit in 12
  EXPECT_EQ(name("あいうえか"), "あいう~2 after あいうえお");
  EXPECT_EQ(name("あいうえお"), "あいうえ again");
}

// Every line with the same value (a field no line has): the one file is
// what the split into one file writes, on every road, for every code page.
TEST_F(ColumnSplitRun, OneValueWritesWhatOneFileHolds) {
  TempDir dir;
  int set = 0;
  for (const Input& input : kInputs) {
    std::vector<std::string> paths;
    for (size_t i = 0; i < input.files.size(); ++i) {
      paths.push_back(dir.write(std::to_string(set) + "-" + std::to_string(i) + ".txt", input.files[i]));
    }
    for (const ColumnSetup& s :
         {ColumnSetup{9, 0, LineBreakChoice::Keep, 0}, ColumnSetup{9, 1, LineBreakChoice::Same, 0}}) {
      const auto base = dir.path() / ("out" + std::to_string(set++));
      const std::string whole = WholeSplit(paths, s, base / "whole", input.csv);
      for (const Road road : {Road::Held, Road::Streamed, Road::Spooled}) {
        SCOPED_TRACE(std::string(input.name) + ", header " + std::to_string(s.header) + ", road " +
                     std::to_string(static_cast<int>(road)));
        const Files files = ByColumn(paths, road, s, base / std::to_string(static_cast<int>(road)), input.csv);
        EXPECT_EQ(files, (Files{{"out-(empty).txt", whole}}));
      }
    }
  }
}

// Closing a file whenever another value comes, and taking it up again,
// writes the same bytes as keeping all open; on every road, with block
// edges everywhere. The plan names the same files, with their lines.
TEST_F(ColumnSplitRun, ClosingAndTakingUpAgainChangesNothing) {
  TempDir dir;
  int set = 0;
  for (const size_t block : {size_t{4}, size_t{0}}) {
    SetTextBlockSizeForTesting(block);
    for (const Input& input : kInputs) {
      std::vector<std::string> paths;
      for (size_t i = 0; i < input.files.size(); ++i) {
        paths.push_back(dir.write(std::to_string(set) + "-" + std::to_string(i) + ".txt", input.files[i]));
      }
      for (const LineBreakChoice eol : {LineBreakChoice::Keep, LineBreakChoice::Lf}) {
        const auto base = dir.path() / ("out" + std::to_string(set++));
        const ColumnSetup all{1, 1, eol, 0};
        const Files open = ByColumn(paths, Road::Held, all, base / "open", input.csv);
        EXPECT_GE(open.size(), 2u) << input.name;
        for (const Road road : {Road::Held, Road::Streamed, Road::Spooled}) {
          SCOPED_TRACE(std::string(input.name) + ", block " + std::to_string(block) + ", road " +
                       std::to_string(static_cast<int>(road)));
          std::map<std::string, int64_t> plan;
          const auto out = base / std::to_string(static_cast<int>(road));
          EXPECT_EQ(ByColumn(paths, road, ColumnSetup{1, 1, eol, 1}, out, input.csv, &plan), open);
          int64_t lines = 0;
          for (const auto& [name, count] : plan) {
            EXPECT_TRUE(open.count(name)) << name;
            lines += count;
          }
          EXPECT_EQ(plan.size(), open.size());
          EXPECT_EQ(lines, Loaded(paths, Road::Held, 1, input.csv).session.lineCount());
        }
      }
    }
  }
}

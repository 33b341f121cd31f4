// The split read from the files as it writes (streamed), read from them
// backwards (reversed), and read from the temporary files of a reordering
// past memory (spooled), against the split of the lines in memory: the same
// bytes for every mode, code page and line break, with block edges put
// everywhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "RecordingSplit.h"
#include "TestFiles.h"
#include "decoding/CsvRecords.h"
#include "decoding/TextBlockReader.h"
#include "session/SplitSession.h"
#include "split/LineStream.h"
#include "split/OutputFileName.h"

using namespace varnopel;
using varnopel::test::Quiet;
using varnopel::test::ReadAll;
using varnopel::test::TempDir;
using varnopel::test::Utf16;
using varnopel::test::Writes;

namespace {

struct RunSetup {
  SplitMode mode;
  int64_t value;
  bool deal;
  LineBreakChoice eol;
  size_t header;
  std::vector<int64_t> skipped;
  std::vector<std::string> eolByFile = {};
};

// Held and Reversed reverse the lines once, in memory and by reading the
// inputs backwards; Spooled reverses them twice, the second time through
// temporary files.
enum class Road { Held, HeldReversed, Streamed, Reversed, Spooled };

// Splits the inputs one way into `out` and returns the files written.
std::map<std::string, std::string> Split(const std::vector<std::string>& inputs, Road road, const RunSetup& s,
                                         const std::filesystem::path& out, bool csv = false) {
  std::filesystem::create_directories(out);
  SplitSession session;
  session.setStreaming(road != Road::Held && road != Road::HeldReversed);
  session.setCsv(csv);
  Quiet quiet;
  session.load(inputs, quiet);
  const std::vector<std::string_view> header = session.takeHeader(s.header);
  if (road == Road::HeldReversed) session.reverse();
  if (road == Road::Reversed || road == Road::Spooled) {
    session.setReorderMemory(1);
    std::mt19937_64 random;
    for (int i = road == Road::Spooled ? 2 : 1; i > 0; --i)
      session.reorderOnDisk(SplitSession::DiskStep::Reverse, SortOrder::Numeric, random);
  }
  std::map<std::string, std::string> files;
  if (session.lineCount() == 0) return files;
  Writes w;
  w.folder = out.string() + "/";
  w.deal = s.deal;
  w.eol = session.outputLineBreak(s.eol);
  w.eolByFile = s.eolByFile;
  w.skipped = s.skipped;
  const int64_t n = session.lineCount();
  const int64_t value = std::min(s.value, n);
  session.run(session.plan(s.mode, s.mode == SplitMode::Half ? value : std::max<int64_t>(1, value)), w, header);
  for (const auto& e : std::filesystem::directory_iterator(out)) {
    files[e.path().filename().string()] = ReadAll(e.path().string());
  }
  return files;
}

struct Input {
  const char* name;
  std::vector<std::string> files;
};

std::vector<Input> Inputs() {
  const std::string longLine(70, 'x');
  return {
      {"ascii crlf, long line, no final break", {"alpha\r\nbeta\r\n" + longLine + "\r\ngamma\r\ndelta"}},
      {"mixed line ends", {"a\rb\nc\r\nd\r\r\ne\n\n"}},
      {"cr file ending in lf", {"p\rq\rr\rs\n"}},
      {"utf-8 without mark", {"あいう\nえお\nかきくけこさしすせそ\nた\n"}},
      {"utf-8 with mark", {"\xEF\xBB\xBFone\r\n二\r\nthree\r\n四\r\n"}},
      {"shift_jis", {"\x93\xfa\x96\x7b\r\n\xb1\xb2\xb3\r\n\x82\xa0\x82\xa2\x82\xa4\r\n\x8a\xbf\x8e\x9a\r\nx\r\n"}},
      // ED 40 reads as a character that is written back as another code.
      {"shift_jis with a shared code", {"\x82\xa0\xed\x40\r\n\x82\xa2\r\nabc\r\n"}},
      {"euc-jp", {"\xc6\xfc\xcb\xdc\n\xa4\xa2\xa4\xa4\n\x8e\xb1\n"}},
      // Bytes no character reads as come back as they were.
      {"shift_jis, undecodable bytes", {"\x82\xa0\x82\xa2\r\n\x85\x40x\r\n\x82\xa4\xfd\r\n\x82\xa8\x82"}},
      {"euc-jp, undecodable bytes", {"\xc6\xfc\xcb\xdc\n\xa4\xa2\xa4\xa4\xa0\n\xa4\xff\n\x8e\xb1\n"}},
      {"jis", {"\x1b$B$\"$$\x1b(B\r\nabc\r\n\x1b$BF|\x1b(B\r\n"}},
      // Lines that stay shifted at their end keep that when reordered.
      {"jis, shifts of its own",
       {"\x1b$BF|\x1b(B\r\n\x1b$@F|\r\n\x1b(J\\a\x0e\x31\x0f \xb1\x1b$Z\r\n\x1b$BF| F|K\r\n"}},
      {"utf-16le",
       {Utf16({0xFEFF, 'a', 0x0D, 0x0A, 0xD83D, 0xDE00, 'b', 0x0D, 0x0A, 0xD800, 0x0D, 0x0A, 'c', 0x3042}, false) +
        "\x41"}},
      {"utf-16be", {Utf16({0xFEFF, 'x', 0x0A, 'y', 0x0A, 0x30A2, 0x0A}, true)}},
      {"several, the last decides", {"\x93\xfa\x96\x7b\r\nab\r\n", "c\nd\ne\n", "\xEF\xBB\xBF\x66\ng\n"}},
      {"not text and empty between", {"a\nb\n", std::string("\x01\x02\x03\x00", 4), "", "c\nd\n"}},
      // Decided past the first 512 bytes, or by the whole file.
      {"euc-jp after an ascii head",
       {std::string(40, 'h') + "\n" + longLine + "\n" + std::string(600, 'i') +
        "\n\xa4\xb3\xa4\xf3\n\xa4\xcb\xa4\xc1\n"}},
      {"latin-1 the head takes for shift_jis", {"na\xefve\ncaf\xe9 au lait\nx\n"}},
      {"utf-16le without mark", {Utf16({'a', 0x0D, 0x0A, 0x6771, 0x4EAC, 0x0D, 0x0A, 'b', 0x0D, 0x0A, 'c'}, false)}},
      {"utf-16be without mark", {Utf16({'x', 0x0A, 'y', 0x0A, 0x30A2, 0x0A, 0xD83D, 0xDE00, 0x0A}, true)}},
  };
}

// Quoted fields holding line breaks, "" and empty fields, with block edges
// inside quotes, inside CR LF pairs and inside characters; bytes of a quote
// that are not one (UTF-16 units, JIS two-byte text) must not count.
std::vector<Input> CsvInputs() {
  const std::string longField = "\"" + std::string(30, 'x') + "\r\n" + std::string(30, 'y') + "\"";
  return {
      {"csv lf, crlf inside a field, no final break",
       {"id,note\n1,\"a\r\nb\"\n2,\"say \"\"hi\"\"\"\n3,\"\"\n4,\"x\ny\",z"}},
      {"csv crlf, a record longer than a block", {"h1,h2\r\n" + longField + ",1\r\n2,\"\"\r\n\"\r\"\r\n"}},
      {"csv cr between records, lf inside", {"\"a\nb\"\r\"c\"\"\nd\"\rx\r"}},
      {"tab-separated utf-8", {"名前\t説明\n\"山田\"\t\"一行目\n二行目\"\n\"佐藤\"\t\"\"\n"}},
      {"shift_jis csv", {"\x93\xfa,\"\x96\x7b\r\n\x8a\xbf\"\r\n\"\x95\x5c\",x\r\n\x82\xa0\r\n"}},
      {"euc-jp csv", {"\xc6\xfc,\"\xcb\xdc\n\xa4\xa2\"\n\xa4\xa4\n"}},
      {"jis csv", {"\x1b$B$\"$$\x1b(B,\"a\r\n\x1b$BF|\x1b(B\"\r\nabc\r\n"}},
      {"utf-16le csv",
       {Utf16({0xFEFF, 'a', ',', '"', 0x2200, 0x0D, 0x0A, 0x4E22, '"', 0x0A, '"', '"', 0x0A, 'b', 0x0A}, false)}},
      {"utf-16be csv", {Utf16({0xFEFF, '"', 0x2200, 0x0A, 0x2222, '"', 0x0D, 0x0A, 'x', 0x0D, 0x0A}, true)}},
      {"several csv, the last decides", {"a,\"1\n2\"\n", "\"x\r\ny\"\r\nz\r\n"}},
      // Shifts the JIS reader takes otherwise than a plain reading of the
      // escapes would: the quotes are those of the decoded line.
      {"jis csv, single shifts", {"\x1b$B\x30\x21\x1b(B\r\na,\x1b.A\x1bN\"\r\nb\r\n\x1b.A\x1bN\"\r\nc\r\n"}},
      {"jis csv, an unknown two-byte set", {"\x1b$B\x30\x21\x1b(B\r\na,\x1b$Z\"\r\nb\"\r\nc\r\n"}},
      {"cr between records, lf at the end", {"id\r1,\"x\ny\"\n2,\"x\ny\"\n"}},
      {"stray quotes inside fields", {"id,size\n1,5\" disk\n2,3\" disk\n\"a\"b\"\nc\""}},
      {"a last record of many blocks without a break", {"h\n1,\"x\ny\"," + std::string(40, 'z')}},
      // ポ (83 7C) holds a '|' byte; the Shift_JIS reading is settled only
      // after the undecided first 512 bytes, so the records are counted again.
      {"pipes in shift_jis found late",
       {std::string(520, '\xb1') + "|x\r\n\x83\x7c\"a\r\nb\"\r\n\x83\x7c|\"c\r\nd\"\r\n"}},
      {"pipes in utf-8", {"名前|説明\nポ|\"a\nb\"\nポ\"c\nd\"\n"}},
  };
}

class StreamSplit : public ::testing::Test {
 protected:
  void TearDown() override { SetTextBlockSizeForTesting(0); }
};

}  // namespace

namespace {

void ExpectSameSplits(const std::vector<Input>& inputs, bool csv) {
  const RunSetup setups[] = {
      {SplitMode::Files, 3, false, LineBreakChoice::Same, 0, {}},
      {SplitMode::Files, 3, true, LineBreakChoice::Same, 0, {}},
      {SplitMode::Lines, 2, false, LineBreakChoice::Same, 0, {}},
      {SplitMode::Lines, 2, true, LineBreakChoice::Lf, 0, {}},
      {SplitMode::Half, 1, false, LineBreakChoice::CrLf, 0, {}},
      {SplitMode::Half, 4, true, LineBreakChoice::Same, 0, {}},
      {SplitMode::Files, 2, false, LineBreakChoice::Cr, 1, {}},
      {SplitMode::Files, 4, false, LineBreakChoice::Same, 0, {2}},
      {SplitMode::Files, 4, true, LineBreakChoice::Same, 1, {1, 3}},
      {SplitMode::Files, 2, false, LineBreakChoice::Lf, 0, {}},
  };
  TempDir dir;
  int set = 0;
  for (const Input& input : inputs) {
    std::vector<std::string> paths;
    for (size_t i = 0; i < input.files.size(); ++i) {
      paths.push_back(dir.write(std::to_string(set) + "-" + std::to_string(i) + ".txt", input.files[i]));
    }
    bool wrote = false;  // not failed on both roads alike
    for (const size_t block : {size_t{4}, size_t{5}, size_t{16}, size_t{0}}) {
      SetTextBlockSizeForTesting(block);
      for (size_t k = 0; k < std::size(setups); ++k) {
        SCOPED_TRACE(std::string(input.name) + ", block " + std::to_string(block) + ", setup " + std::to_string(k));
        const auto base = dir.path() / ("out" + std::to_string(set++));
        const auto held = Split(paths, Road::Held, setups[k], base / "held", csv);
        wrote |= !held.empty();
        EXPECT_EQ(Split(paths, Road::Streamed, setups[k], base / "streamed", csv), held);
        EXPECT_EQ(Split(paths, Road::Spooled, setups[k], base / "spooled", csv), held);
        EXPECT_EQ(Split(paths, Road::Reversed, setups[k], base / "reversed", csv),
                  Split(paths, Road::HeldReversed, setups[k], base / "held-reversed", csv));
      }
    }
    EXPECT_TRUE(wrote) << input.name;
  }
}

}  // namespace

TEST_F(StreamSplit, WritesWhatTheSplitInMemoryWrites) { ExpectSameSplits(Inputs(), false); }

TEST_F(StreamSplit, WritesWhatTheSplitInMemoryWritesForCsvRecords) { ExpectSameSplits(CsvInputs(), true); }

TEST_F(StreamSplit, SurveyCountsAndDetectsAsTheReaderDoes) {
  TempDir dir;
  std::vector<Input> inputs = Inputs();
  const std::vector<Input> csvInputs = CsvInputs();
  inputs.insert(inputs.end(), csvInputs.begin(), csvInputs.end());
  for (const size_t block : {size_t{4}, size_t{7}, size_t{0}}) {
    SetTextBlockSizeForTesting(block);
    for (const bool csv : {false, true}) {
      for (const Input& input : inputs) {
        for (const std::string& bytes : input.files) {
          SCOPED_TRACE(std::string(input.name) + ", block " + std::to_string(block) + (csv ? ", csv" : ""));
          const std::string path = dir.write("f.txt", bytes);
          SplitSession held, streamed;
          streamed.setStreaming(true);
          held.setCsv(csv);
          streamed.setCsv(csv);
          Quiet quiet;
          held.load({path}, quiet);
          streamed.load({path}, quiet);
          ASSERT_EQ(held.inputs().size(), streamed.inputs().size());
          if (held.inputs().empty()) continue;
          EXPECT_EQ(streamed.inputs()[0].codePage, held.inputs()[0].codePage);
          EXPECT_EQ(streamed.inputs()[0].lineBreak, held.inputs()[0].lineBreak);
          EXPECT_EQ(streamed.inputs()[0].lines, held.inputs()[0].lines);
          EXPECT_EQ(streamed.inputs()[0].records, held.inputs()[0].records);
          EXPECT_EQ(streamed.lineCount(), held.lineCount());
          EXPECT_EQ(streamed.lineBreak(), held.lineBreak());
          if (!csv) continue;
          // Records or not, the lines are those the file's own break cuts.
          SplitSession plain;
          plain.load({path}, quiet);
          EXPECT_EQ(held.inputs()[0].lines, plain.inputs()[0].lines);
        }
      }
    }
  }
}

// A quote still open at the end fails the load on both roads, naming the
// line where its record begins, before anything could be written.
TEST_F(StreamSplit, AQuoteNeverClosedFailsTheLoad) {
  struct Case {
    const char* name;
    std::string bytes;
    int64_t line;
  };
  const Case cases[] = {
      {"after a record with a line break inside", "h\n1,\"x\ny\"\n2,\"open\nz\n", 4},
      {"three quotes", "\"\"\"\r\n", 1},
      {"a doubled quote does not close", "a\r\n\"b\"\"\r\nc", 2},
      {"utf-16le", Utf16({0xFEFF, 'a', 0x0A, '"', 0x2200, 0x0A, 0x4E22}, false), 2},
      // The bytes of $" are a kana; only the last quote counts.
      {"jis", "\x1b$B$\"\x1b(B\n\"\n", 2},
      // Found by reading ahead, without taking the rest of the file in.
      {"a stray quote far from the end", "h\n1,\"x\n" + std::string(40, 'y') + "\n" + std::string(40, 'z'), 2},
  };
  TempDir dir;
  for (const size_t block : {size_t{4}, size_t{0}}) {
    SetTextBlockSizeForTesting(block);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", block " + std::to_string(block));
      const std::string path = dir.write("open.csv", c.bytes);
      for (const bool streaming : {false, true}) {
        SplitSession session;
        session.setStreaming(streaming);
        session.setCsv(true);
        Quiet quiet;
        EXPECT_EQ(session.load({path}, quiet), 0u);
        EXPECT_EQ(quiet.reason, CsvRecords::UnclosedQuote(c.line));
        EXPECT_EQ(session.lineCount(), 0);
      }
    }
  }
}

TEST_F(StreamSplit, FailsAsTheReaderFailsBeforeAnythingIsWritten) {
  TempDir dir;
  SetTextBlockSizeForTesting(4);
  // Valid UTF-8 up front, a broken sequence far behind the detection window,
  // with and without a mark.
  const std::string bad = "\xEF\xBB\xBF" + std::string(2000, 'a') + "\n\xE3\x81\n";
  const std::string badNoMark = "\xE3\x81\x82\n" + std::string(2000, 'a') + "\n\xE3\x81\n";
  for (const std::string& bytes : {bad, badNoMark}) {
    const std::string path = dir.write("bad.txt", bytes);
    SplitSession held, streamed;
    streamed.setStreaming(true);
    Quiet quiet;
    EXPECT_EQ(held.load({path}, quiet), 0u);
    EXPECT_EQ(streamed.load({path}, quiet), 0u);
    EXPECT_EQ(streamed.codePage(), held.codePage());
  }
}

TEST_F(StreamSplit, AChangedInputStopsTheRun) {
  TempDir dir;
  const std::string path = dir.write("in.txt", "a\nb\nc\nd\n");
  SplitSession session;
  session.setStreaming(true);
  Quiet quiet;
  session.load({path}, quiet);
  EXPECT_TRUE(session.changedInputs().empty());
  dir.write("in.txt", "a\nb\nchanged\nd\ne\n");
  EXPECT_EQ(session.changedInputs(), (std::vector<std::string>{path}));
  Writes w;
  w.folder = dir.path().string() + "/";
  w.eol = "\n";
  EXPECT_THROW(session.run(session.plan(SplitMode::Files, 2), w), InputChangedError);
  EXPECT_FALSE(std::filesystem::exists(OutputFileName(w.folder, "/in/out.txt", 1)));
}

// A break changed between two files of a run reaches the next file on every
// road, header included, also where a block is at hand and is cut again.
TEST_F(StreamSplit, ALineBreakChangedDuringARunTakesEffectAtTheNextFile) {
  TempDir dir;
  const std::string path = dir.write("in.txt", "h\na\r\nb\nc\rd\ne\nf");
  const RunSetup setup{SplitMode::Files, 3, false, LineBreakChoice::Same, 1, {}, {"\r\n", "", "\n"}};
  const std::map<std::string, std::string> expected = {
      {"out-1.txt", "h\r\na\r\nb\r\n"}, {"out-2.txt", "h\nc\rd\n"}, {"out-3.txt", "h\ne\nf\n"}};
  int set = 0;
  for (const size_t block : {size_t{4}, size_t{0}}) {
    SetTextBlockSizeForTesting(block);
    for (const Road road : {Road::Held, Road::Streamed, Road::Spooled}) {
      SCOPED_TRACE("block " + std::to_string(block) + ", road " + std::to_string(static_cast<int>(road)));
      EXPECT_EQ(Split({path}, road, setup, dir.path() / ("out" + std::to_string(set++))), expected);
    }
  }
}

TEST_F(StreamSplit, ACancelledDealKeepsNoFileAndBlocksKeepWhatWasWritten) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 100; ++i) text += std::to_string(i) + "\n";
  const std::string path = dir.write("in.txt", text);
  for (const bool deal : {false, true}) {
    SplitSession session;
    session.setStreaming(true);
    Quiet quiet;
    session.load({path}, quiet);
    Writes w;
    const auto out = dir.path() / (deal ? "dealt" : "blocks");
    std::filesystem::create_directories(out);
    w.folder = out.string() + "/";
    w.eol = "\n";
    w.deal = deal;
    w.cancelAfter = 30;
    const SplitResult r = session.run(session.plan(SplitMode::Files, 4), w);
    EXPECT_TRUE(r.canceled);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(out)) names.push_back(e.path().filename().string());
    if (deal) {
      EXPECT_TRUE(names.empty());
    } else {
      // The first file whole, the second up to the line that was being written.
      ASSERT_EQ(names.size(), 2u);
      EXPECT_EQ(ReadAll(OutputFileName(w.folder, "/in/out.txt", 2)).substr(0, 3), "25\n");
    }
  }
}

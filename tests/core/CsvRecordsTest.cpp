// CSV records as CSV readers cut them (Python's csv module, read leniently):
// a quote opens a quoted field only at the start of a field, so the
// delimiter, sniffed or given, decides where records end. Every expectation
// below is what csv.reader gives for the same text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingSplit.h"
#include "TestFiles.h"
#include "decoding/CsvRecords.h"
#include "decoding/TextBlockReader.h"
#include "session/SplitSession.h"

using namespace varnopel;
using varnopel::test::Quiet;
using varnopel::test::TempDir;
using varnopel::test::Utf16;

namespace {

struct Case {
  const char* name;
  std::string text;
  char delimiter;  // 0: sniffed
  std::vector<std::string> records;
};

std::vector<std::string> Records(std::string_view text, char delimiter) {
  std::vector<std::string> records;
  if (delimiter == 0) delimiter = CsvRecords::SniffDelimiter(text);
  const int64_t open = CsvRecords::ForEachRecord(
      text, "\n", delimiter, [&](size_t at, size_t length) { records.emplace_back(text.substr(at, length)); });
  EXPECT_EQ(open, 0);
  return records;
}

}  // namespace

TEST(CsvRecords, AQuoteOpensAFieldOnlyAtItsStart) {
  const Case cases[] = {
      {"one stray quote", "a,b\"c\nd\n", 0, {"a,b\"c", "d"}},
      {"stray quotes on two lines stay two records",
       "id,size\n1,5\" disk\n2,3\" disk\n",
       0,
       {"id,size", "1,5\" disk", "2,3\" disk"}},
      {"a quoted field with a break and doubled quotes", "\"x \"\"q\"\"\ny\",z\r\nw", 0, {"\"x \"\"q\"\"\ny\",z", "w"}},
      {"after the closing quote the field goes on, its quotes ordinary", "\"ab\"c\"d\ne\n", 0, {"\"ab\"c\"d", "e"}},
      {"a quote after a closed one does not open", "\"a\"b\"\nc\"\n", 0, {"\"a\"b\"", "c\""}},
      {"a blank before the quote", "a, \"b\nc\"\n", 0, {"a, \"b", "c\""}},
      {"an empty quoted field, then a quote that opens", "\"\",\"p\nq\"\n", 0, {"\"\",\"p\nq\""}},
      {"empty lines are records", "a\n\n\"\n\"\n", 0, {"a", "", "\"\n\""}},
      {"lone CRs end records too", "a\r\"b\rc\"\rd", 0, {"a", "\"b\rc\"", "d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Records(c.text, c.delimiter), c.records);
  }
}

// The sniffed delimiter is the most frequent of , tab ; | in the first
// record outside quoted fields, comma on a tie or when there is none; a
// given one overrides it.
TEST(CsvRecords, TheDelimiterIsSniffedOrGiven) {
  const Case cases[] = {
      {"tab sniffed", "a\t\"b,\nc\"\nd\n", 0, {"a\t\"b,\nc\"", "d"}},
      {"comma given to the same text", "a\t\"b,\nc\"\nd\n", ',', {"a\t\"b,", "c\"", "d"}},
      {"semicolon sniffed past commas in quotes",
       "\"x,y\";\"p,q\";r\n1;\"2\n3\";4\n",
       0,
       {"\"x,y\";\"p,q\";r", "1;\"2\n3\";4"}},
      {"comma given to the same text",
       "\"x,y\";\"p,q\";r\n1;\"2\n3\";4\n",
       ',',
       {"\"x,y\";\"p,q\";r", "1;\"2", "3\";4"}},
      {"pipe sniffed", "a|\"b\nc\"|d\n", 0, {"a|\"b\nc\"|d"}},
      {"a tie goes to the comma", "a,b;c\nd;\"e\nf\"\n", 0, {"a,b;c", "d;\"e", "f\""}},
      {"semicolon given", "a,b;c\nd;\"e\nf\"\n", ';', {"a,b;c", "d;\"e\nf\""}},
      {"none is a comma", "abc\nd,\"e\nf\"\n", 0, {"abc", "d,\"e\nf\""}},
      {"only the first record counts", "a;b\nc|d|e|f\n\"g|\nh\"\n", 0, {"a;b", "c|d|e|f", "\"g|\nh\""}},
      {"a first record over lines", "\"a\nb\";c;d\ne,\"f\ng\"\n", 0, {"\"a\nb\";c;d", "e,\"f", "g\""}},
      {"any ASCII character given", "a^\"b\nc\"\n", '^', {"a^\"b\nc\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Records(c.text, c.delimiter), c.records);
  }
  EXPECT_EQ(CsvRecords::SniffDelimiter(""), ',');
}

// The same records whatever the code page, read whole or streamed in blocks
// as small as four bytes, with the delimiter sniffed or given. Characters
// whose bytes hold a quote or a delimiter (a Shift_JIS second byte 0x7C,
// JIS two-byte text, UTF-16 units) are not one.
TEST(CsvRecords, EveryCodePageCutsTheSameRecords) {
  struct FileCase {
    const char* name;
    std::string bytes;
    char delimiter;
    std::vector<std::string> records;  // decoded
  };
  const std::string kana(520, '\xb1');  // halfwidth katakana: Shift_JIS or EUC-JP undecided
  const std::string kanaUtf8 = [] {
    std::string s;
    for (int i = 0; i < 520; ++i) s += "\xef\xbd\xb1";
    return s;
  }();
  const FileCase cases[] = {
      // ポ is 83 7C: its second byte is not a delimiter, so the quote after it is ordinary.
      {"shift_jis, given |", "\x83\x7c\"a\r\nb\"\r\n", '|', {"ポ\"a", "b\""}},
      {"shift_jis, sniffed |",
       "\x83\x7c|\x82\xa0|\"a\r\nb\"\r\n\x83\x7c\"c\r\nd\"\r\n",
       0,
       {"ポ|あ|\"a\r\nb\"", "ポ\"c", "d\""}},
      // Undecided for the first bytes, Shift_JIS only once the whole file is read.
      {"shift_jis found late", kana + "|x\r\n\x83\x7c\"a\r\nb\"\r\n", 0, {kanaUtf8 + "|x", "ポ\"a", "b\""}},
      {"utf-8, |", "名前|説明\nポ|\"a\nb\"\nポ\"c\nd\"\n", 0, {"名前|説明", "ポ|\"a\nb\"", "ポ\"c", "d\""}},
      // 日 is 46 7C in JIS.
      {"jis, |", "\x1b$BF|\x1b(B|\"a\r\nb\"\r\n\x1b$BF|\x1b(B\"c\r\nd\r\n", 0, {"日|\"a\r\nb\"", "日\"c", "d"}},
      // The bytes 22 and 3B of ∀ (2200) and 㬢 (3B22) are neither a quote nor a delimiter.
      {"utf-16le, ;",
       Utf16({0xFEFF, 'a', ';', 0x2200, '\n', 'b', ';', '"', 'c', '\n', 0x3B22, '"', ';', 'e'}, false),
       0,
       {"a;∀", "b;\"c\n㬢\";e"}},
      {"utf-16be, tab given", Utf16({0xFEFF, 'a', '\t', '"', '\n', 0x0922, '"'}, true), '\t', {"a\t\"\nढ\""}},
      {"euc-jp, |", "\xa4\xe8|\"a\nb\"\n", 0, {"よ|\"a\nb\""}},
  };
  TempDir dir;
  for (const size_t block : {size_t{4}, size_t{0}}) {
    SetTextBlockSizeForTesting(block);
    for (const FileCase& c : cases) {
      const std::string path = dir.write("in.csv", c.bytes);
      for (const bool streaming : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + ", block " + std::to_string(block) + (streaming ? ", streamed" : ""));
        SplitSession session;
        session.setStreaming(streaming);
        session.setCsv(true, c.delimiter);
        Quiet quiet;
        ASSERT_EQ(session.load({path}, quiet), 1u) << quiet.reason;
        EXPECT_EQ(session.lineCount(), static_cast<int64_t>(c.records.size()));
        if (streaming) continue;
        std::vector<std::string> records;
        for (size_t i = 0; i < session.lines().count(); ++i) records.emplace_back(session.lines()[i]);
        EXPECT_EQ(records, c.records);
      }
    }
  }
  SetTextBlockSizeForTesting(0);
}

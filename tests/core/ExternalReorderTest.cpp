// Reorderings through temporary files against the same reorderings in
// memory, with a budget so small that many runs, buckets and blocks are made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>

#include "TestFiles.h"
#include "split/FileError.h"
#include "split/HeldLines.h"
#include "split/SpooledLines.h"
#include "workspace/Compare.h"
#include "workspace/ExternalReorder.h"
#include "workspace/Reorder.h"

using namespace varnopel;
using varnopel::test::HeldText;
using varnopel::test::TempDir;

namespace {

using V = std::vector<std::string>;

// Lines with their breaks (CR LF, LF, CR, and none for the last), many of
// them repeated, with numbers, case and Japanese text.
std::string RandomText(uint64_t seed, int count) {
  std::mt19937_64 random(seed);
  const char* words[] = {"item", "Item", "東京", "大阪", "x", "", "10", "9", "010", "ｱ", "é", "Z"};
  const char* breaks[] = {"\n", "\r\n", "\r"};
  std::string text;
  for (int i = 0; i < count; ++i) {
    for (int w = static_cast<int>(random() % 4); w > 0; --w) text += words[random() % std::size(words)];
    if (random() % 3 == 0) text += std::to_string(random() % 50);
    if (i + 1 < count) text += breaks[random() % 9 / 7];  // mostly LF, some CR LF, no lone CR before an LF
  }
  return text;
}

// The lines as written with their own breaks.
V WithBreaks(const LineList& list) {
  V out;
  for (size_t i = 0; i < list.count(); ++i) out.emplace_back(list.withBreak(list[i]));
  return out;
}

V Read(const LineParts& parts) {
  const SpooledLines spooled({}, parts, false);
  const std::unique_ptr<LineSource> source = spooled.open(0, {}, true);
  V out;
  while (source->ready()) {
    bool raw = false;
    for (const std::string_view line : source->take(source->left(), raw)) out.emplace_back(line);
  }
  return out;
}

class ExternalReorder : public ::testing::Test {
 protected:
  // A budget far below the input's size.
  ReorderBudget Budget() const { return {int64_t{1} << 12, dir_.path().string(), {}}; }
  std::unique_ptr<LineSource> Source(const LineList& list) {
    held_.push_back(std::make_unique<HeldLines>(list, std::vector<std::string_view>{}));
    return held_.back()->open(0, {}, true);
  }
  bool TempFolderEmpty() const { return std::filesystem::is_empty(dir_.path()); }

  TempDir dir_;
  std::vector<std::unique_ptr<HeldLines>> held_;
};

}  // namespace

TEST_F(ExternalReorder, GivesWhatMemoryGives) {
  // The last has more runs than are merged at once.
  for (const auto& [seed, count] : std::vector<std::pair<uint64_t, int>>{{1, 30000}, {2, 30000}, {3, 150000}}) {
    const std::string text = RandomText(seed, count);
    const LineList list = HeldText(text);
    const auto n = static_cast<int64_t>(list.count());
    SCOPED_TRACE(seed);

    LineList reversed = HeldText(text);
    ReverseLines(reversed);
    EXPECT_EQ(Read(ReverseExternally(*Source(list), n, Budget())), WithBreaks(reversed));

    // In input order, as the command line gives it.
    LineList deduped = HeldText(text);
    const DedupResult removal = RemoveDuplicates(deduped, {});
    ReverseLines(deduped);
    int64_t removed = 0;
    EXPECT_EQ(
        Read(DedupExternally(*Source(list), *Source(list), n, static_cast<int64_t>(text.size()), Budget(), removed)),
        WithBreaks(deduped));
    EXPECT_EQ(removed, removal.removed);

    // Sorted, lines that rank equal in their input order (a stable sort).
    for (const SortOrder order : {SortOrder::Numeric, SortOrder::Dictionary}) {
      for (const bool descending : {false, true}) {
        const auto compare = order == SortOrder::Numeric ? CompareLogical : CompareOrdinal;
        std::vector<size_t> index(list.count());
        for (size_t i = 0; i < index.size(); ++i) index[i] = i;
        std::stable_sort(index.begin(), index.end(), [&](size_t a, size_t b) {
          return descending ? compare(list[b], list[a]) < 0 : compare(list[a], list[b]) < 0;
        });
        V expected;
        for (const size_t i : index) expected.emplace_back(list.withBreak(list[i]));
        EXPECT_EQ(Read(SortExternally(*Source(list), n, order, descending, Budget())), expected)
            << (order == SortOrder::Numeric ? "numeric" : "dictionary") << (descending ? " descending" : "");
      }
    }

    std::mt19937_64 random(seed);
    V shuffled = Read(ShuffleExternally(*Source(list), n, static_cast<int64_t>(text.size()), random, Budget()));
    V lines = WithBreaks(list);
    EXPECT_NE(shuffled, lines);
    std::sort(shuffled.begin(), shuffled.end());
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(shuffled, lines);
  }
  EXPECT_TRUE(TempFolderEmpty());
}

// Lines longer than any buffer of the files (the budget's or the reader's)
// come back whole, in their place among short ones.
TEST_F(ExternalReorder, LinesLongerThanEveryBufferComeBackWhole) {
  const std::string longLine(size_t{5} << 20, 'x');
  const std::string text = "b\n" + longLine + "\na\n" + longLine + "\nb";
  const LineList list = HeldText(text);
  const auto n = static_cast<int64_t>(list.count());
  const V lines = WithBreaks(list);
  EXPECT_EQ(Read(ReverseExternally(*Source(list), n, Budget())), V(lines.rbegin(), lines.rend()));
  int64_t removed = 0;
  EXPECT_EQ(
      Read(DedupExternally(*Source(list), *Source(list), n, static_cast<int64_t>(text.size()), Budget(), removed)),
      V(lines.begin(), lines.begin() + 3));
  EXPECT_EQ(Read(SortExternally(*Source(list), n, SortOrder::Dictionary, false, Budget())),
            (V{"a\n", "b\n", "b", lines[1], lines[3]}));
}

TEST_F(ExternalReorder, ShuffleIsUniform) {
  // Every order of four lines about equally often (chi-squared, 23 degrees
  // of freedom: 60 is passed by chance once in ten thousand).
  const LineList list = HeldText("a\nb\nc\nd\n");
  std::mt19937_64 random(7);
  std::map<V, int> seen;
  constexpr int kRuns = 2400;
  for (int i = 0; i < kRuns; ++i) ++seen[Read(ShuffleExternally(*Source(list), 4, 8, random, Budget()))];
  ASSERT_EQ(seen.size(), 24u);
  double chi2 = 0;
  for (const auto& [order, count] : seen) chi2 += (count - kRuns / 24.0) * (count - kRuns / 24.0) / (kRuns / 24.0);
  EXPECT_LT(chi2, 60.0);
}

TEST_F(ExternalReorder, ACancelStopsEveryReorderingAndLeavesNoFile) {
  const std::string text = RandomText(4, 100000);
  const LineList list = HeldText(text);
  const auto n = static_cast<int64_t>(list.count());
  ReorderBudget budget = Budget();
  int64_t last = -1;
  budget.poll = [&](int64_t done, int64_t total) {
    EXPECT_GT(done, last);
    EXPECT_LE(done, total);
    last = done;
    return done > n / 2;
  };
  std::mt19937_64 random(1);
  int64_t removed = 0;
  EXPECT_THROW(ReverseExternally(*Source(list), n, budget), ReorderCanceled);
  last = -1;
  EXPECT_THROW(SortExternally(*Source(list), n, SortOrder::Numeric, false, budget), ReorderCanceled);
  last = -1;
  EXPECT_THROW(DedupExternally(*Source(list), *Source(list), n, static_cast<int64_t>(text.size()), budget, removed),
               ReorderCanceled);
  last = -1;
  EXPECT_THROW(ShuffleExternally(*Source(list), n, static_cast<int64_t>(text.size()), random, budget), ReorderCanceled);
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(ExternalReorder, AFolderThatTakesNoFileIsAClearError) {
  const LineList list = HeldText("b\na\n");
  ReorderBudget budget = Budget();
  budget.folder = (dir_.path() / "missing").string();
  try {
    SortExternally(*Source(list), 2, SortOrder::Numeric, false, budget);
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.kind(), FileError::Kind::Temporary);
    EXPECT_EQ(std::string(e.what()),
              "cannot write a temporary file in " + budget.folder + ": No such file or directory");
  }
}

#include "workspace/KeyFields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <stdexcept>

#include "TestFiles.h"
#include "workspace/KeyedReorder.h"

using namespace varnopel;
using varnopel::test::LinesOf;

namespace {

using V = std::vector<std::string>;

V Strings(const LineList& list) {
  V out;
  for (size_t i = 0; i < list.count(); ++i) out.emplace_back(list[i]);
  return out;
}

V Values(const KeyFields& key, std::string_view record) {
  std::vector<char> bytes;
  key.appendKey(record, bytes);
  EXPECT_EQ(key.keySize(bytes.data()), bytes.size()) << record;
  V out;
  const char* at = bytes.data();
  for (size_t k = 0; k < key.fields().size(); ++k) out.emplace_back(KeyFields::NextValue(at));
  return out;
}

}  // namespace

TEST(KeyFields, ListsAreFieldNumbersFromOne) {
  EXPECT_EQ(KeyFields::ParseList("3"), std::vector<int>{3});
  EXPECT_EQ(KeyFields::ParseList("2,5"), (std::vector<int>{2, 5}));
  EXPECT_EQ(KeyFields::ParseList("5,2,5"), (std::vector<int>{5, 2, 5}));
  for (const char* bad : {"", "0", "1,0", "2,", ",2", "1,,2", "-1", "+1", " 1", "1 ", "a", "1-3", "99999999999"}) {
    EXPECT_THROW(KeyFields::ParseList(bad), std::invalid_argument) << bad;
  }
}

// Fields are cut as CsvRecords cuts them: a quote opens a quoted field only
// at the start of a field.
TEST(KeyFields, ValuesAreTheFieldsUnquoted) {
  struct Case {
    const char* record;
    std::vector<int> fields;
    char delimiter;
    V values;
  } cases[] = {
      {"a,b,c", {2}, ',', {"b"}},
      {"a,b,c", {3, 1}, ',', {"c", "a"}},
      {"a,b,c", {2, 2}, ',', {"b", "b"}},
      {"a,b", {3}, ',', {""}},  // missing
      {"", {1, 2}, ',', {"", ""}},
      {"a,", {2, 3}, ',', {"", ""}},
      {"\"x,y\",z", {1, 2}, ',', {"x,y", "z"}},
      {"\"say \"\"hi\"\"\",2", {1, 2}, ',', {"say \"hi\"", "2"}},
      {"\"\",b", {1, 2}, ',', {"", "b"}},
      {"\"ab\"cd\"e,f", {1, 2}, ',', {"abcd\"e", "f"}},  // after the closing quote, text as it is
      {"1,5\" disk,3", {2, 3}, ',', {"5\" disk", "3"}},  // not at a field's start: ordinary
      {"a,\"open,to \"\"the\"\" end", {2, 3}, ',', {"open,to \"the\" end", ""}},
      {"a;\"b;c\";d", {2, 3}, ';', {"b;c", "d"}},
      {"a,b\tc", {2}, '\t', {"c"}},
      {"\"multi\nline\",x", {1, 2}, ',', {"multi\nline", "x"}},
      {"東京,\"大阪,府\"", {2, 1}, ',', {"大阪,府", "東京"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Values(KeyFields(c.fields, c.delimiter), c.record), c.values) << c.record;
  }
  // A value of 128 bytes or more takes a longer length.
  const std::string longValue(300, 'x');
  EXPECT_EQ(Values(KeyFields({2, 1}, ','), "a," + longValue), (V{longValue, "a"}));
}

TEST(SortLinesByKey, ComparesTheFieldsInTheOrderGivenAndKeepsTies) {
  const V people = {"3,b,x", "10,a,y", "2,B,z", "10,b,w", "1,a,v"};
  struct Case {
    std::vector<int> fields;
    SortOrder order;
    bool descending;
    V input;
    V expected;
  } cases[] = {
      {{1}, SortOrder::Numeric, false, people, {"1,a,v", "2,B,z", "3,b,x", "10,a,y", "10,b,w"}},
      {{1}, SortOrder::Dictionary, false, people, {"1,a,v", "10,a,y", "10,b,w", "2,B,z", "3,b,x"}},
      // Numeric order ignores case: b and B tie and keep their order.
      {{2}, SortOrder::Numeric, false, people, {"10,a,y", "1,a,v", "3,b,x", "2,B,z", "10,b,w"}},
      {{2}, SortOrder::Dictionary, false, people, {"2,B,z", "10,a,y", "1,a,v", "3,b,x", "10,b,w"}},
      // Descending reverses the comparison only: ties still in input order.
      {{2}, SortOrder::Numeric, true, people, {"3,b,x", "2,B,z", "10,b,w", "10,a,y", "1,a,v"}},
      {{2, 1}, SortOrder::Numeric, false, people, {"1,a,v", "10,a,y", "2,B,z", "3,b,x", "10,b,w"}},
      {{2, 1}, SortOrder::Numeric, true, people, {"10,b,w", "3,b,x", "2,B,z", "10,a,y", "1,a,v"}},
      // Quoted values compare unquoted; a missing field is empty and first.
      {{2}, SortOrder::Dictionary, false, {"1,\"b,2\"", "2,a", "3", "4,\"a\""}, {"3", "2,a", "4,\"a\"", "1,\"b,2\""}},
      {{1}, SortOrder::Numeric, false, {}, {}},
  };
  for (const Case& c : cases) {
    LineList list = LinesOf(c.input);
    SortLinesByKey(list, KeyFields(c.fields, ','), c.order, c.descending);
    EXPECT_EQ(Strings(list), c.expected) << c.fields[0] << " " << c.descending;
  }
}

// Long lists go through every core and a merge; Japanese first fields have
// prefixes the comparison cannot trust. The result must be the plain stable
// sort by key, equal keys in input order.
TEST(SortLinesByKey, LongListsSortAsAPlainStableSort) {
  const V atoms = {"a",          "A", "b", "1", "01", "10", "\xE3\x81\x82", "\xEF\xBC\xA1", "\xF0\x9F\x98\x80",
                   "\"q,\"\"\"", ""};
  std::mt19937 random(7);
  V input;
  for (int i = 0; i < 150000; ++i) {
    std::string line;
    for (int f = 0; f < 3; ++f) {
      if (f > 0) line += ',';
      for (int n = static_cast<int>(random() % 3); n >= 0; --n) line += atoms[random() % atoms.size()];
    }
    line += ',';
    line += std::to_string(i);  // tells lines with equal keys apart
    input.push_back(line);
  }
  for (const SortOrder order : {SortOrder::Numeric, SortOrder::Dictionary}) {
    for (const bool descending : {false, true}) {
      const KeyFields key({2, 1}, ',');
      std::vector<std::vector<char>> keys(input.size());
      for (size_t i = 0; i < input.size(); ++i) key.appendKey(input[i], keys[i]);
      std::vector<size_t> order_(input.size());
      std::iota(order_.begin(), order_.end(), size_t{0});
      std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
        const int c = key.compareKeys(keys[a].data(), keys[b].data(), order);
        return descending ? c > 0 : c < 0;
      });
      V expected;
      for (const size_t i : order_) expected.push_back(input[i]);

      LineList list = LinesOf(input);
      SortLinesByKey(list, key, order, descending);
      EXPECT_TRUE(Strings(list) == expected) << static_cast<int>(order) << " " << descending;
    }
  }
}

TEST(RemoveDuplicatesByKey, KeepsTheFirstOfEachKeyInInputOrder) {
  struct Case {
    std::vector<int> fields;
    V input;
    V expected;
  } cases[] = {
      {{1}, {"x,1", "y,2", "x,3", "z,4", "y,5"}, {"x,1", "y,2", "z,4"}},
      {{2, 1}, {"x,1", "x,2", "x,1,other", "y,1"}, {"x,1", "x,2", "y,1"}},
      // Values are compared unquoted and byte for byte: case counts.
      {{1}, {"\"a,b\",1", "a,b", "\"a,b\"", "A,b"}, {"\"a,b\",1", "a,b", "A,b"}},
      // A missing field equals an empty one.
      {{3}, {"a", "b,c,", "d,e,f"}, {"a", "d,e,f"}},
      // Fields 1,2 of "a,bc" and "ab,c" differ, though their bytes run alike.
      {{1, 2}, {"a,bc", "ab,c"}, {"a,bc", "ab,c"}},
  };
  for (const Case& c : cases) {
    LineList list = LinesOf(c.input);
    const DedupResult result = RemoveDuplicatesByKey(list, KeyFields(c.fields, ','));
    EXPECT_EQ(Strings(list), c.expected) << c.input[0];
    EXPECT_EQ(result.removed, static_cast<int64_t>(c.input.size() - c.expected.size()));
  }
}

TEST(RemoveDuplicatesByKey, ACancelledRemovalLeavesTheList) {
  const V input = {"x,1", "x,2", "y,3", "x,4"};
  LineList list = LinesOf(input);
  const DedupResult result = RemoveDuplicatesByKey(list, KeyFields({1}, ','), [](int64_t i, bool) { return i == 2; });
  EXPECT_TRUE(result.canceled);
  EXPECT_EQ(Strings(list), input);
}

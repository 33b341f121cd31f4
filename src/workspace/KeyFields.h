#pragma once
// The key of a record for keyed sorting and duplicate removal: chosen
// fields, in the order given, found by the CSV rules (see CsvRecords) in
// UTF-8 text. A field's value is its text with the quotes taken off ("" read
// as one quote); a field the record lacks is empty.
//
// A key is made once per record into a byte string of its own (appendKey):
// each value's length as a base-128 number, then the value. Keys of the same
// KeyFields are equal bytes exactly when every key field is equal byte for
// byte, so they can be hashed and compared whole.
#include <cstddef>
#include <string_view>
#include <vector>

#include "workspace/Reorder.h"

namespace varnopel {

class KeyFields {
 public:
  // "3" or "2,5": field numbers from 1, compared in that order. Throws
  // std::invalid_argument saying what is wrong.
  static std::vector<int> ParseList(std::string_view text);

  // `fields` as ParseList gives them; `delimiter` one that
  // CsvRecords::ValidDelimiter takes.
  KeyFields(std::vector<int> fields, char delimiter);

  const std::vector<int>& fields() const { return fields_; }
  char delimiter() const { return delimiter_; }

  // Appends the key of `record` (one line or CSV record, without its break).
  void appendKey(std::string_view record, std::vector<char>& out) const;

  // The length of the key that starts at `key`.
  size_t keySize(const char* key) const;
  // The value at `at` in a key, moving `at` past it.
  static std::string_view NextValue(const char*& at) {
    size_t size = 0;
    for (int shift = 0;; shift += 7) {
      const auto byte = static_cast<unsigned char>(*at++);
      size |= static_cast<size_t>(byte & 0x7F) << shift;
      if (byte < 0x80) break;
    }
    const std::string_view value(at, size);
    at += size;
    return value;
  }
  // The first value of a key.
  static std::string_view FirstValue(const char* key) { return NextValue(key); }

  // Two keys compared value after value with the order's comparison
  // (CompareLogical or CompareOrdinal): negative, zero or positive.
  int compareKeys(const char* a, const char* b, SortOrder order) const;
  // The same with a comparison of one's own, compare(value, value).
  template <class Compare>
  int compareKeys(const char* a, const char* b, Compare&& compare) const {
    for (size_t k = 0; k < fields_.size(); ++k) {
      const std::string_view x = NextValue(a), y = NextValue(b);
      // Keys repeat a lot (a column of prefectures); equal bytes rank equal
      // in either order, without walking the characters.
      if (x == y) continue;
      const int c = compare(x, y);
      if (c != 0) return c;
    }
    return 0;
  }

  // Two records compared by their keys, made afresh on each call.
  int compare(std::string_view a, std::string_view b, SortOrder order) const;

 private:
  std::vector<int> fields_;
  // Positions in fields_, by field number: the order the fields are met in.
  std::vector<size_t> byNumber_;
  char delimiter_;
};

}  // namespace varnopel

#include "workspace/KeyFields.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <string>

#include "workspace/Compare.h"

namespace varnopel {

namespace {

// Where a field's value lies in its record.
struct RawField {
  const char* begin = nullptr;  // plain: the field; quoted: after the opening quote
  const char* end = nullptr;    // plain: the field's end; quoted: the closing quote (the record's end if none)
  const char* rest = nullptr;   // quoted: what follows the closing quote, up to restEnd
  const char* restEnd = nullptr;
  size_t pairs = 0;  // quoted: "" inside, each read as one quote
  size_t size() const { return static_cast<size_t>(end - begin) - pairs + static_cast<size_t>(restEnd - rest); }
};

const char* Find(const char* p, const char* end, char c) {
  const void* hit = std::memchr(p, c, static_cast<size_t>(end - p));
  return hit ? static_cast<const char*>(hit) : end;
}

// The field that starts at p; returns where it ends (at the delimiter or the
// record's end). A quote opens a quoted field only here, at its start;
// after the closing quote, the rest up to the delimiter is plain text.
const char* ReadField(const char* p, const char* end, char delimiter, RawField& field) {
  if (p == end || *p != '"') {
    const char* e = Find(p, end, delimiter);
    field = {p, e, e, e, 0};
    return e;
  }
  field.begin = ++p;
  field.pairs = 0;
  for (;;) {
    const char* q = Find(p, end, '"');
    if (q + 1 < end && q[1] == '"') {
      ++field.pairs;
      p = q + 2;
      continue;
    }
    field.end = q;
    if (q == end) {  // never closed: it runs to the end of the record
      field.rest = field.restEnd = end;
      return end;
    }
    field.rest = q + 1;
    field.restEnd = Find(field.rest, end, delimiter);
    return field.restEnd;
  }
}

void AppendSize(size_t size, std::vector<char>& out) {
  while (size >= 0x80) {
    out.push_back(static_cast<char>((size & 0x7F) | 0x80));
    size >>= 7;
  }
  out.push_back(static_cast<char>(size));
}

void AppendValue(const RawField& field, std::vector<char>& out) {
  AppendSize(field.size(), out);
  if (field.pairs == 0) {
    out.insert(out.end(), field.begin, field.end);
  } else {
    for (const char* p = field.begin; p < field.end; ++p) {
      out.push_back(*p);
      if (*p == '"') ++p;  // the second of a pair
    }
  }
  out.insert(out.end(), field.rest, field.restEnd);
}

}  // namespace

std::vector<int> KeyFields::ParseList(std::string_view text) {
  std::vector<int> fields;
  size_t at = 0;
  for (;;) {
    const size_t comma = std::min(text.find(',', at), text.size());
    const std::string_view item = text.substr(at, comma - at);
    int number = 0;
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), number);
    const bool digits = !item.empty() && item.find_first_not_of("0123456789") == std::string_view::npos;
    if (!digits || error != std::errc() || end != item.data() + item.size() || number < 1) {
      throw std::invalid_argument("expects field numbers from 1, separated by commas (3 or 2,5), not \"" +
                                  std::string(text) + "\"");
    }
    fields.push_back(number);
    if (comma == text.size()) return fields;
    at = comma + 1;
  }
}

KeyFields::KeyFields(std::vector<int> fields, char delimiter)
    : fields_(std::move(fields)), byNumber_(fields_.size()), delimiter_(delimiter) {
  std::iota(byNumber_.begin(), byNumber_.end(), size_t{0});
  std::stable_sort(byNumber_.begin(), byNumber_.end(), [this](size_t a, size_t b) { return fields_[a] < fields_[b]; });
}

void KeyFields::appendKey(std::string_view record, std::vector<char>& out) const {
  // The record is read once, up to the last field wanted; the values are
  // then written in the order of the list. Most keys have few fields.
  RawField local[8];
  std::vector<RawField> many;
  RawField* raw = local;
  if (fields_.size() > std::size(local)) {
    many.resize(fields_.size());
    raw = many.data();
  }
  const char* p = record.data();
  const char* const end = p + record.size();
  const RawField missing{end, end, end, end, 0};
  RawField last = missing;  // the field numbered `read`
  int read = 0;
  bool more = true;  // a field starts at p
  for (const size_t k : byNumber_) {
    const int wanted = fields_[k];
    while (read < wanted && more) {
      const char* e = ReadField(p, end, delimiter_, last);
      more = e < end;
      p = e + (more ? 1 : 0);
      ++read;
    }
    raw[k] = read == wanted ? last : missing;
  }
  for (size_t k = 0; k < fields_.size(); ++k) AppendValue(raw[k], out);
}

size_t KeyFields::keySize(const char* key) const {
  const char* at = key;
  for (size_t k = 0; k < fields_.size(); ++k) NextValue(at);
  return static_cast<size_t>(at - key);
}

int KeyFields::compareKeys(const char* a, const char* b, SortOrder order) const {
  return order == SortOrder::Numeric ? compareKeys(a, b, CompareLogical) : compareKeys(a, b, CompareOrdinal);
}

int KeyFields::compare(std::string_view a, std::string_view b, SortOrder order) const {
  std::vector<char> x, y;
  appendKey(a, x);
  appendKey(b, y);
  return compareKeys(x.data(), y.data(), order);
}

}  // namespace varnopel

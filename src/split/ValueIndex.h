#pragma once
// Items found by a text they hold, looked up for every line of a split by
// value: open addressing over a table of a few hundred, the texts compared
// only where their hashes are equal. A text of up to eight bytes is
// compared in the table itself, without a look at the item's memory.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace varnopel {

template <class T>
class ValueIndex {
 public:
  // For at most `most` items at once.
  explicit ValueIndex(size_t most) {
    size_t size = 16;
    while (size < 2 * most) size *= 2;
    entries_.resize(size);
    mask_ = size - 1;
  }

  T* find(std::string_view key) const {
    const uint64_t hash = Hash(key);
    const uint64_t head = Head(key);
    for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
      const Entry& e = entries_[at];
      if (!e.item) return nullptr;
      if (e.hash == hash && e.head == head && e.key.size() == key.size() && (key.size() <= 8 || Same(e.key, key))) {
        return e.item;
      }
    }
  }
  // `key` lies in the item and lasts as long as it is here.
  void insert(std::string_view key, T* item) {
    const uint64_t hash = Hash(key);
    size_t at = hash & mask_;
    while (entries_[at].item) at = (at + 1) & mask_;
    entries_[at] = {hash, Head(key), key, item};
  }
  void erase(std::string_view key) {
    const uint64_t hash = Hash(key);
    size_t at = hash & mask_;
    while (entries_[at].item && !(entries_[at].hash == hash && Same(entries_[at].key, key))) at = (at + 1) & mask_;
    if (!entries_[at].item) return;
    // Entries after it that it kept from their home move back into place.
    for (size_t next = (at + 1) & mask_; entries_[next].item; next = (next + 1) & mask_) {
      const size_t home = entries_[next].hash & mask_;
      if (((next - home) & mask_) >= ((next - at) & mask_)) {
        entries_[at] = entries_[next];
        at = next;
      }
    }
    entries_[at] = {};
  }

 private:
  struct Entry {
    uint64_t hash = 0;
    uint64_t head = 0;  // Head(key)
    std::string_view key;
    T* item = nullptr;
  };

  // The first eight bytes; of a shorter text, a word that its bytes (of
  // that length) are alone to give.
  static uint64_t Head(std::string_view s) {
    if (s.size() >= 8) {
      uint64_t w;
      std::memcpy(&w, s.data(), 8);
      return w;
    }
    return Short(s.data(), s.size());
  }
  // Fewer than eight bytes in two loads at most, without a loop: they may
  // overlap, all being read for every length.
  static uint64_t Short(const char* p, size_t n) {
    if (n >= 4) {
      uint32_t a, b;
      std::memcpy(&a, p, 4);
      std::memcpy(&b, p + n - 4, 4);
      return uint64_t{a} << 32 | b;
    }
    if (n == 0) return 0;
    const auto byte = [p](size_t k) { return uint64_t{static_cast<unsigned char>(p[k])}; };
    return byte(0) << 16 | byte(n / 2) << 8 | byte(n - 1);
  }

  // Short texts are compared a word or two at a time, without a call.
  static bool Same(std::string_view a, std::string_view b) {
    const size_t n = a.size();
    if (n != b.size()) return false;
    const auto word = [](const char* p) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      return w;
    };
    if (n >= 8 && n <= 16) {
      return word(a.data()) == word(b.data()) && word(a.data() + n - 8) == word(b.data() + n - 8);
    }
    if (n >= 4 && n < 8) {
      const auto half = [](const char* p) {
        uint32_t w;
        std::memcpy(&w, p, 4);
        return w;
      };
      return half(a.data()) == half(b.data()) && half(a.data() + n - 4) == half(b.data() + n - 4);
    }
    return n == 0 || std::memcmp(a.data(), b.data(), n) == 0;
  }

  // Eight bytes at a time: the values of a column are short.
  static uint64_t Hash(std::string_view s) {
    uint64_t h = 0x9E3779B97F4A7C15u ^ s.size();
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
      uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      h = (h ^ w) * 0xBF58476D1CE4E5B9u;
      h ^= h >> 31;
    }
    // The length is in the hash already.
    const uint64_t w = Short(s.data() + i, s.size() - i);
    // Every byte must reach the low bits, which choose the place.
    h ^= w;
    h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDu;
    h = (h ^ (h >> 33)) * 0xC4CEB9FE1A85EC53u;
    return h ^ (h >> 33);
  }

  std::vector<Entry> entries_;
  size_t mask_ = 0;
};

}  // namespace varnopel

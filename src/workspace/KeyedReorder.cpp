#include "workspace/KeyedReorder.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "workspace/Compare.h"

namespace varnopel {

namespace {

using Line = LineList::Line;
using LineCompare = int (*)(std::string_view, std::string_view);
using MakeKey = bool (*)(std::string_view, uint64_t&);

// Runs work(part, begin, end) over [0, count) in `parts` parts side by side.
// An exception in any part is rethrown here once all have ended.
template <class Work>
void InParts(size_t count, size_t parts, Work work) {
  std::vector<std::exception_ptr> failures(parts);
  auto guarded = [&](size_t part) {
    try {
      work(part, count * part / parts, count * (part + 1) / parts);
    } catch (...) {
      failures[part] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  for (size_t part = 1; part < parts; ++part) {
    try {
      threads.emplace_back(guarded, part);
    } catch (const std::system_error&) {  // no thread to be had: do it here
      guarded(part);
    }
  }
  guarded(0);
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

// One part per core, for lists long enough to be worth a thread.
size_t PartsFor(size_t count) {
  return count < 100000 ? 1 : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 16);
}

// Stable on every core: the parts are sorted side by side, then merged in
// pairs (std::merge takes the left run's element first on ties).
template <class T, class Less>
void ParallelStableSort(std::vector<T>& v, Less less) {
  const size_t parts = PartsFor(v.size());
  std::vector<size_t> bounds;
  for (size_t p = 0; p <= parts; ++p) bounds.push_back(v.size() * p / parts);
  InParts(parts, parts, [&](size_t, size_t p, size_t) {
    std::stable_sort(v.begin() + static_cast<ptrdiff_t>(bounds[p]), v.begin() + static_cast<ptrdiff_t>(bounds[p + 1]),
                     less);
  });
  if (parts < 2) return;
  std::vector<T> other(v.size());
  std::vector<T>* from = &v;
  std::vector<T>* to = &other;
  while (bounds.size() > 2) {
    const size_t runs = bounds.size() - 1;
    InParts((runs + 1) / 2, (runs + 1) / 2, [&](size_t, size_t pair, size_t) {
      const auto at = [](std::vector<T>* w, size_t i) { return w->begin() + static_cast<ptrdiff_t>(i); };
      const size_t lo = bounds[2 * pair], mid = bounds[std::min(2 * pair + 1, runs)],
                   hi = bounds[std::min(2 * pair + 2, runs)];
      std::merge(at(from, lo), at(from, mid), at(from, mid), at(from, hi), at(to, lo), less);
    });
    std::vector<size_t> merged;
    for (size_t i = 0; i < bounds.size(); i += 2) merged.push_back(bounds[i]);
    if (merged.back() != bounds.back()) merged.push_back(bounds.back());
    bounds = std::move(merged);
    std::swap(from, to);
  }
  if (from != &v) v.swap(other);
}

// The key of every line, made once: each part of the list writes its keys
// into an arena of its own, and keyAt(i) points at line i's.
class LineKeys {
 public:
  // each(i, key) is called for each line once its key is made.
  template <class Each>
  LineKeys(const std::vector<Line>& v, const KeyFields& fields, Each each) : at_(v.size()) {
    const size_t parts = PartsFor(v.size());
    arenas_.resize(parts);
    InParts(v.size(), parts, [&](size_t part, size_t begin, size_t end) {
      std::vector<char>& arena = arenas_[part];
      // Offsets while the arena grows, addresses once it is done.
      for (size_t i = begin; i < end; ++i) {
        at_[i] = arena.size();
        fields.appendKey(v[i].view(), arena);
      }
      const auto base = reinterpret_cast<uintptr_t>(arena.data());
      for (size_t i = begin; i < end; ++i) {
        at_[i] += base;
        each(i, keyAt(i));
      }
    });
  }
  const char* keyAt(size_t i) const { return reinterpret_cast<const char*>(at_[i]); }

 private:
  std::vector<std::vector<char>> arenas_;
  std::vector<uintptr_t> at_;
};

// What the sort moves: an eight-byte prefix key of the first field (see
// OrdinalKey, LogicalKey) and the line's position. Records whose prefixes
// differ are ordered by them alone, as the fields would order them; equal
// or untrusted prefixes fall back to comparing the keys.
template <class Index>
struct Record {
  uint64_t prefix;
  Index index;  // top bit: the prefix may not be used
} __attribute__((packed));

template <class Index, LineCompare compareValues>
void SortByKey(std::vector<Line>& v, const KeyFields& fields, bool descending, MakeKey makePrefix) {
  constexpr Index kNoPrefix = Index{1} << (sizeof(Index) * 8 - 1);
  std::vector<Record<Index>> records(v.size());
  LineKeys keys(v, fields, [&](size_t i, const char* key) {
    uint64_t prefix = 0;
    const bool usable = makePrefix(KeyFields::FirstValue(key), prefix);
    records[i] = {prefix, static_cast<Index>(i) | (usable ? 0 : kNoPrefix)};
  });
  const auto ascending = [&](const Record<Index>& a, const Record<Index>& b) {
    if (a.prefix != b.prefix && ((a.index | b.index) & kNoPrefix) == 0) return a.prefix < b.prefix ? -1 : 1;
    return fields.compareKeys(keys.keyAt(a.index & ~kNoPrefix), keys.keyAt(b.index & ~kNoPrefix), compareValues);
  };
  if (descending) {
    ParallelStableSort(records, [&](const Record<Index>& a, const Record<Index>& b) { return ascending(b, a) < 0; });
  } else {
    ParallelStableSort(records, [&](const Record<Index>& a, const Record<Index>& b) { return ascending(a, b) < 0; });
  }

  std::vector<Line> sorted(v.size());
  InParts(v.size(), PartsFor(v.size()), [&](size_t, size_t begin, size_t end) {
    constexpr size_t kAhead = 16;  // the reads are independent: let them overlap
    for (size_t i = begin; i < end; ++i) {
      if (i + kAhead < end) __builtin_prefetch(&v[records[i + kAhead].index & ~kNoPrefix]);
      sorted[i] = v[records[i].index & ~kNoPrefix];
    }
  });
  v.swap(sorted);
}

template <LineCompare compareValues>
void SortByKey(std::vector<Line>& v, const KeyFields& fields, bool descending, MakeKey makePrefix) {
  if (v.size() < 2) return;
  if (v.size() < (size_t{1} << 31)) SortByKey<uint32_t, compareValues>(v, fields, descending, makePrefix);
  else SortByKey<uint64_t, compareValues>(v, fields, descending, makePrefix);
}

// Marks the lines whose key repeats an earlier one; false when polled to
// stop. Only the first key of each value is kept, in one arena; the table
// holds a hash tag and the number of that key + 1 (0: empty), so a probe
// reaches the arena only when the tags agree.
template <class Id>
bool MarkRepeated(const std::vector<Line>& v, const KeyFields& fields, std::vector<bool>& repeated, DedupResult& result,
                  const std::function<bool(int64_t, bool)>& poll) {
  struct Slot {
    uint32_t tag;
    Id id;
  };
  size_t capacity = 16;
  while (capacity < v.size() + v.size() / 2) capacity *= 2;
  std::vector<Slot> slots(capacity, Slot{0, 0});
  const size_t mask = capacity - 1;
  std::vector<char> arena;
  std::vector<size_t> starts;  // of each distinct key in the arena
  std::vector<char> key;
  const std::hash<std::string_view> hasher;
  for (size_t i = 0; i < v.size(); ++i) {
    key.clear();
    fields.appendKey(v[i].view(), key);
    const std::string_view k(key.data(), key.size());
    const size_t hash = hasher(k);
    const auto tag = static_cast<uint32_t>(static_cast<uint64_t>(hash) >> 32);
    bool seen = false;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const Slot entry = slots[slot];
      if (entry.id == 0) {
        slots[slot] = {tag, static_cast<Id>(starts.size() + 1)};
        starts.push_back(arena.size());
        arena.insert(arena.end(), key.begin(), key.end());
        break;
      }
      if (entry.tag != tag) continue;
      const size_t d = static_cast<size_t>(entry.id - 1);
      const size_t end = d + 1 < starts.size() ? starts[d + 1] : arena.size();
      if (std::string_view(arena.data() + starts[d], end - starts[d]) == k) {
        seen = true;
        break;
      }
    }
    if (seen) {
      repeated[i] = true;
      ++result.removed;
    }
    if (poll && poll(static_cast<int64_t>(i), seen)) return false;
  }
  return true;
}

}  // namespace

void SortLinesByKey(LineList& list, const KeyFields& key, SortOrder order, bool descending) {
  if (order == SortOrder::Dictionary) SortByKey<CompareOrdinal>(list.lines(), key, descending, OrdinalKey);
  else SortByKey<CompareLogical>(list.lines(), key, descending, LogicalKey);
}

DedupResult RemoveDuplicatesByKey(LineList& list, const KeyFields& key,
                                  const std::function<bool(int64_t, bool)>& poll) {
  auto& v = list.lines();
  DedupResult result;
  result.before = static_cast<int64_t>(v.size());
  std::vector<bool> repeated(v.size(), false);
  const bool marked = v.size() < UINT32_MAX ? MarkRepeated<uint32_t>(v, key, repeated, result, poll)
                                            : MarkRepeated<uint64_t>(v, key, repeated, result, poll);
  if (!marked) {
    result.canceled = true;
    return result;  // nothing was moved yet
  }
  size_t kept = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    if (!repeated[i]) v[kept++] = v[i];
  }
  v.resize(kept);
  return result;
}

}  // namespace varnopel

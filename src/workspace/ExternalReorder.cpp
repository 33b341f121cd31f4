#include "workspace/ExternalReorder.h"

#include <algorithm>
#include <cstring>
#include <queue>
#include <system_error>
#include <thread>

#include "workspace/Compare.h"

namespace varnopel {

namespace {

// Counts the work and polls for a cancel every so many lines.
class Work {
 public:
  Work(const ReorderBudget& budget, int64_t total) : budget_(budget), total_(std::max<int64_t>(total, 1)) {}
  void step() {
    ++done_;
    if ((done_ & 0x3FFF) == 0) poll();
  }
  void poll() const {
    if (budget_.poll && budget_.poll(std::min(done_, total_), total_)) throw ReorderCanceled{};
  }

 private:
  const ReorderBudget& budget_;
  int64_t total_;
  int64_t done_ = 0;
};

// Calls visit(line, breakBytes) for every line of the source, with its break.
template <class Visit>
void EachLine(LineSource& in, Visit visit) {
  in.setBreak({}, true);
  while (in.ready()) {
    bool raw = false;
    for (const std::string_view line : in.take(in.left(), raw)) visit(line, BreakBytes(line));
  }
}

// Lines held in memory up to a share of the budget: their bytes in one
// block, and where each lies.
class Block {
 public:
  // Half the memory for the bytes, half for the lines, each of which costs
  // `perLine` beside its bytes.
  Block(int64_t memory, size_t perLine)
      : bytes_(static_cast<size_t>(std::max<int64_t>(memory / 2, 1 << 16))),
        lines_(std::max<size_t>(static_cast<size_t>(memory / 2) / perLine, 1024)) {
    text_.reserve(bytes_);
    spans_.reserve(lines_);
  }
  // The lines of one file, held whole.
  explicit Block(const LineFile& file)
      : bytes_(static_cast<size_t>(file.bytes())), lines_(static_cast<size_t>(file.count())) {
    text_.reserve(bytes_);
    spans_.reserve(lines_);
  }
  struct Span {
    uint64_t at;
    uint32_t size;
    uint32_t breakBytes;
  };
  // False when the line does not fit beside those held (one line always
  // does, and every line when `always`).
  bool add(std::string_view line, size_t breakBytes, bool always = false) {
    if (!always && !spans_.empty() && (text_.size() + line.size() > bytes_ || spans_.size() >= lines_)) return false;
    spans_.push_back({text_.size(), static_cast<uint32_t>(line.size()), static_cast<uint32_t>(breakBytes)});
    text_ += line;
    return true;
  }
  bool empty() const { return spans_.empty(); }
  size_t count() const { return spans_.size(); }
  std::string_view line(const Span& s) const { return {text_.data() + s.at, s.size}; }
  std::string_view text(const Span& s) const { return {text_.data() + s.at, s.size - s.breakBytes}; }
  std::vector<Span>& spans() { return spans_; }
  void clear() {
    text_.clear();
    spans_.clear();
  }
  // Writes the lines in the order of `spans` to a new file.
  std::shared_ptr<LineFile> write(const std::string& folder) const {
    auto file = std::make_shared<LineFile>(folder);
    for (const Span& s : spans_) file->add(line(s), s.breakBytes);
    file->finish();
    return file;
  }

 private:
  size_t bytes_;
  size_t lines_;
  std::string text_;
  std::vector<Span> spans_;
};

// Buckets for a pass that spreads the lines: each should hold what fits in
// about a quarter of the budget, and they are never so many that their
// buffers crowd it out or the descriptors run short.
size_t BucketCount(int64_t bytes, int64_t memory) {
  return static_cast<size_t>(std::clamp<int64_t>(bytes * 4 / std::max<int64_t>(memory, 1) + 1, 2, 256));
}

size_t BucketBuffer(size_t buckets, int64_t memory) {
  return std::clamp<size_t>(static_cast<size_t>(memory) / 4 / buckets, 4096, size_t{1} << 20);
}

// A hash of a text, eight bytes a step: both halves mixed well, as the
// buckets take the high half and the set below the low.
uint64_t HashText(std::string_view text) {
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15u;
  uint64_t h = text.size() * kMul;
  const char* p = text.data();
  size_t left = text.size();
  for (; left >= 8; p += 8, left -= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    h = (h ^ word) * kMul;
    h ^= h >> 29;
  }
  if (left > 0) {
    uint64_t word = 0;
    std::memcpy(&word, p, left);
    h = (h ^ word) * kMul;
  }
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93u;
  return h ^ (h >> 32);
}

// The texts seen, each kept once: open addressing over eight-byte slots
// (part of the hash, to pass over most other texts without looking at
// them, and the text's number), the texts in large pieces of memory.
class FirstSeen {
 public:
  // True when the text was not seen before.
  bool insert(std::string_view text) {
    if ((texts_.size() + 1) * 2 > slots_.size()) grow();
    const uint64_t h = HashText(text);
    const auto tag = static_cast<uint32_t>(h >> 32);
    for (size_t at = h & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
      Slot& slot = slots_[at];
      if (slot.number == 0) {
        texts_.push_back(keep(text));
        slot = {tag, static_cast<uint32_t>(texts_.size())};
        return true;
      }
      if (slot.tag == tag && texts_[slot.number - 1].view() == text) return false;
    }
  }

 private:
  struct Slot {
    uint32_t tag;
    uint32_t number;  // of the text, from 1; 0 for an empty slot
  };
  struct Text {
    const char* data;
    uint32_t size;
    std::string_view view() const { return {data, size}; }
  } __attribute__((packed));

  Text keep(std::string_view text) {
    if (text.size() > room_) {
      room_ = std::max<size_t>(text.size(), size_t{1} << 20);
      pieces_.push_back(std::make_unique<char[]>(room_));
      at_ = pieces_.back().get();
    }
    if (!text.empty()) std::memcpy(at_, text.data(), text.size());
    const Text kept{at_, static_cast<uint32_t>(text.size())};
    at_ += text.size();
    room_ -= text.size();
    return kept;
  }
  void grow() {
    std::vector<Slot> slots(std::max<size_t>(slots_.size() * 2, 1024), Slot{0, 0});
    const size_t mask = slots.size() - 1;
    for (uint32_t i = 0; i < texts_.size(); ++i) {
      const uint64_t h = HashText(texts_[i].view());
      size_t at = h & mask;
      while (slots[at].number != 0) at = (at + 1) & mask;
      slots[at] = {static_cast<uint32_t>(h >> 32), i + 1};
    }
    slots_.swap(slots);
  }

  std::vector<Slot> slots_;
  std::vector<Text> texts_;
  std::vector<std::unique_ptr<char[]>> pieces_;
  char* at_ = nullptr;
  size_t room_ = 0;
};

// Runs work(begin, end) over [0, count) in two parts on two threads.
template <class Part>
void InTwo(size_t count, Part part) {
  if (count < 100000) {
    part(0, count);
    return;
  }
  std::thread other;
  try {
    other = std::thread(part, count / 2, count);
  } catch (const std::system_error&) {
    part(count / 2, count);
  }
  part(0, count / 2);
  if (other.joinable()) other.join();
}

using LineCompare = int (*)(std::string_view, std::string_view);
using MakeKey = bool (*)(std::string_view, uint64_t&);

struct SortWay {
  LineCompare compare;
  MakeKey key;
  bool descending;
  const KeyFields* fields;  // null: whole lines
  // The order of two texts (or keys made by `fields`): <0, 0, >0.
  int operator()(std::string_view a, std::string_view b) const {
    if (descending) std::swap(a, b);
    if (!fields) return compare(a, b);
    return fields->compareKeys(a.data(), b.data(), compare);
  }
  // What is compared of a line: its text, or its key made into `scratch`.
  std::string_view of(std::string_view text, std::vector<char>& scratch) const {
    if (!fields) return text;
    scratch.clear();
    fields->appendKey(text, scratch);
    return {scratch.data(), scratch.size()};
  }
};

// Sorts a block (ties in input order) and writes it as a run.
std::shared_ptr<LineFile> SortedRun(Block& block, const SortWay& way, const std::string& folder) {
  struct Keyed {
    uint64_t key;
    uint32_t index;
    uint32_t usable;
  };
  std::vector<Block::Span>& spans = block.spans();
  std::vector<Keyed> keyed(spans.size());
  // Key fields are cut once per line; whole lines compare as they are.
  std::vector<char> keys;
  std::vector<size_t> keyAt;
  if (way.fields) {
    keyAt.reserve(spans.size());
    for (const Block::Span& span : spans) {
      keyAt.push_back(keys.size());
      way.fields->appendKey(block.text(span), keys);
    }
  }
  const auto compared = [&](uint32_t i) {
    return way.fields ? std::string_view(keys.data() + keyAt[i], way.fields->keySize(keys.data() + keyAt[i]))
                      : block.text(spans[i]);
  };
  InTwo(spans.size(), [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      uint64_t key = 0;
      const bool usable = !way.fields && way.key(block.text(spans[i]), key);
      keyed[i] = {key, static_cast<uint32_t>(i), usable ? 1u : 0u};
    }
  });
  const auto before = [&](const Keyed& a, const Keyed& b) {
    if (a.usable && b.usable && a.key != b.key) return way.descending ? a.key > b.key : a.key < b.key;
    const int c = way(compared(a.index), compared(b.index));
    return c != 0 ? c < 0 : a.index < b.index;
  };
  // Two halves on two threads, then merged; the index settles ties, so the
  // order is the same whoever sorts.
  const auto middle = keyed.begin() + static_cast<std::ptrdiff_t>(keyed.size() / 2);
  InTwo(keyed.size(), [&](size_t begin, size_t) {
    if (begin == 0 && keyed.size() >= 100000) std::sort(keyed.begin(), middle, before);
    else if (begin == 0) std::sort(keyed.begin(), keyed.end(), before);
    else std::sort(middle, keyed.end(), before);
  });
  std::vector<Block::Span> sorted;
  sorted.reserve(spans.size());
  const auto put = [&](const Keyed& k) { sorted.push_back(spans[k.index]); };
  if (keyed.size() >= 100000) {
    auto a = keyed.begin(), b = middle;
    while (a != middle && b != keyed.end()) put(before(*b, *a) ? *b++ : *a++);
    std::for_each(a, middle, put);
    std::for_each(b, keyed.end(), put);
  } else {
    std::for_each(keyed.begin(), keyed.end(), put);
  }
  spans.swap(sorted);
  return block.write(folder);
}

// Merges sorted runs into one, in the order of `way`, the earlier run
// first on a tie.
std::shared_ptr<LineFile> Merge(const LineParts& files, const ReorderBudget& budget, Work& work, const SortWay& way) {
  std::vector<std::unique_ptr<LineFile::Reader>> readers;
  std::vector<std::vector<char>> scratch(files.size());
  std::vector<std::string_view> heads(files.size());
  // The eight-byte key of each head (see OrdinalKey), where it can stand
  // for the text: most heads are ordered by it alone.
  std::vector<uint64_t> keys(files.size());
  std::vector<char> keyed(files.size());
  const size_t buffer =
      std::clamp<size_t>(static_cast<size_t>(budget.memory) / 2 / (files.size() + 1), 16384, size_t{8} << 20);
  for (const auto& f : files) readers.push_back(std::make_unique<LineFile::Reader>(*f, buffer));
  const auto next = [&](size_t i) {
    if (!readers[i]->next()) return false;
    heads[i] = way.of(readers[i]->text(), scratch[i]);
    keyed[i] = !way.fields && way.key(heads[i], keys[i]);
    return true;
  };
  const auto later = [&](size_t a, size_t b) {
    if (keyed[a] && keyed[b] && keys[a] != keys[b]) return way.descending ? keys[a] < keys[b] : keys[a] > keys[b];
    const int c = way(heads[a], heads[b]);
    return c != 0 ? c > 0 : a > b;
  };
  std::priority_queue<size_t, std::vector<size_t>, decltype(later)> queue(later);
  for (size_t i = 0; i < readers.size(); ++i) {
    if (next(i)) queue.push(i);
  }
  auto out = std::make_shared<LineFile>(budget.folder);
  while (!queue.empty()) {
    const size_t i = queue.top();
    queue.pop();
    out->add(readers[i]->line(), readers[i]->breakBytes());
    work.step();
    if (next(i)) queue.push(i);
  }
  out->finish();
  return out;
}

}  // namespace

LineParts SortExternally(LineSource& in, int64_t n, SortOrder order, bool descending, const ReorderBudget& budget,
                         const KeyFields* key) {
  const SortWay way = order == SortOrder::Dictionary ? SortWay{CompareOrdinal, OrdinalKey, descending, key}
                                                     : SortWay{CompareLogical, LogicalKey, descending, key};
  Work work(budget, 2 * n);
  LineParts runs;
  {
    // Keys take about as much again as the lines they are cut from.
    Block block(key ? budget.memory / 2 : budget.memory, 48);
    EachLine(in, [&](std::string_view line, size_t breakBytes) {
      if (!block.add(line, breakBytes)) {
        runs.push_back(SortedRun(block, way, budget.folder));
        block.clear();
        block.add(line, breakBytes);
      }
      work.step();
    });
    if (!block.empty() || runs.empty()) runs.push_back(SortedRun(block, way, budget.folder));
  }
  if (runs.size() == 1) return runs;
  // At most so many runs are merged at once, consecutive ones, so that ties
  // still come in input order.
  constexpr size_t kFanIn = 128;
  const ReorderBudget quiet{budget.memory, budget.folder, {}};
  while (runs.size() > kFanIn) {
    LineParts merged;
    for (size_t at = 0; at < runs.size(); at += kFanIn) {
      const LineParts group(runs.begin() + static_cast<std::ptrdiff_t>(at),
                            runs.begin() + static_cast<std::ptrdiff_t>(std::min(runs.size(), at + kFanIn)));
      Work level(quiet, 0);
      merged.push_back(group.size() == 1 ? group[0] : Merge(group, budget, level, way));
      work.poll();
    }
    runs.swap(merged);
  }
  return {Merge(runs, budget, work, way)};
}

LineParts DedupExternally(LineSource& in, LineSource& again, int64_t n, int64_t bytes, const ReorderBudget& budget,
                          int64_t& removed, const KeyFields* key) {
  // What makes two lines the same: their text, or their key.
  std::vector<char> scratch;
  const auto same = [&](std::string_view text) -> std::string_view {
    if (!key) return text;
    scratch.clear();
    key->appendKey(text, scratch);
    return {scratch.data(), scratch.size()};
  };
  Work work(budget, 3 * n);
  const size_t count = BucketCount(bytes, budget.memory);
  // What lines are compared by lands in buckets, the same in the same
  // bucket, tagged with the line's place; the breaks are not needed there.
  LineParts buckets;
  for (size_t b = 0; b < count; ++b) {
    buckets.push_back(std::make_shared<LineFile>(budget.folder, true, BucketBuffer(count, budget.memory)));
  }
  uint64_t index = 0;
  EachLine(in, [&](std::string_view line, size_t breakBytes) {
    const std::string_view text = same(line.substr(0, line.size() - breakBytes));
    buckets[((HashText(text) >> 32) * count) >> 32]->add(text, 0, index++);
    work.step();
  });
  // A bucket's lines are in input order: the first of each text in it is
  // the first in all. One bit a line marks those.
  std::vector<uint64_t> first((index + 63) / 64, 0);
  int64_t keptLines = 0;
  for (auto& bucket : buckets) {
    bucket->finish();
    {
      FirstSeen seen;
      LineFile::Reader reader(*bucket, size_t{1} << 20);
      while (reader.next()) {
        if (seen.insert(reader.line())) {
          first[reader.tag() / 64] |= uint64_t{1} << (reader.tag() % 64);
          ++keptLines;
        }
        work.step();
      }
    }
    bucket.reset();  // its disk space goes now
  }
  // Read again, the lines marked are kept, in input order.
  auto out = std::make_shared<LineFile>(budget.folder);
  index = 0;
  EachLine(again, [&](std::string_view line, size_t breakBytes) {
    if (index / 64 < first.size() && (first[index / 64] >> (index % 64) & 1) != 0) out->add(line, breakBytes);
    ++index;
    work.step();
  });
  out->finish();
  removed = n - keptLines;
  return {out};
}

LineParts ShuffleExternally(LineSource& in, int64_t n, int64_t bytes, std::mt19937_64& random,
                            const ReorderBudget& budget) {
  Work work(budget, 2 * n);
  const size_t count = BucketCount(bytes, budget.memory);
  LineParts buckets;
  for (size_t b = 0; b < count; ++b) {
    buckets.push_back(std::make_shared<LineFile>(budget.folder, false, BucketBuffer(count, budget.memory)));
  }
  std::uniform_int_distribution<size_t> pick(0, count - 1);
  EachLine(in, [&](std::string_view line, size_t breakBytes) {
    buckets[pick(random)]->add(line, breakBytes);
    work.step();
  });
  // Random buckets, each shuffled uniformly, read in turn: every order of
  // the lines is as likely as any other.
  LineParts parts;
  for (auto& bucket : buckets) {
    bucket->finish();
    Block block(*bucket);
    LineFile::Reader reader(*bucket, size_t{1} << 20);
    while (reader.next()) {
      // A bucket is held whole, even one that chance made larger.
      block.add(reader.line(), reader.breakBytes(), true);
      work.step();
    }
    bucket.reset();
    auto& spans = block.spans();
    for (size_t i = spans.size(); i > 1; --i) {
      std::uniform_int_distribution<size_t> j(0, i - 1);
      std::swap(spans[i - 1], spans[j(random)]);
    }
    parts.push_back(block.write(budget.folder));
  }
  return parts;
}

LineParts ReverseExternally(LineSource& in, int64_t n, const ReorderBudget& budget) {
  Work work(budget, n);
  LineParts parts;
  Block block(budget.memory, 16);
  const auto flush = [&] {
    std::reverse(block.spans().begin(), block.spans().end());
    parts.push_back(block.write(budget.folder));
    block.clear();
  };
  EachLine(in, [&](std::string_view line, size_t breakBytes) {
    if (!block.add(line, breakBytes)) {
      flush();
      block.add(line, breakBytes);
    }
    work.step();
  });
  if (!block.empty()) flush();
  std::reverse(parts.begin(), parts.end());
  return parts;
}

}  // namespace varnopel

/*
 * Appends decoded texts as line spans and keeps the texts alive beside them. appendText counts
 * line ends to reserve once, cuts the text into spans (plain lines or CSV records) and, on a line
 * too long or an unclosed quote, drops the spans it added before throwing. Each kept chunk's start
 * address goes into ranges_, sorted by address, which chunkOf searches and withBreak uses to look
 * past a span's end.
 */
#include "workspace/LineList.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>

#include "decoding/CheckCCode.h"
#include "decoding/CsvRecords.h"
#include "decoding/PageFiller.h"

namespace varnopel {

size_t LineList::appendText(std::shared_ptr<const TextChunk> text, std::string_view lineBreak,
                            const std::function<void()>& keepAlive, bool csv, char delimiter) {
  if (!text || text->size() == 0) return 0;
  const std::string_view view = text->view();

  // Reserve once for the most lines the text can hold, so that the spans
  // are written in one pass and never moved.
  size_t most = 2;
  // Counting in 64 MiB pieces lets keepAlive run between pieces of a large text.
  constexpr size_t kPiece = size_t{64} << 20;
  for (size_t at = 0; at < view.size(); at += kPiece) {
    most += CountLineEnds(view.substr(at, kPiece));
    if (keepAlive) keepAlive();
  }
  const size_t needed = lines_.size() + most;
  if (needed > lines_.capacity()) {
    // Growing by at least half keeps repeated appends from reallocating every time.
    lines_.reserve(std::max(needed, lines_.capacity() + lines_.capacity() / 2));
    PreferHugePages(lines_.data(), lines_.capacity() * sizeof(Line));
  }
  const size_t before = lines_.size();
  const PageFiller filler(lines_.data() + before, most * sizeof(Line));
  const char* base = view.data();
  bool tooLong = false;
  const auto add = [&](size_t offset, size_t length) {
    // Recorded rather than thrown here, so the scan ends first and the rollback below handles both
    // failures.
    tooLong |= length > std::numeric_limits<uint32_t>::max();
    lines_.push_back(Line{base + offset, static_cast<uint32_t>(length)});
    // The mask 0xFFFFF makes this run every 2^20 lines.
    if (keepAlive && (lines_.size() & 0xFFFFF) == 0) keepAlive();
  };
  int64_t unclosed = 0;
  if (csv) {
    if (delimiter == 0) delimiter = CsvRecords::SniffDelimiter(view);
    unclosed = CsvRecords::ForEachRecord(view, lineBreak, delimiter, add);
  } else ForEachLine(view, lineBreak, add);
  if (tooLong || unclosed != 0) {
    // The chunk is not yet stored, so dropping the new spans leaves the list as before.
    lines_.resize(before);
    if (unclosed != 0) throw TextFileError(CsvRecords::UnclosedQuote(unclosed));
    throw std::length_error("line of 4 GiB or more");
  }
  const size_t added = lines_.size() - before;
  mayHoldLoneSurrogates_ |= text->holdsLoneSurrogates();
  // The size before push_back is this chunk's index.
  const Range range{view.data(), chunks_.size()};
  // Chunks lie at arbitrary addresses, so the range is inserted in place and std::less gives an
  // order on unrelated pointers.
  ranges_.insert(std::upper_bound(ranges_.begin(), ranges_.end(), range,
                                  [](const Range& a, const Range& b) { return std::less<>()(a.begin, b.begin); }),
                 range);
  chunks_.push_back(std::move(text));
  return added;
}

size_t LineList::chunkOf(const char* p) const {
  auto it = std::upper_bound(ranges_.begin(), ranges_.end(), p,
                             [](const char* q, const Range& r) { return std::less<>()(q, r.begin); });
  // An address below every chunk's start belongs to none.
  if (it == ranges_.begin()) return npos;
  const size_t k = (--it)->chunk;
  const std::string_view text = chunks_[k]->view();
  // The end itself still counts, so an empty span at a chunk's end finds its chunk.
  return std::less_equal<>()(p, text.data() + text.size()) ? k : npos;
}

std::string_view LineList::withBreak(std::string_view line) const {
  const size_t k = chunkOf(line.data());
  if (k == npos) return line;
  const std::string_view text = chunks_[k]->view();
  const char* at = line.data() + line.size();
  const char* end = text.data() + text.size();
  // A span ending where its text ends is a last line without a break.
  if (at >= end) return line;
  size_t extra = 0;
  if (*at == '\r') extra = at + 1 < end && at[1] == '\n' ? 2 : 1;
  else if (*at == '\n') extra = 1;
  return {line.data(), line.size() + extra};
}

void LineList::clear() {
  lines_.clear();
  // clear() keeps the span capacity; this gives it back.
  lines_.shrink_to_fit();
  chunks_.clear();
  ranges_.clear();
  mayHoldLoneSurrogates_ = false;
}

}  // namespace varnopel

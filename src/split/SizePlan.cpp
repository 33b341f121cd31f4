#include "split/SizePlan.h"

#include <algorithm>
#include <string>

#include "decoding/CodePage.h"
#include "split/HeldLines.h"
#include "split/OutputEncoder.h"

namespace varnopel {

namespace {

// What a line takes in the output, measured the way LineWriter writes it:
// through the one encoder, so that a stateful code page counts its shifts.
class Measure {
 public:
  Measure(OutputEncoding encoding, bool mayHoldLoneSurrogates, std::string_view lineBreak,
          std::string_view missingBreak)
      : encoder_(encoding, mayHoldLoneSurrogates),
        lineBreak_(lineBreak.empty() ? missingBreak : lineBreak),
        ownBreaks_(lineBreak.empty()) {
    encoder_.begin(scratch_);
    encoder_.end(scratch_);
    fileBytes_ = static_cast<int64_t>(scratch_.size());
    scratch_.clear();
    encoder_.encode(lineBreak_, scratch_);
    breakBytes_ = static_cast<int64_t>(scratch_.size());
  }

  // The byte-order mark and whatever ends a file.
  int64_t fileBytes() const { return fileBytes_; }

  // A line with its break: UTF-8 text, or (raw) bytes of the output's code
  // page already, written with the break as it is. A line that keeps its
  // own break brings it; one without gets the missing break.
  int64_t line(std::string_view text, bool raw) {
    const bool addBreak = !ownBreaks_ || text.empty() || (text.back() != '\n' && text.back() != '\r');
    if (raw) return static_cast<int64_t>(text.size() + (addBreak ? lineBreak_.size() : 0));
    if (encoder_.passesThrough(text)) return static_cast<int64_t>(text.size()) + (addBreak ? breakBytes_ : 0);
    scratch_.clear();
    encoder_.encode(text, scratch_);
    if (addBreak) encoder_.encode(lineBreak_, scratch_);
    return static_cast<int64_t>(scratch_.size());
  }

 private:
  OutputEncoder encoder_;
  std::string_view lineBreak_;  // own breaks: the missing break
  bool ownBreaks_;
  std::string scratch_;
  int64_t fileBytes_ = 0;
  int64_t breakBytes_ = 0;
};

// Fills files in turn while the limit allows.
class Cutter {
 public:
  Cutter(int64_t limit, int64_t headerBytes) : limit_(limit) { plan_.headerBytes = headerBytes; }

  // Whether `bytes` more still fit in the file at hand.
  bool fits(int64_t bytes) const { return plan_.headerBytes + used_ + bytes <= limit_; }
  // Lines known to fit together.
  void add(int64_t lines, int64_t bytes) {
    lines_ += lines;
    used_ += bytes;
    next_ += lines;
  }
  void addLine(int64_t bytes) {
    if (lines_ > 0 && !fits(bytes)) close();
    if (lines_ == 0 && !fits(bytes)) {
      if (plan_.headerBytes < limit_ && plan_.oversizedCount++ < static_cast<int64_t>(SizePlan::kOversizedKept)) {
        plan_.oversized.push_back({next_, plan_.headerBytes + bytes});
      }
      add(1, bytes);
      close();
      return;
    }
    add(1, bytes);
  }
  SizePlan finish() {
    if (lines_ > 0 || plan_.plan.counts.empty()) close();
    plan_.plan.mode = SplitMode::Size;
    plan_.plan.files = static_cast<int64_t>(plan_.plan.counts.size());
    return std::move(plan_);
  }

 private:
  void close() {
    plan_.plan.counts.push_back(lines_);
    lines_ = 0;
    used_ = 0;
  }

  int64_t limit_;
  SizePlan plan_;
  int64_t lines_ = 0;  // in the file at hand
  int64_t used_ = 0;   // bytes of its lines
  int64_t next_ = 0;   // the next line's number
};

}  // namespace

SizePlan PlanBySize(const WorkingLines& lines, int64_t headerLines, OutputEncoding encoding, std::string_view lineBreak,
                    std::string_view missingBreak, int64_t limit, const KeepAlive& keepAlive) {
  Measure measure(encoding, lines.mayHoldEscapes(), lineBreak, missingBreak);
  const std::unique_ptr<LineSource> stream = lines.open(encoding.codePage, lineBreak, lineBreak.empty());
  // Walks the next `count` lines, giving each to `visit`; the lines live in
  // the source's batch until the next is read.
  const auto each = [&](int64_t count, const auto& visit) {
    bool raw = false;
    const auto taken = stream->take(count, raw);
    for (const std::string_view line : taken) visit(measure.line(line, raw));
    return static_cast<int64_t>(taken.size());
  };
  int64_t headerBytes = measure.fileBytes();
  for (int64_t left = headerLines; left > 0 && stream->ready();) {
    left -= each(left, [&](int64_t bytes) { headerBytes += bytes; });
  }
  Cutter cutter(limit, headerBytes);
  for (int64_t left = lines.count() - headerLines; left > 0 && stream->ready();) {
    // A block written as it lies takes its size in the file.
    const int64_t block = stream->left();
    if (stream->copyable() && block <= left && cutter.fits(stream->blockSize())) {
      cutter.add(block, stream->blockSize());
      stream->pass();
      left -= block;
    } else {
      left -= each(left, [&](int64_t bytes) { cutter.addLine(bytes); });
    }
    if (keepAlive) keepAlive();
  }
  return cutter.finish();
}

SizePlan PlanBySize(const LineList& lines, const std::vector<std::string_view>& header, OutputEncoding encoding,
                    std::string_view lineBreak, std::string_view missingBreak, int64_t limit,
                    const KeepAlive& keepAlive) {
  return PlanBySize(HeldLines(lines, header), static_cast<int64_t>(header.size()), encoding, lineBreak, missingBreak,
                    limit, keepAlive);
}

}  // namespace varnopel

#include "split/HeldLines.h"

#include <algorithm>

namespace varnopel {

namespace {

class HeldSource : public LineSource {
 public:
  HeldSource(const LineList& lines, const std::vector<std::string_view>& header, bool ownBreaks, bool asBytes)
      : lines_(lines),
        header_(header),
        ownBreaks_(ownBreaks),
        asBytes_(asBytes),
        total_(static_cast<int64_t>(header.size() + lines.count())) {}

  bool ready() override {
    if (next_ >= batchEnd_) batchEnd_ = std::min(total_, next_ + kBatch);
    return next_ < total_;
  }
  int64_t left() const override { return batchEnd_ - next_; }
  std::span<const std::string_view> take(int64_t count, bool& raw) override {
    raw = asBytes_;
    const int64_t got = std::min(count, left());
    views_.clear();
    const auto headerCount = static_cast<int64_t>(header_.size());
    for (int64_t i = next_; i < next_ + got; ++i) {
      // The break is read where the line ends, which after a reordering is
      // anywhere in memory: asked for ahead, so that the waits overlap.
      const int64_t ahead = i + kAhead - headerCount;
      if (ownBreaks_ && ahead >= 0 && ahead < static_cast<int64_t>(lines_.count())) {
        const std::string_view later = lines_[static_cast<size_t>(ahead)];
        __builtin_prefetch(later.data() + later.size());
      }
      const std::string_view line =
          i < headerCount ? header_[static_cast<size_t>(i)] : lines_[static_cast<size_t>(i - headerCount)];
      views_.push_back(ownBreaks_ ? lines_.withBreak(line) : line);
    }
    next_ += got;
    return views_;
  }
  void pass() override { next_ = batchEnd_; }
  void setBreak(std::string_view, bool ownBreaks) override { ownBreaks_ = ownBreaks; }

 private:
  // Lines are handed on in batches, so that the writer can gather the
  // lines a reordering scattered on all cores.
  static constexpr int64_t kBatch = int64_t{1} << 16;
  static constexpr int64_t kAhead = 16;
  const LineList& lines_;
  const std::vector<std::string_view>& header_;
  bool ownBreaks_;
  bool asBytes_;
  const int64_t total_;
  int64_t next_ = 0;
  int64_t batchEnd_ = 0;
  std::vector<std::string_view> views_;
};

}  // namespace

std::unique_ptr<LineSource> HeldLines::open(int32_t, std::string_view, bool ownBreaks) const {
  return std::make_unique<HeldSource>(lines_, header_, ownBreaks, asBytes_);
}

}  // namespace varnopel

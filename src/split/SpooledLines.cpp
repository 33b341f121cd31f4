#include "split/SpooledLines.h"

#include <algorithm>

#include "decoding/CodePage.h"
#include "decoding/PieceDecoder.h"

namespace varnopel {

namespace {

class SpoolSource : public LineSource {
 public:
  SpoolSource(const SpooledLines& lines, int32_t outputCodePage, bool ownBreaks)
      : lines_(lines), ownBreaks_(ownBreaks), skip_(lines.skipped()) {
    for (const auto& part : lines.parts()) total_ += part->bytes();
    const int32_t code = lines.codePage();
    raw_ = code != cp::NotText && (code == outputCodePage || (cp::IsUtf8(code) && cp::IsUtf8(outputCodePage)));
    if (code != cp::NotText && !raw_) decoder_ = std::make_unique<PieceDecoder>(code);
  }

  bool ready() override {
    if (next_ < batch_.size()) return true;
    batch_.clear();
    next_ = 0;
    arena_.clear();
    // The header first, then the parts in turn. Lines are copied into one
    // arena per batch: a reader's line lasts only until its next.
    if (header_ < lines_.header().size()) {
      for (; header_ < lines_.header().size(); ++header_)
        add(lines_.header()[header_], BreakBytes(lines_.header()[header_]));
    } else {
      while (part_ < lines_.parts().size() && batch_.size() < kBatch && arena_.size() < kBatchBytes) {
        if (!reader_) reader_ = std::make_unique<LineFile::Reader>(*lines_.parts()[part_], size_t{4} << 20);
        if (!reader_->next()) {
          done_ += lines_.parts()[part_]->bytes();
          reader_.reset();
          ++part_;
          continue;
        }
        if (skip_ > 0) {
          --skip_;
          continue;
        }
        add(reader_->line(), reader_->breakBytes());
      }
    }
    if (decoder_) decode();
    views_.clear();
    for (const Entry& e : batch_) views_.emplace_back(arena_.data() + e.at, e.size);
    return !batch_.empty();
  }
  int64_t left() const override { return static_cast<int64_t>(batch_.size() - next_); }
  std::span<const std::string_view> take(int64_t count, bool& raw) override {
    raw = raw_;
    const size_t got = static_cast<size_t>(std::min(count, left()));
    taken_.clear();
    for (size_t i = next_; i < next_ + got; ++i) {
      taken_.push_back(ownBreaks_ ? views_[i] : views_[i].substr(0, views_[i].size() - batch_[i].breakBytes));
    }
    next_ += got;
    return taken_;
  }
  void setBreak(std::string_view, bool ownBreaks) override { ownBreaks_ = ownBreaks; }
  int32_t inputCodePage() const override { return lines_.codePage(); }
  int64_t bytesDone() const override { return done_; }
  int64_t bytesTotal() const override { return total_; }

 private:
  static constexpr size_t kBatch = size_t{1} << 16;
  static constexpr size_t kBatchBytes = size_t{8} << 20;
  struct Entry {
    size_t at;
    size_t size;
    size_t breakBytes;
  };
  void add(std::string_view line, size_t breakBytes) {
    batch_.push_back({arena_.size(), line.size(), breakBytes});
    arena_ += line;
  }
  // Each line on its own: a line without a break may end in a byte that
  // would join the next line's first.
  void decode() {
    decoded_.clear();
    for (Entry& e : batch_) {
      const std::string_view text = decoder_->decode(std::string_view(arena_).substr(e.at, e.size));
      e = {decoded_.size(), text.size(), e.breakBytes};
      decoded_ += text;
    }
    arena_.swap(decoded_);
  }

  const SpooledLines& lines_;
  bool ownBreaks_;
  bool raw_ = false;
  std::unique_ptr<PieceDecoder> decoder_;  // for bytes of another code page
  std::string decoded_;
  int64_t skip_;
  size_t header_ = 0;
  size_t part_ = 0;
  std::unique_ptr<LineFile::Reader> reader_;
  std::string arena_;
  std::vector<Entry> batch_;
  std::vector<std::string_view> views_;
  std::vector<std::string_view> taken_;
  size_t next_ = 0;
  int64_t done_ = 0;
  int64_t total_ = 0;
};

}  // namespace

std::unique_ptr<LineSource> SpooledLines::open(int32_t outputCodePage, std::string_view, bool ownBreaks) const {
  return std::make_unique<SpoolSource>(*this, outputCodePage, ownBreaks);
}

void SpooledLines::takeHeader(int64_t k) {
  std::vector<std::string> taken;
  const std::unique_ptr<LineSource> source = open(codePage_, {}, true);
  for (int64_t left = static_cast<int64_t>(header_.size()) + k; left > 0 && source->ready();) {
    bool raw = false;
    const auto lines = source->take(left, raw);
    for (const std::string_view line : lines) taken.emplace_back(line);
    left -= static_cast<int64_t>(lines.size());
  }
  skipped_ += static_cast<int64_t>(taken.size() - header_.size());
  header_ = std::move(taken);
}

int64_t SpooledLines::count() const {
  int64_t n = static_cast<int64_t>(header_.size()) - skipped_;
  for (const auto& part : parts_) n += part->count();
  return n;
}

}  // namespace varnopel

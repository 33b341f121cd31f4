/*
 * Reads the spooled working lines back as a LineSource. SpoolSource gives the header lines first,
 * then the lines of each part file in turn, and drops the first skipped() lines of the parts
 * because takeHeader has already copied them into the header. Lines come out in batches of views
 * into the reader's buffer or the header strings, so a batch holds only until the next call to
 * ready(). Bytes pass as they are when the input and output code pages agree (or both are UTF-8);
 * otherwise each line is decoded on its own. takeHeader reads through open() itself.
 */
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
    // Raw only for text whose code page is the output's, or UTF-8 on both sides. NotText lines get
    // neither raw nor a decoder, so take reports raw as false and the bytes pass undecoded.
    raw_ = code != cp::NotText && (code == outputCodePage || (cp::IsUtf8(code) && cp::IsUtf8(outputCodePage)));
    if (code != cp::NotText && !raw_) decoder_ = std::make_unique<PieceDecoder>(code);
  }

  bool ready() override {
    if (next_ < views_.size()) return true;
    views_.clear();
    breaks_.clear();
    next_ = 0;
    // The header first, then the parts in turn. A batch is the lines that
    // lie whole in the reader's buffer: reading on would move them.
    if (header_ < lines_.header().size()) {
      for (; header_ < lines_.header().size(); ++header_)
        add(lines_.header()[header_], BreakBytes(lines_.header()[header_]));
    } else {
      while (part_ < lines_.parts().size() && views_.size() < kBatch) {
        if (!reader_) reader_ = std::make_unique<LineFile::Reader>(*lines_.parts()[part_], size_t{4} << 20);
        // nextInBuffer fails when the next line is not wholly in the buffer. If the batch already
        // has lines it stops here, since next() could refill the buffer and move them.
        if (!reader_->nextInBuffer()) {
          if (!views_.empty()) break;
          if (!reader_->next()) {
            done_ += lines_.parts()[part_]->bytes();
            reader_.reset();
            ++part_;
            continue;
          }
        }
        // Since takeHeader ran, the first skip_ lines of the parts are in the header, so they are
        // read and dropped.
        if (skip_ > 0) {
          --skip_;
          continue;
        }
        add(reader_->line(), reader_->breakBytes());
      }
    }
    if (decoder_) decode();
    return !views_.empty();
  }
  int64_t left() const override { return static_cast<int64_t>(views_.size() - next_); }
  std::span<const std::string_view> take(int64_t count, bool& raw) override {
    raw = raw_;
    const size_t got = static_cast<size_t>(std::min(count, left()));
    const size_t from = next_;
    next_ += got;
    if (ownBreaks_) return {views_.data() + from, got};
    taken_.clear();
    // Callers that do not keep breaks get views cut before each line's break, held in taken_ until
    // the next take.
    for (size_t i = from; i < from + got; ++i) taken_.push_back(views_[i].substr(0, views_[i].size() - breaks_[i]));
    return taken_;
  }
  void setBreak(std::string_view, bool ownBreaks) override { ownBreaks_ = ownBreaks; }
  int32_t inputCodePage() const override { return lines_.codePage(); }
  int64_t bytesDone() const override { return done_; }
  int64_t bytesTotal() const override { return total_; }

 private:
  static constexpr size_t kBatch = size_t{1} << 16;
  void add(std::string_view line, size_t breakBytes) {
    views_.push_back(line);
    // Each break length is kept beside its view, so that take can cut it off later.
    breaks_.push_back(static_cast<uint8_t>(breakBytes));
  }
  // Each line on its own: a line without a break may end in a byte that
  // would join the next line's first.
  void decode() {
    decoded_.clear();
    std::vector<size_t> ends;
    for (const std::string_view line : views_) {
      decoded_ += decoder_->decode(line);
      ends.push_back(decoded_.size());
    }
    // Views are set only after every line is decoded, because appending may reallocate decoded_.
    // For example, ends {3, 7} give views [0,3) and [3,7).
    for (size_t i = 0, at = 0; i < views_.size(); at = ends[i++]) views_[i] = {decoded_.data() + at, ends[i] - at};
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
  std::vector<std::string_view> views_;
  std::vector<uint8_t> breaks_;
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
  // The source is opened in the lines' own code page and with their breaks, so lines come back
  // unchanged: the current header plus k more.
  for (int64_t left = static_cast<int64_t>(header_.size()) + k; left > 0 && source->ready();) {
    bool raw = false;
    const auto lines = source->take(left, raw);
    for (const std::string_view line : lines) taken.emplace_back(line);
    left -= static_cast<int64_t>(lines.size());
  }
  // A header of 2 lines and k = 3 takes 5 lines and adds 3 to skipped_. If the text runs out,
  // fewer lines are taken.
  skipped_ += static_cast<int64_t>(taken.size() - header_.size());
  header_ = std::move(taken);
}

int64_t SpooledLines::count() const {
  // Header lines taken from the parts are counted in the parts' counts too, so skipped_ is
  // subtracted once.
  int64_t n = static_cast<int64_t>(header_.size()) - skipped_;
  for (const auto& part : parts_) n += part->count();
  return n;
}

}  // namespace varnopel

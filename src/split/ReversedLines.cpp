#include "split/ReversedLines.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "decoding/PieceDecoder.h"
#include "decoding/TextBlockReader.h"
#include "decoding/TextFileError.h"
#include "split/FileError.h"
#include "split/LineStream.h"
#include "split/SurveyedLines.h"

namespace varnopel {

namespace {

class ReversedSource : public LineSource {
 public:
  ReversedSource(const std::vector<TextSurvey>& inputs, int64_t kept, int32_t outputCodePage, bool ownBreaks)
      : inputs_(inputs), outputCodePage_(outputCodePage), ownBreaks_(ownBreaks) {
    int64_t line = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
      for (size_t b = 0; b < inputs[i].blocks.size(); ++b) {
        blocks_.push_back({i, b, line});
        line += inputs[i].blocks[b].lines;
        bytesTotal_ += inputs[i].blocks[b].size;
      }
    }
    kept_ = std::clamp<int64_t>(kept, 0, line);
    back_ = blocks_.size();
  }

  bool ready() override {
    while (next_ >= lines_.size()) {
      // The blocks of the lines kept in front first, forwards; then every
      // block from the last, backwards, down to the lines kept.
      if (front_ < blocks_.size() && blocks_[front_].firstLine < kept_) {
        load(front_++, true);
      } else if (back_ > 0 && end(blocks_[back_ - 1]) > kept_) {
        load(--back_, false);
      } else {
        return false;
      }
    }
    return true;
  }
  int64_t left() const override { return static_cast<int64_t>(lines_.size() - next_); }
  std::span<const std::string_view> take(int64_t count, bool& raw) override {
    raw = raw_;
    const size_t got = static_cast<size_t>(std::min(count, left()));
    const std::span<const std::string_view> lines(lines_.data() + next_, got);
    next_ += got;
    return lines;
  }
  void pass() override { next_ = lines_.size(); }
  void setBreak(std::string_view, bool ownBreaks) override {
    if (ownBreaks == ownBreaks_) return;
    ownBreaks_ = ownBreaks;
    // The lines of the block at hand are cut again, with or without their breaks.
    if (!lines_.empty()) select();
  }
  int32_t inputCodePage() const override { return open_ < inputs_.size() ? inputs_[open_].codePage : 0; }
  [[noreturn]] void changed() const override { throw InputChangedError(inputs_[open_].path); }
  int64_t bytesDone() const override { return bytesDone_; }
  int64_t bytesTotal() const override { return bytesTotal_; }

 private:
  struct Block {
    size_t input;
    size_t block;
    int64_t firstLine;  // of all the inputs' lines
  };
  int64_t end(const Block& b) const { return b.firstLine + inputs_[b.input].blocks[b.block].lines; }

  // Reads a block and takes its lines: those kept in front, forwards, or
  // the others, backwards.
  void load(size_t at, bool front) {
    const Block& b = blocks_[at];
    const TextSurvey& input = inputs_[b.input];
    const SurveyBlock& block = input.blocks[b.block];
    if (!reader_ || open_ != b.input) openInput(b.input);
    if (capacity_ < static_cast<size_t>(block.size)) {
      capacity_ = static_cast<size_t>(block.size);
      bytes_ = AllocateBytes(capacity_);
    }
    for (size_t done = 0; done < static_cast<size_t>(block.size);) {
      const ssize_t got = ::pread(reader_->fd(), bytes_.get() + done, static_cast<size_t>(block.size) - done,
                                  block.offset + static_cast<int64_t>(done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        std::string reason = "cannot read: ";
        reason += std::generic_category().message(errno);
        throw TextFileError(reason);
      }
      if (got == 0) changed();
      done += static_cast<size_t>(got);
    }
    if (!front && at > 0 && blocks_[at - 1].input == b.input) {
      // The block read next, asked for now, comes in while this one is written.
      const SurveyBlock& before = input.blocks[b.block - 1];
      ::posix_fadvise(reader_->fd(), before.offset, before.size, POSIX_FADV_WILLNEED);
    }
    const std::string_view bytes(bytes_.get(), static_cast<size_t>(block.size));
    text_ = raw_ ? bytes : decoder_->decode(bytes);
    block_ = at;
    frontAtHand_ = front;
    select();
    next_ = 0;
    bytesDone_ = std::min(bytesDone_ + block.size, bytesTotal_);
  }

  void openInput(size_t input) {
    const TextSurvey& survey = inputs_[input];
    open_ = input;
    reader_ = std::make_unique<TextBlockReader>(survey.path);
    if (reader_->size() != survey.size || reader_->modified() != survey.modified) changed();
    raw_ = MovesAsBytes(survey, outputCodePage_);
    decoder_ = raw_ ? nullptr : std::make_unique<PieceDecoder>(survey.codePage);
  }

  // The lines of the block at hand wanted here, cut as the breaks are asked.
  void select() {
    const Block& b = blocks_[block_];
    CutBlock(inputs_[b.input], b.block, text_, raw_, ownBreaks_, cut_);
    const int64_t count = static_cast<int64_t>(cut_.size());
    // Lines before `kept_` are the front's, the others the back's.
    const int64_t split = std::clamp<int64_t>(kept_ - b.firstLine, 0, count);
    const auto middle = cut_.begin() + split;
    if (frontAtHand_) lines_.assign(cut_.begin(), middle);
    else lines_.assign(std::make_reverse_iterator(cut_.end()), std::make_reverse_iterator(middle));
  }

  const std::vector<TextSurvey>& inputs_;
  int32_t outputCodePage_;
  bool ownBreaks_;
  int64_t kept_ = 0;
  std::vector<Block> blocks_;
  size_t front_ = 0;  // the next block of the front
  size_t back_ = 0;   // one past the next block of the back
  size_t block_ = 0;  // at hand
  bool frontAtHand_ = false;
  size_t open_ = static_cast<size_t>(-1);
  std::unique_ptr<TextBlockReader> reader_;
  std::unique_ptr<PieceDecoder> decoder_;
  bool raw_ = false;
  ByteBuffer bytes_;
  size_t capacity_ = 0;
  std::string_view text_;
  std::vector<std::string_view> cut_;
  std::vector<std::string_view> lines_;
  size_t next_ = 0;
  int64_t bytesDone_ = 0;
  int64_t bytesTotal_ = 0;
};

}  // namespace

std::unique_ptr<LineSource> ReversedLines::open(int32_t outputCodePage, std::string_view, bool ownBreaks) const {
  return std::make_unique<ReversedSource>(inputs_, kept_, outputCodePage, ownBreaks);
}

int64_t ReversedLines::count() const {
  int64_t n = 0;
  for (const TextSurvey& s : inputs_) n += s.lines;
  return n;
}

}  // namespace varnopel

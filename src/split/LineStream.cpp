/*
 * Reads the surveyed input files again, block by block, and cuts each block into the lines the
 * survey counted. Input files are opened only when reached, and each is checked against its
 * survey. A block can be copied whole (copyTo), taken as bytes (takeBlock), passed unread, or read
 * and cut for take(). Positions move only forward: input_ and block_ select the block at hand, and
 * taken_ counts the lines of it already given. Any mismatch in size, time, offset, length or line
 * count throws InputChangedError.
 */
#include "split/LineStream.h"

#include "decoding/CodePage.h"
#include "decoding/CsvRecords.h"
#include "split/LineWriter.h"

namespace varnopel {

namespace {

// The error names the input's path.
[[noreturn]] void Changed(const TextSurvey& input) { throw InputChangedError(input.path); }

}  // namespace

// The total is the sum of all surveyed block sizes and serves the progress count.
LineStream::LineStream(const std::vector<TextSurvey>& inputs, int32_t outputCodePage, std::string_view outputBreak,
                       bool ownBreaks)
    : inputs_(inputs), outputCodePage_(outputCodePage), breakKind_(line_ends::Of(outputBreak)), ownBreaks_(ownBreaks) {
  for (const TextSurvey& input : inputs_) {
    for (const SurveyBlock& b : input.blocks) bytesTotal_ += b.size;
  }
}

LineStream::~LineStream() = default;

void LineStream::changed() const { Changed(inputs_[input_]); }

// A file whose size or modification time differs from the survey is refused before any read. The
// bytes before textStart are dropped, so the reader's first block lines up with the first surveyed
// block.
void LineStream::open() {
  const TextSurvey& input = inputs_[input_];
  reader_ = std::make_unique<TextBlockReader>(input.path);
  if (reader_->size() != input.size || reader_->modified() != input.modified) Changed(input);
  reader_->setUnits(cp::IsUtf16(input.codePage), cp::IsUtf16BE(input.codePage));
  if (input.csv) reader_->setRecords(CsvRecords::UnitsOf(input.codePage), input.delimiter);
  reader_->drop(static_cast<size_t>(input.textStart));
  // Text read in the output's own code page that comes back unchanged is
  // written as it was read.
  raw_ = input.roundTrips &&
         (input.codePage == outputCodePage_ || (cp::IsUtf8(input.codePage) && cp::IsUtf8(outputCodePage_)));
  // Raw blocks are never decoded, so there is no decoder for them.
  decoder_ = raw_ ? nullptr : std::make_unique<PieceDecoder>(input.codePage);
  opened_ = true;
}

// Inputs whose blocks are all done are closed, and the loop moves on to the next input. Blocks
// with no lines left are finished, unread when nothing was taken, until one with lines turns up.
bool LineStream::ready() {
  for (;;) {
    if (input_ >= inputs_.size()) return false;
    const TextSurvey& input = inputs_[input_];
    if (block_ >= input.blocks.size()) {
      ++input_;
      block_ = 0;
      opened_ = false;
      reader_.reset();
      continue;
    }
    if (!opened_) {
      open();
      blockLines_ = input.blocks[block_].lines;
      taken_ = 0;
      read_ = false;
    }
    if (left() > 0) return true;
    finishBlock();
  }
}

// A block that was never read is skipped with pass(), so the reader stays in step with the survey.
// It counts in bytesDone_ either way.
void LineStream::finishBlock() {
  const SurveyBlock& b = inputs_[input_].blocks[block_];
  if (!read_) reader_->pass(b.size);
  bytesDone_ += b.size;
  ++block_;
  read_ = false;
  taken_ = 0;
  // Past the last block this is 0, so left() is 0 and ready() moves to the next input.
  blockLines_ = block_ < inputs_[input_].blocks.size() ? inputs_[input_].blocks[block_].lines : 0;
}

// Example: an output break of LF on a block whose ends are all LF can be copied. A block that
// holds any CRLF cannot, unless lines keep their own breaks.
bool LineStream::copyable() const {
  const SurveyBlock& b = inputs_[input_].blocks[block_];
  // Lines that keep their own breaks take any; the empty line a "\r" file
  // ending in LF gets is not in the bytes.
  return raw_ && !read_ && taken_ == 0 && b.endsLine && !b.emptyLineAfter &&
         (ownBreaks_ || (breakKind_ != 0 && (b.ends & ~breakKind_) == 0));
}

// A read error that names no file is given the input's path, and a changed input becomes
// InputChangedError.
void LineStream::copyTo(LineWriter& writer) {
  const SurveyBlock& b = inputs_[input_].blocks[block_];
  try {
    writer.copy(reader_->fd(), b.offset, b.size);
  } catch (const FileError& e) {  // a failed read of the input names no file
    if (!e.path().empty()) throw;
    if (e.kind() == FileError::Kind::Changed) throw InputChangedError(inputs_[input_].path);
    throw e.naming(inputs_[input_].path);
  }
  taken_ = blockLines_;
  finishBlock();
}

void LineStream::pass() {
  taken_ = blockLines_;
  finishBlock();
}

// The next block must start at the surveyed offset and have the surveyed size.
std::string_view LineStream::readBytes() {
  const TextSurvey& input = inputs_[input_];
  const SurveyBlock& b = input.blocks[block_];
  std::string_view bytes;
  int64_t offset = 0;
  if (!reader_->next(bytes, offset) || offset != b.offset || static_cast<int64_t>(bytes.size()) != b.size) {
    Changed(input);
  }
  read_ = true;
  return bytes;
}

// Every line is marked taken but the block is not finished. The next ready() finishes it, and
// since read_ is set it is not passed again.
std::string_view LineStream::takeBlock() {
  const std::string_view bytes = readBytes();
  taken_ = blockLines_;
  return bytes;
}

void LineStream::read() {
  const std::string_view bytes = readBytes();
  text_ = raw_ ? bytes : decoder_->decode(bytes);
  cut();
}

// Only the last block gets the file's line break to cut with.
void CutBlock(const TextSurvey& input, size_t block, std::string_view text, bool raw, bool ownBreaks,
              std::vector<std::string_view>& lines) {
  // Only the file's last block can end in a last line without a line end,
  // or in the empty line a "\r" file ending in LF gets.
  const bool last = block + 1 == input.blocks.size();
  lines.clear();
  const std::string_view lineBreak = last ? std::string_view(input.lineBreak) : std::string_view();
  const auto add = [&](size_t at, size_t length) {
    // Example: in "ab\r\ncd" the line at 0 with length 2 ends before '\r' followed by '\n', so it
    // becomes "ab\r\n".
    if (ownBreaks) {
      const size_t end = at + length;
      if (end < text.size() && text[end] == '\r') length += end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
      else if (end < text.size() && text[end] == '\n') length += 1;
    }
    lines.push_back(text.substr(at, length));
  };
  if (!input.csv) ForEachLine(text, lineBreak, add);
  else if (CsvRecords::ForEachRecord(text, lineBreak, input.delimiter, add,
                                     raw ? CsvRecords::UnitsOf(input.codePage) : CsvRecords::Units::Bytes) != 0) {
    // A nonzero result means the block did not end at a record end.
    Changed(input);  // blocks end at record ends
  }
  // A count different from the survey means the file changed.
  if (static_cast<int64_t>(lines.size()) != input.blocks[block].lines) Changed(input);
}

void LineStream::cut() { CutBlock(inputs_[input_], block_, text_, raw_, ownBreaks_, lines_); }

// The block is read and cut on the first take only. The span points into lines_ and text_, which
// the next read or recut replaces.
std::span<const std::string_view> LineStream::take(int64_t count, bool& raw) {
  if (!read_) read();
  const int64_t got = std::min(count, left());
  raw = raw_;
  const std::span<const std::string_view> lines(lines_.data() + taken_, static_cast<size_t>(got));
  taken_ += got;
  return lines;
}

// Only lines already cut depend on ownBreaks, so only they are cut again. breakKind_ affects the
// copyable() calls from here on.
void LineStream::setBreak(std::string_view outputBreak, bool ownBreaks) {
  const bool recut = read_ && ownBreaks != ownBreaks_;
  breakKind_ = line_ends::Of(outputBreak);
  ownBreaks_ = ownBreaks;
  // The lines of the block at hand are cut again, with or without their breaks.
  if (recut) cut();
}

}  // namespace varnopel

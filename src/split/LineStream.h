#pragma once
// The lines of the input files, one block at a time, in the order the line
// list would hold them, read again from the files that were surveyed.
// Blocks whose bytes are already what the output wants can be copied whole,
// and blocks nobody wants are passed over, both without reading them.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "decoding/PieceDecoder.h"
#include "decoding/TextBlockReader.h"
#include "decoding/TextSurvey.h"
#include "split/FileError.h"
#include "split/LineSource.h"

namespace varnopel {

class LineWriter;

// Cuts the text of one surveyed block (its bytes, or their decoding when not
// `raw`) into the lines the line list would hold, each with its break when
// `ownBreaks`. Throws InputChangedError when they are not the lines surveyed.
void CutBlock(const TextSurvey& input, size_t block, std::string_view text, bool raw, bool ownBreaks,
              std::vector<std::string_view>& lines);

class LineStream : public LineSource {
 public:
  // The output's code page and line break decide which bytes can be copied.
  // With `ownBreaks` every line taken holds the break it was read with (none
  // for a last line without one), and the output's break is not used.
  LineStream(const std::vector<TextSurvey>& inputs, int32_t outputCodePage, std::string_view outputBreak,
             bool ownBreaks = false);
  ~LineStream() override;

  // A batch is a block of the input file at hand.
  bool ready() override;
  int64_t left() const override { return blockLines_ - taken_; }
  std::span<const std::string_view> take(int64_t count, bool& raw) override;
  // Passes over the rest of the block at hand, unread if none of it was taken.
  void pass() override;
  void setBreak(std::string_view outputBreak, bool ownBreaks) override;
  // Whether the whole block at hand can be copied as it lies in the file.
  bool copyable() const override;
  int64_t blockSize() const override { return inputs_[input_].blocks[block_].size; }
  uint8_t blockEnds() const override { return inputs_[input_].blocks[block_].ends; }
  bool records() const override { return inputs_[input_].csv; }
  int32_t inputCodePage() const override { return inputs_[input_].codePage; }
  void copyTo(LineWriter& writer) override;
  std::string_view takeBlock() override;
  [[noreturn]] void changed() const override;

  int64_t bytesDone() const override { return bytesDone_; }
  int64_t bytesTotal() const override { return bytesTotal_; }

 private:
  void open();
  void read();
  void cut();
  void finishBlock();
  std::string_view readBytes();

  const std::vector<TextSurvey>& inputs_;
  int32_t outputCodePage_;
  uint8_t breakKind_;
  bool ownBreaks_;
  size_t input_ = 0;
  size_t block_ = 0;
  bool opened_ = false;
  bool raw_ = false;
  std::unique_ptr<TextBlockReader> reader_;
  std::unique_ptr<PieceDecoder> decoder_;
  int64_t blockLines_ = 0;
  int64_t taken_ = 0;
  bool read_ = false;      // the block at hand has been read and cut
  std::string_view text_;  // of the block read
  std::vector<std::string_view> lines_;
  int64_t bytesDone_ = 0;
  int64_t bytesTotal_ = 0;
};

}  // namespace varnopel

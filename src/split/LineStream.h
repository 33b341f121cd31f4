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

namespace varnopel {

class LineWriter;

class LineStream {
 public:
  // The output's code page and line break decide which bytes can be copied.
  // With `ownBreaks` every line taken holds the break it was read with (none
  // for a last line without one), and the output's break is not used.
  LineStream(const std::vector<TextSurvey>& inputs, int32_t outputCodePage, std::string_view outputBreak,
             bool ownBreaks = false);
  ~LineStream();

  // Moves to the next block with lines left; false when all are taken.
  bool ready();
  // Lines left in the block at hand.
  int64_t left() const { return blockLines_ - taken_; }
  // Whether the whole block at hand can be copied as it lies in the file.
  bool copyable() const;
  // Bytes of the block at hand in the file.
  int64_t blockSize() const { return inputs_[input_].blocks[block_].size; }
  // The kinds of line break in the block at hand (line_ends bits).
  uint8_t blockEnds() const { return inputs_[input_].blocks[block_].ends; }
  // Copies the block at hand to the writer (it must be copyable).
  void copyTo(LineWriter& writer);
  // Takes every line of the block at hand (it must be copyable) as the
  // bytes they are in the file, valid until the next call.
  std::string_view takeBlock();
  // Whether the entries of the input at hand are CSV records, which may
  // hold line breaks of their own.
  bool records() const { return inputs_[input_].csv; }
  // Throws InputChangedError for the input at hand: its bytes are not what
  // was surveyed.
  [[noreturn]] void changed() const;
  // Passes over the rest of the block at hand.
  void pass();
  // Takes up to `count` lines of the block at hand; they stay valid until the
  // next call. `raw` tells whether they are output bytes already (else UTF-8).
  std::vector<std::string_view>::const_iterator take(int64_t count, int64_t& got, bool& raw);

  int64_t bytesDone() const { return bytesDone_; }
  int64_t bytesTotal() const { return bytesTotal_; }

 private:
  void open();
  void read();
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
  bool read_ = false;  // the block at hand has been read and cut
  std::vector<std::string_view> lines_;
  int64_t bytesDone_ = 0;
  int64_t bytesTotal_ = 0;
};

}  // namespace varnopel

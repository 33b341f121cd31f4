#pragma once
// The working lines as a stream, a batch at a time: what the split run, the
// size measure and the reorderings past memory read, whether the lines are
// held in memory, read again from the input files, or read from a
// temporary file of a reordering.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace varnopel {

class LineWriter;

class LineSource {
 public:
  virtual ~LineSource() = default;

  // Moves to the next batch with lines left; false when all are taken.
  virtual bool ready() = 0;
  // Lines left in the batch at hand.
  virtual int64_t left() const = 0;
  // Takes up to `count` lines of the batch at hand, valid until the next
  // call. `raw` tells whether they are bytes of the output's code page
  // already (else UTF-8 text).
  virtual std::span<const std::string_view> take(int64_t count, bool& raw) = 0;
  // Passes over the rest of the batch at hand.
  virtual void pass() {
    bool raw = false;
    take(left(), raw);
  }
  // The break the output writes, from the next line taken on; with
  // `ownBreaks` each line comes with the break it was read with (none for
  // a last line without one).
  virtual void setBreak(std::string_view outputBreak, bool ownBreaks) = 0;

  // A batch that lies in a file as the output wants its bytes, read from
  // the input files: it can be copied whole or cut without decoding.
  virtual bool copyable() const { return false; }
  virtual int64_t blockSize() const { return 0; }
  // The kinds of line break in it (line_ends bits).
  virtual uint8_t blockEnds() const { return 0; }
  // Whether its entries are CSV records, which may hold breaks of their own.
  virtual bool records() const { return false; }
  // The code page of the input the batch at hand was read from: that of
  // the lines taken raw. 0 where it is not known.
  virtual int32_t inputCodePage() const { return 0; }
  virtual void copyTo(LineWriter& writer);
  // Every line of it as the bytes they are in the file.
  virtual std::string_view takeBlock();
  // Throws InputChangedError: the bytes are not what was surveyed.
  [[noreturn]] virtual void changed() const;

  // Progress in bytes, where the source knows it (-1 otherwise).
  virtual int64_t bytesDone() const { return -1; }
  virtual int64_t bytesTotal() const { return -1; }
};

// The working lines, which can be read from the start as often as needed.
class WorkingLines {
 public:
  virtual ~WorkingLines() = default;
  // A source for output in `outputCodePage` with the break given (see
  // LineSource::setBreak).
  virtual std::unique_ptr<LineSource> open(int32_t outputCodePage, std::string_view outputBreak,
                                           bool ownBreaks) const = 0;
  // Whether the text may hold what UTF-8 output must not copy as it is
  // (lone surrogates, escaped bytes, markers).
  virtual bool mayHoldEscapes() const = 0;
  // The lines in all.
  virtual int64_t count() const = 0;
};

}  // namespace varnopel

#pragma once
// Writes lines to one output file, each followed by the line break, through
// the file's encoder. With an empty line break every line brings its own
// (the bytes after it as read), and one read without a break gets the
// caller's missing break only when another line follows it in the file.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "decoding/TextChunk.h"

#include "split/OutputEncoder.h"
#include "split/OutputFile.h"
#include "split/SplitObserver.h"

namespace varnopel {

class LineWriter {
 public:
  // A writer that takes up a file where an earlier one ended it: no
  // byte-order mark again, and a line left without its break gets one
  // before the next.
  struct Continuation {
    bool lineOpen = false;  // the earlier writer's lineOpen()
  };

  // `flushBytes`: how much is gathered before a write (smaller when many
  // files are written at once). Without a continuation the file starts here.
  // `missingBreak`: what a line without a break gets when another follows
  // it, while lines keep their own breaks (an empty `lineBreak`).
  LineWriter(OutputFile& file, OutputEncoder& encoder, std::string_view lineBreak, std::string missingBreak,
             SplitObserver& observer, size_t flushBytes = size_t{1} << 20,
             std::optional<Continuation> continuation = std::nullopt);

  void line(std::string_view text);
  // The same for many lines at once. Lines scattered in memory (after a
  // reordering) are gathered on all cores where the encoding keeps them.
  void lines(std::span<const std::string_view> texts);
  // Lines given from now on are bytes of the output's code page already
  // (read from a file in that code page), to be written as they are.
  void setRaw(bool raw);
  // Lines with their breaks, bytes of the output's code page already. As
  // many bytes as a flush or more go out at once, from where they lie.
  void bytes(std::string_view lines);
  // Takes in what the lines given so far point to (they are about to go).
  void release() { flushRun(); }
  // Writes `size` bytes of the file `fd` from `offset` as they are.
  void copy(int fd, int64_t offset, int64_t size);
  // Writes what is left and ends the encoding; the file is then complete,
  // or ready to be continued.
  void finish();
  // The last line given came without a break, which it gets only if
  // another line follows it (lines keep their own breaks).
  bool lineOpen() const { return lineOpen_; }

 private:
  void flushRun();
  void flushBuffer();
  // Own breaks: writes the break a line without one lacks, before more text.
  void closeLine();
  bool gather(std::span<const std::string_view> texts);

  OutputFile& file_;
  OutputEncoder& target_;
  OutputEncoder verbatim_;  // copies bytes as they are
  OutputEncoder* encoder_;
  size_t flushBytes_;
  std::string_view lineBreak_;
  SplitObserver& observer_;
  bool ownBreaks_;
  std::string missingBreak_;
  bool lineOpen_ = false;  // the last line given has no break yet
  std::string buffer_;
  ByteBuffer gathered_;
  size_t gatheredCapacity_ = 0;
  // Lines that lie one after another in memory, with this same line break
  // between them, are gathered into one run: where the encoding leaves the
  // bytes as they are, a long run is written from where it lies.
  const char* runBegin_ = nullptr;
  const char* runEnd_ = nullptr;
};

}  // namespace varnopel

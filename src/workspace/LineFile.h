#pragma once
// Lines in a temporary file, as a reordering past memory writes them: each
// line's bytes as they were read, its break included, with the length of
// that break, so that the text compares without it and the line is
// written with it or without it. Lines may be tagged with a number (their
// position in the input), which orders what is merged back.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "workspace/TempFile.h"

namespace varnopel {

class LineFile {
 public:
  // `tagged`: every line carries a 64-bit number. Lines are gathered up
  // to `flushBytes` before each write (less when many files fill at once).
  explicit LineFile(const std::string& folder, bool tagged = false, size_t flushBytes = size_t{1} << 20);

  // A line with its break (`breakBytes` long, at its end).
  void add(std::string_view line, size_t breakBytes, uint64_t tag = 0);
  // Writes what is gathered; the file can then be read, and no line added.
  void finish();
  int64_t count() const { return count_; }
  int64_t bytes() const { return file_.size() + static_cast<int64_t>(buffer_.size()); }

  // Reads the lines in order, through a buffer of about `bufferBytes`.
  class Reader {
   public:
    Reader(const LineFile& file, size_t bufferBytes);
    // The next line; false at the end. Valid until the next call.
    bool next();
    // The next line if it lies whole in what was read; false where next()
    // would read on. The lines taken so are valid together until next().
    bool nextInBuffer();
    std::string_view line() const { return line_; }
    size_t breakBytes() const { return breakBytes_; }
    std::string_view text() const { return line_.substr(0, line_.size() - breakBytes_); }
    uint64_t tag() const { return tag_; }

   private:
    void fill(size_t want);
    const LineFile& file_;
    std::string buffer_;
    size_t begin_ = 0;
    size_t end_ = 0;
    int64_t offset_ = 0;
    size_t bufferBytes_;
    std::string_view line_;
    size_t breakBytes_ = 0;
    uint64_t tag_ = 0;
  };

 private:
  void flush();

  TempFile file_;
  bool tagged_;
  size_t flushBytes_;
  std::string buffer_;
  int64_t count_ = 0;
};

// How many bytes of a line's end are its break: CR LF, CR or LF.
inline size_t BreakBytes(std::string_view line) {
  if (line.ends_with("\r\n")) return 2;
  return line.ends_with('\n') || line.ends_with('\r') ? 1 : 0;
}

}  // namespace varnopel

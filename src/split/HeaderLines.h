#pragma once
// The header lines of a split: the first lines of the working lines, as
// read, written at the top of every file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "split/LineSource.h"
#include "split/LineWriter.h"

namespace varnopel {

class HeaderLines {
 public:
  // Takes the first `count` lines of `source`, each with the break it was
  // read with; the source then goes on with `lineBreak` (empty: each line's
  // own), as the files are written. `text`: the source was opened for UTF-8
  // text, so that what it calls raw is text too.
  void read(LineSource& source, int64_t count, std::string_view lineBreak, bool text = false);
  // Writes them with `lineBreak` (empty: each its own).
  void write(LineWriter& writer, std::string_view lineBreak) const;

 private:
  struct Line {
    std::string text;
    size_t breakBytes;
    bool raw;
  };
  std::vector<Line> lines_;
};

}  // namespace varnopel

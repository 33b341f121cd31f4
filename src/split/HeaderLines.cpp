/*
 * Keeps the first lines of a source with their break lengths and raw flags, so each output file
 * can start with them.
 */
#include "split/HeaderLines.h"

#include "workspace/LineFile.h"

namespace varnopel {

void HeaderLines::read(LineSource& source, int64_t count, std::string_view lineBreak, bool text) {
  lines_.clear();
  // Header lines are taken with their own breaks so write can strip them by breakBytes when a
  // fixed break replaces them.
  source.setBreak(lineBreak, true);
  while (count > 0 && source.ready()) {
    bool raw = false;
    const auto lines = source.take(count, raw);
    for (const std::string_view line : lines) lines_.push_back({std::string(line), BreakBytes(line), raw && !text});
    count -= static_cast<int64_t>(lines.size());
  }
  source.setBreak(lineBreak, lineBreak.empty());
}

void HeaderLines::write(LineWriter& writer, std::string_view lineBreak) const {
  for (const Line& h : lines_) {
    writer.setRaw(h.raw);
    writer.line(lineBreak.empty() ? std::string_view(h.text)
                                  : std::string_view(h.text).substr(0, h.text.size() - h.breakBytes));
  }
}

}  // namespace varnopel

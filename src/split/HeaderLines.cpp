#include "split/HeaderLines.h"

namespace varnopel {

namespace {

size_t BreakBytes(std::string_view line) {
  if (line.ends_with("\r\n")) return 2;
  return line.ends_with('\n') || line.ends_with('\r') ? 1 : 0;
}

}  // namespace

void HeaderLines::read(LineSource& source, int64_t count, std::string_view lineBreak, bool text) {
  lines_.clear();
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

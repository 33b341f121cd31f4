#pragma once
// The working lines held in memory: the header lines taken from the list,
// then the list's lines.
#include <string_view>
#include <vector>

#include "split/LineSource.h"
#include "workspace/LineList.h"

namespace varnopel {

class HeldLines : public WorkingLines {
 public:
  // `asBytes`: the lines are bytes of the output's code page already.
  HeldLines(const LineList& lines, std::vector<std::string_view> header, bool asBytes = false)
      : lines_(lines), header_(std::move(header)), asBytes_(asBytes) {}

  std::unique_ptr<LineSource> open(int32_t outputCodePage, std::string_view outputBreak, bool ownBreaks) const override;
  bool mayHoldEscapes() const override { return lines_.mayHoldLoneSurrogates(); }
  int64_t count() const override { return static_cast<int64_t>(header_.size() + lines_.count()); }

 private:
  const LineList& lines_;
  std::vector<std::string_view> header_;
  bool asBytes_;
};

}  // namespace varnopel

#pragma once
// The working lines read again from the surveyed input files, block by block.
#include <vector>

#include "decoding/TextSurvey.h"
#include "split/LineSource.h"
#include "split/LineStream.h"

namespace varnopel {

class SurveyedLines : public WorkingLines {
 public:
  explicit SurveyedLines(const std::vector<TextSurvey>& inputs) : inputs_(inputs) {}

  std::unique_ptr<LineSource> open(int32_t outputCodePage, std::string_view outputBreak,
                                   bool ownBreaks) const override {
    return std::make_unique<LineStream>(inputs_, outputCodePage, outputBreak, ownBreaks);
  }
  bool mayHoldEscapes() const override { return AnyMayHoldEscapes(inputs_); }
  int64_t count() const override {
    int64_t n = 0;
    for (const TextSurvey& s : inputs_) n += s.lines;
    return n;
  }

 private:
  const std::vector<TextSurvey>& inputs_;
};

}  // namespace varnopel

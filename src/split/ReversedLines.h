#pragma once
// The working lines of the surveyed input files backwards: a reverse past
// memory that needs no temporary file. The inputs are read from their last
// block to their first, and each block's lines given from its last to its
// first; the lines in front that were taken for the header stay there, in
// their order.
#include <vector>

#include "decoding/TextSurvey.h"
#include "split/LineSource.h"

namespace varnopel {

class ReversedLines : public WorkingLines {
 public:
  // The first `kept` lines come first as they are; the rest last to first.
  ReversedLines(const std::vector<TextSurvey>& inputs, int64_t kept) : inputs_(inputs), kept_(kept) {}

  // Lines of an input that moves as bytes (MovesAsBytes) come as they lie
  // in the file; the others decoded.
  std::unique_ptr<LineSource> open(int32_t outputCodePage, std::string_view outputBreak, bool ownBreaks) const override;
  bool mayHoldEscapes() const override { return AnyMayHoldEscapes(inputs_); }
  int64_t count() const override;

 private:
  const std::vector<TextSurvey>& inputs_;
  int64_t kept_;
};

}  // namespace varnopel

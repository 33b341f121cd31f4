#pragma once
// The working lines read again from the surveyed input files, block by block.
#include <vector>

#include "decoding/CodePage.h"
#include "decoding/TextSurvey.h"
#include "split/LineSource.h"
#include "split/LineStream.h"

namespace varnopel {

// Whether the lines of an input can be moved about as the bytes they are in
// the file for output in `outputCodePage`: the same code page (or UTF-8 for
// both), whose text reads back as it was read, whose lines end in the same
// bytes as the text's and carry nothing over to the next (not JIS, not
// UTF-16), and lines that are not CSV records.
inline bool MovesAsBytes(const TextSurvey& input, int32_t outputCodePage) {
  return input.roundTrips && !input.csv && input.codePage != cp::Jis && input.notText.empty() &&
         (input.codePage == outputCodePage || (cp::IsUtf8(input.codePage) && cp::IsUtf8(outputCodePage)));
}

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

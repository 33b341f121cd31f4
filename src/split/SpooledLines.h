#pragma once
// The working lines as a reordering past memory left them: the header
// lines, kept aside, then the lines of one or more temporary files in turn.
#include <memory>
#include <string>
#include <vector>

#include "split/LineSource.h"
#include "workspace/LineFile.h"

namespace varnopel {

class SpooledLines : public WorkingLines {
 public:
  // Header lines come with their own breaks. `codePage`: that of the
  // bytes of every line, as read from the inputs; cp::NotText for text.
  SpooledLines(std::vector<std::string> header, std::vector<std::shared_ptr<LineFile>> parts, bool mayHoldEscapes,
               int32_t codePage = 0)
      : header_(std::move(header)), parts_(std::move(parts)), mayHoldEscapes_(mayHoldEscapes), codePage_(codePage) {}

  // Bytes in the output's code page are given as they are; bytes in
  // another are decoded, line by line.

  std::unique_ptr<LineSource> open(int32_t outputCodePage, std::string_view outputBreak, bool ownBreaks) const override;
  bool mayHoldEscapes() const override { return mayHoldEscapes_; }
  int64_t count() const override;
  const std::vector<std::string>& header() const { return header_; }
  // Moves the first k lines after the header into it.
  void takeHeader(int64_t k);
  // Lines at the start of the parts that are in the header now.
  int64_t skipped() const { return skipped_; }
  const std::vector<std::shared_ptr<LineFile>>& parts() const { return parts_; }
  int32_t codePage() const { return codePage_; }

 private:
  std::vector<std::string> header_;
  std::vector<std::shared_ptr<LineFile>> parts_;
  bool mayHoldEscapes_;
  int32_t codePage_;
  int64_t skipped_ = 0;
};

}  // namespace varnopel

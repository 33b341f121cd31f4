#pragma once
// Files of at most a given number of bytes each, as they are written: the
// byte-order mark, the header lines and every line break count. Lines stay
// whole, so a line that would pass the limit even in a file of its own gets
// one anyway.
#include <cstdint>
#include <string_view>
#include <vector>

#include "decoding/CheckCCode.h"
#include "decoding/TextSurvey.h"
#include "split/LineSource.h"
#include "split/OutputEncoder.h"
#include "split/SplitPlan.h"
#include "workspace/LineList.h"

namespace varnopel {

struct SizePlan {
  SplitPlan plan;
  // What every file holds before its lines: the byte-order mark and the
  // header lines with their breaks.
  int64_t headerBytes = 0;
  // Lines (from 0, after the header) that pass the limit in a file of their
  // own, with the bytes that file takes: the first few of them, and how many
  // there are. None is counted when the header alone reaches the limit.
  struct Oversized {
    int64_t line = 0;
    int64_t bytes = 0;
  };
  static constexpr size_t kOversizedKept = 10;
  std::vector<Oversized> oversized;
  int64_t oversizedCount = 0;
};

// The plan for the working lines, the first `headerLines` of which are the
// header, written in `encoding` with `lineBreak` after every line (empty:
// each line's own, and `missingBreak` for one without, as if another line
// followed it). Blocks that are written as they lie and fit whole are
// counted without reading them. keepAlive runs after every batch; throws
// what the lines' source throws.
SizePlan PlanBySize(const WorkingLines& lines, int64_t headerLines, OutputEncoding encoding, std::string_view lineBreak,
                    std::string_view missingBreak, int64_t limit, const KeepAlive& keepAlive = {});

// The plan for the lines in memory, written in `encoding` with `lineBreak`
// after every line, below the header lines. With an empty `lineBreak` each
// line keeps its own, and one without a break is counted with
// `missingBreak`, as if another line followed it. keepAlive runs now and
// then.
SizePlan PlanBySize(const LineList& lines, const std::vector<std::string_view>& header, OutputEncoding encoding,
                    std::string_view lineBreak, std::string_view missingBreak, int64_t limit,
                    const KeepAlive& keepAlive = {});

}  // namespace varnopel

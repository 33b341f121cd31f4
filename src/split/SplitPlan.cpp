#include "split/SplitPlan.h"

#include <algorithm>

#include "split/SplitArithmetic.h"

namespace varnopel {

SplitPlan MakeSplitPlan(SplitMode mode, int64_t n, int64_t value) {
  SplitPlan plan;
  plan.mode = mode;
  switch (mode) {
    case SplitMode::Files:
      plan.files = value;
      plan.linesPerFile = LinesPerFile(n, value);
      break;
    case SplitMode::Lines:
      plan.files = FilesForLines(n, value);
      plan.linesPerFile = value;
      break;
    case SplitMode::Half:
      plan.files = 2;
      plan.linesPerFile = value;
      break;
    case SplitMode::Size:  // one file here; PlanBySize cuts by bytes
      plan.linesPerFile = n;
      plan.counts = {n};
      break;
  }
  return plan;
}

int64_t DealtTo(const SplitPlan& plan, int64_t n, int64_t i) {
  if (plan.mode != SplitMode::Half) return i % plan.files;
  // In turn to the two files; once one has its share, the rest go to the
  // other, so every line is written once.
  const int64_t h = std::clamp<int64_t>(plan.linesPerFile, 0, n);
  const int64_t t = std::min(h, n - h);
  if (i < 2 * t) return i % 2;
  return h > n - h ? 0 : 1;
}

}  // namespace varnopel

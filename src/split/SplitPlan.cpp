#include "split/SplitPlan.h"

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

}  // namespace varnopel

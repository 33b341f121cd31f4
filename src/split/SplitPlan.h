#pragma once
// The plan of a split: how many files, and how many lines each takes.
#include <cstdint>
#include <vector>

namespace varnopel {

// Size: files of at most a number of bytes (see SizePlan.h); always blocks.
enum class SplitMode { Files, Lines, Half, Size };

struct SplitPlan {
  SplitMode mode = SplitMode::Files;
  int64_t files = 1;            // F
  int64_t linesPerFile = 0;     // L; in the half mode the first file's count h
  std::vector<int64_t> counts;  // the size mode: the lines of each file
};

// The plan for n lines and the number box value of the mode: a file count,
// a lines-per-file count or the first part's line count.
SplitPlan MakeSplitPlan(SplitMode mode, int64_t n, int64_t value);

// The file (from 0) that line i of n goes to when the lines are dealt out.
int64_t DealtTo(const SplitPlan& plan, int64_t n, int64_t i);

}  // namespace varnopel

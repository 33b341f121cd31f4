#pragma once
// The split run: cuts the working lines by a plan and writes the files. One
// run for every source of lines: held in memory, read again from the input
// files, or from the temporary file of a reordering.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "decoding/TextSurvey.h"
#include "split/LineSource.h"
#include "split/OutputEncoder.h"
#include "split/SplitCallbacks.h"
#include "split/SplitPlan.h"
#include "workspace/LineList.h"

namespace varnopel {

struct SplitResult {
  bool canceled = false;      // by the Cancel button or a Cancel answer
  bool lastDeclined = false;  // the last file that came to the overwrite question was declined
  int64_t filesWritten = 0;
};

// The lines file k (from 1) takes when nothing cuts the run short. `start` is
// the block position, which this advances as the run does; a file left out
// (not `written`) still moves it on by its share.
int64_t PlannedLineCount(const SplitPlan& plan, int64_t n, int64_t k, bool deal, bool written, int64_t& start);

// Asks about an existing file at `path` unless told to replace it; false
// when it is not to be written (and result.canceled on a Cancel answer).
bool MayWrite(const std::string& path, SplitOptions& options, SplitResult& result);

// Writes the files of `plan` in `encoding` (see OutputEncoder): the first
// `headerLines` lines at the top of every file, the plan cutting the lines
// after them. Blocks are written one file after another, the line break
// read for each; dealt out, all files are written at once, so every
// overwrite question comes before the first byte, and a cancel keeps none
// of them. Throws FileError or InvalidPathError, which end the run; files
// written before stay, and no file is left half-written under its own
// name. Lines read from the inputs throw FileError (Read, or
// InputChangedError) when an input is no longer what was surveyed.
SplitResult RunSplit(const WorkingLines& lines, OutputEncoding encoding, const SplitPlan& plan, int64_t headerLines,
                     SplitOptions& options, SplitObserver& observer);
SplitResult RunSplit(const WorkingLines& lines, OutputEncoding encoding, const SplitPlan& plan, int64_t headerLines,
                     SplitCallbacks& callbacks);

// The same for the line list in memory, below the `header` lines.
SplitResult RunSplit(const LineList& lines, OutputEncoding encoding, const SplitPlan& plan, SplitCallbacks& callbacks,
                     const std::vector<std::string_view>& header = {});

}  // namespace varnopel

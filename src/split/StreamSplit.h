#pragma once
// The split run straight from the input files: the lines are read again a
// block at a time as they are written, so memory stays small whatever the
// size of the input. It writes what RunSplit writes for the same lines.
#include <cstdint>
#include <vector>

#include "decoding/TextSurvey.h"
#include "split/SplitCallbacks.h"
#include "split/SplitPlan.h"
#include "split/SplitRun.h"

namespace varnopel {

// Writes the plan's files from the surveyed inputs in `encoding`; the first
// `headerLines` lines are written at the top of every file, and the plan
// covers the `n` lines after them. Blocks are written one file after
// another, as RunSplit does; dealt out, all files are written at once, so
// every overwrite question comes before the first byte, and a cancel keeps
// none of them. Throws what RunSplit throws, and FileError (Read, or
// InputChangedError) when an input is no longer what was surveyed.
SplitResult RunStreamSplit(const std::vector<TextSurvey>& inputs, OutputEncoding encoding, const SplitPlan& plan,
                           int64_t n, SplitCallbacks& callbacks, int64_t headerLines = 0);

}  // namespace varnopel

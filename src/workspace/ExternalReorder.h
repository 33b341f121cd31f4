#pragma once
// Reorderings of lines past memory, through temporary files: sorted runs
// merged, buckets for duplicate removal and shuffling, blocks reversed.
// Each reads every line of a source (lines with their own breaks) once, the
// removal twice, and gives the lines back reordered, in temporary files to
// be read in turn.
// Memory stays near the budget whatever the number of lines.
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "split/LineSource.h"
#include "workspace/KeyFields.h"
#include "workspace/LineFile.h"
#include "workspace/Reorder.h"

namespace varnopel {

struct ReorderBudget {
  int64_t memory = int64_t{256} << 20;  // bytes
  std::string folder;                   // of the temporary files
  // Polled now and then with the work done out of all (lines, every pass
  // counted); true cancels, throwing ReorderCanceled.
  std::function<bool(int64_t done, int64_t total)> poll;
};

// A reordering was cancelled: its temporary files are gone, nothing changed.
struct ReorderCanceled {};

using LineParts = std::vector<std::shared_ptr<LineFile>>;

// Sorts by the text (without the break), or by the key fields when `key` is
// given, in numeric or dictionary order; lines that compare equal keep
// their input order, descending too.
LineParts SortExternally(LineSource& in, int64_t n, SortOrder order, bool descending, const ReorderBudget& budget,
                         const KeyFields* key = nullptr);

// Keeps the first of every distinct text (or key), in input order;
// `removed` counts the others. The lines are read twice, from `in` to find
// the first of each and from `again` (the same lines) to keep them, with a
// bit of memory a line between.
LineParts DedupExternally(LineSource& in, LineSource& again, int64_t n, int64_t bytes, const ReorderBudget& budget,
                          int64_t& removed, const KeyFields* key = nullptr);

// A uniform shuffle: lines go to random buckets, each shuffled in memory.
LineParts ShuffleExternally(LineSource& in, int64_t n, int64_t bytes, std::mt19937_64& random,
                            const ReorderBudget& budget);

// The lines backwards: blocks that fit are reversed, read last to first.
LineParts ReverseExternally(LineSource& in, int64_t n, const ReorderBudget& budget);

}  // namespace varnopel

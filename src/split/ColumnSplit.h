#pragma once
// The split by the values of a field: one file for each value of field N
// (CSV rules, see KeyFields), NAME-VALUE.EXT (ValueNames), its lines in
// input order, the header lines on top of each.
//
// One pass over the working lines, in memory that does not grow with the
// number of values. At most a few hundred files are open at once; when
// another is wanted, the least recently used is closed, and taken up again
// (appended to) when its value comes back. The files are made in a staging
// folder inside the output folder (StagingFolder) and put in place only
// after the pass, so none is seen half-written under its own name, and a
// failure or a cancel leaves none. Besides the open files, memory holds
// only the values whose names had to change; the staging folder itself
// tells which files this run has made.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "split/LineSource.h"
#include "split/OutputEncoder.h"
#include "split/SplitCallbacks.h"

namespace varnopel {

struct ColumnSplit {
  int field = 1;  // from 1
  char delimiter = ',';
  std::string folder;             // where the files go
  std::string name;               // the path or name whose NAME and EXT they take (OutputFileName)
  std::vector<std::string> only;  // write only the files of these values; empty: every value's
  size_t openFiles = 0;           // the most open at once; 0: as many as the limit of open files leaves
  std::string tempFolder;         // a plan's notes of the files closed in between
  // `value`'s file is numbered, `path`, because `other`'s has the name it
  // would have had.
  std::function<void(std::string_view value, std::string_view other, const std::string& path)> clash;
};

struct ColumnResult {
  bool canceled = false;
  int64_t files = 0;  // written; for a plan, listed
  // Outputs that exist already (the first of them, and how many), when
  // they are not to be replaced: then nothing was put in place.
  std::vector<std::string> existing;
  int64_t existingCount = 0;
  std::vector<std::string> unseen;  // values of `only` that no line has, in the order given
};

// At most this many existing outputs are named in ColumnResult::existing.
inline constexpr size_t kExistingNamed = 20;

// Writes one file per value in `encoding`, as RunSplit writes (the lines
// below the first `headerLines`, which go on top of every file). Unless
// callbacks.overwriteWithoutAsking(), each file is looked for as the pass
// first makes it; once one exists the pass only looks for the others, and
// nothing is put in place. One that appears later is asked about as
// MayWrite asks. fileWritten() tells each file put in place, its lines as
// -1 (they are not counted over its openings); under a filter, each
// command's.
// Under an output filter (OutputFilter.h) every value's command runs until
// the pass ends, and a first pass makes sure they can all be open at once
// (FileError Create, before any command runs).
// Throws FileError or InvalidPathError; nothing is put in place then.
ColumnResult RunColumnSplit(const WorkingLines& lines, OutputEncoding encoding, const ColumnSplit& how,
                            int64_t headerLines, SplitCallbacks& callbacks);

// The files RunColumnSplit would write, in the order of their values' first
// lines: visit(path, lines), header lines not counted. Reads the lines once,
// noting the files closed in between in how.tempFolder. Of the callbacks
// only the reporting and cancel polling are used. Throws FileError.
ColumnResult PlanColumnSplit(const WorkingLines& lines, const ColumnSplit& how, int64_t headerLines,
                             SplitCallbacks& callbacks,
                             const std::function<void(const std::string& path, int64_t lines)>& visit);

}  // namespace varnopel

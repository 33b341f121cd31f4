#pragma once
// While a filter is set, every output file goes to the standard input of a
// shell command instead of into the file system (varnopel-split --filter):
// OutputFile runs the command in place of creating the file. The split
// engines need not know.
#include <functional>
#include <string>

namespace varnopel {

struct OutputFilter {
  // Run by /bin/sh -c, with FILE set to the path the file would have had.
  std::string command;
  // Called when a write to a command, or the wait for its end, was cut
  // short by a signal; may throw to stop the run. Null: the write goes on.
  std::function<void()> interrupted;
};

// The filter in use; null: output files are files.
const OutputFilter* CurrentOutputFilter();
// Null sets files again. The filter must live as long as it is set.
void SetOutputFilter(const OutputFilter* filter);

}  // namespace varnopel

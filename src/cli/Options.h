#pragma once
// The command line of varnopel-split, parsed into plain values.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "session/SplitSession.h"
#include "split/SplitPlan.h"
#include "workspace/Reorder.h"

namespace varnopel::cli {

// Exit statuses, documented in --help and the README. What failed becomes
// one of them in one place, Failed() in SplitCommand.cpp.
enum Exit : int {
  kExitOk = 0,
  kExitUnreadable = 1,   // an input cannot be read or decoded
  kExitUsage = 2,        // bad option or value
  kExitExists = 3,       // outputs exist and --force was not given
  kExitInvalidPath = 4,  // a path holds a control character
  kExitWrite = 5,        // an output cannot be created or written
};

// A mistake on the command line; what() says which.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Step { Reverse, Shuffle, SortAscending, SortDescending, Dedup };

// The input name that stands for standard input.
inline constexpr const char* kStandardInput = "-";

struct Options {
  std::vector<std::string> files;  // kStandardInput at most once
  SortOrder nameOrder = SortOrder::Numeric;
  bool csv = false;    // the unit is the CSV record
  char delimiter = 0;  // of CSV fields; 0: sniffed from each file's first record

  SplitMode mode = SplitMode::Files;
  std::optional<int64_t> value;  // as given; the mode's default when absent
  bool deal = false;
  int byColumn = 0;  // one file per value of this field (from 1) in place of the mode; 0: none

  std::vector<Step> steps;  // reorderings, in the order given
  SortOrder lineOrder = SortOrder::Numeric;
  std::optional<uint64_t> seed;
  std::optional<int64_t> memory;  // bytes for reordering; absent: half the memory available
  std::string tempDir;            // of temporary files; empty: $TMPDIR, else /tmp
  std::vector<int> keyFields;     // --sort and --dedup compare these fields (from 1); empty: whole lines

  std::string outFolder;  // empty: beside the last input, or the working folder for standard input
  std::string name;       // the outputs' NAME.EXT; empty: the last input's, "stdin" for standard input
  LineBreakChoice eol = LineBreakChoice::Keep;
  // The output's code page; kInputCodePage with Keep: the input's, its
  // byte-order mark as read.
  int32_t encoding = SplitSession::kInputCodePage;
  SplitSession::Mark mark = SplitSession::Mark::Keep;
  std::optional<int> digits;  // of the output numbers; absent: those of the file count
  std::string filter;         // the command each file is written to; empty: files
  bool force = false;
  bool replace = false;                           // write characters the output cannot hold as substitutes
  std::vector<std::pair<int64_t, int64_t>> only;  // inclusive ranges; empty: all files
  std::vector<std::string> onlyValues;            // with byColumn: the values whose files to write; empty: all
  int64_t header = 0;

  bool plan = false;
  bool detect = false;
  bool quiet = false;
  bool help = false;
  bool version = false;
};

// Throws UsageError.
Options ParseOptions(int argc, char** argv);

// "1,3,5-7" into ranges. Throws UsageError.
std::vector<std::pair<int64_t, int64_t>> ParseFileNumbers(const std::string& text);

}  // namespace varnopel::cli

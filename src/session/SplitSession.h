#pragma once
// One working session: the input files, the working list of their lines, the
// code page and line break that the output takes over, and everything done
// with them (loading, reading again, reordering, planning, the split run).
// The window and the command line are the layers that answer its events.
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "decoding/CodePage.h"
#include "decoding/TextSurvey.h"
#include "session/LoadEvents.h"
#include "session/UnwritableText.h"
#include "split/ColumnSplit.h"
#include "split/SplitCallbacks.h"
#include "split/SpooledLines.h"
#include "split/SplitPlan.h"
#include "split/SizePlan.h"
#include "split/SplitRun.h"
#include "workspace/KeyedReorder.h"
#include "workspace/LineList.h"
#include "workspace/Reorder.h"

namespace varnopel {

// Keep: every line keeps the break it was read with (the command line's
// default; the window writes one break throughout).
enum class LineBreakChoice { Same, CrLf, Cr, Lf, Keep };

class SplitSession {
 public:
  // Sorts input names in the order of the settings (numeric: digit runs by
  // value, case ignored; dictionary: code units). Names that compare equal
  // keep the order given.
  static void SortNames(std::vector<std::string>& names, SortOrder order);

  // With streaming on, loading surveys the files (detects, checks and counts
  // them) without keeping their text, and the split reads them again as it
  // writes; the text comes into memory only when a reordering asks for it
  // (holdText). Off, loading keeps the text at once.
  void setStreaming(bool on) { streaming_ = on; }
  // Whether the lines are in memory (else they are read from the files).
  bool textHeld() const { return !streaming_ || held_; }
  // What holding the text of the inputs would take, against what is left.
  struct MemoryNeed {
    int64_t neededMegabytes = 0;
    int64_t availableMegabytes = -1;  // -1: not known
    bool fits() const { return availableMegabytes < 0 || neededMegabytes <= availableMegabytes; }
  };
  static MemoryNeed MemoryToHold(const std::vector<std::string>& paths);
  MemoryNeed memoryToHold() const;
  // Reads the text of the inputs into memory (nothing is done when it is
  // there), before any header is taken; the code page and line break are
  // then those of the last file read. Returns false, with nothing changed,
  // when a file fails.
  // With `asBytes` the lines are held as the bytes they are in the files,
  // undecoded, where that gives the same split: one code page for all
  // inputs that reads back as it was read (not JIS, not UTF-16), written
  // in that code page, not CSV. Reverse, shuffle and dedup then move the
  // bytes; sorting needs the text's order (UTF-8 only).
  bool holdText(LoadEvents& events, bool asBytes = false);
  // Whether every input is UTF-8, whose bytes are its text: an order of the
  // text is then the order of the bytes, and may be held asBytes.
  bool bytesAreText() const;

  // Reads the inputs as CSV from the next load on: every entry of the
  // working list (what is counted, reordered and split) is then a record,
  // whose quoted fields may hold line breaks. The fields are separated by
  // `delimiter`, or with 0 by the one sniffed from each file's first record.
  void setCsv(bool on, char delimiter = 0) {
    csv_ = on;
    delimiter_ = delimiter;
  }
  bool csv() const { return csv_; }

  // Forgets the inputs and their lines.
  void clear();
  // The code page and line break the output takes before any file is read.
  void setEncoding(int32_t codePage, std::string lineBreak) {
    codePage_ = codePage;
    lineBreak_ = std::move(lineBreak);
  }
  // Reads the files in the order given and appends their lines. With
  // `freshEncoding` every file starts from Shift_JIS and CR LF (so a file
  // that cannot be read leaves those); otherwise from the last file's. The
  // code page and line break of the last file read become the session's.
  // Returns the number of files read.
  size_t load(const std::vector<std::string>& paths, LoadEvents& events, bool freshEncoding = false);
  // Reads the inputs again in the order given (the input list's order),
  // rebuilding the line list; the inputs become those read.
  void reread(const std::vector<std::string>& order, LoadEvents& events);

  // The reorderings of the lines in memory.
  void reverse() { ReverseLines(lines_); }
  void shuffle(std::mt19937_64& random) { ShuffleLines(lines_, random); }
  void sort(SortOrder order, bool descending) { SortLines(lines_, order, descending); }
  DedupResult removeDuplicates(const std::function<bool(int64_t, bool)>& poll) {
    return RemoveDuplicates(lines_, poll);
  }
  // The same by key fields; the removal keeps the kept lines in input order.
  void sortByKey(const KeyFields& key, SortOrder order, bool descending) {
    SortLinesByKey(lines_, key, order, descending);
  }
  DedupResult removeDuplicatesByKey(const KeyFields& key) { return RemoveDuplicatesByKey(lines_, key); }

  // Reorderings past memory. The budget in bytes (0: half the memory
  // available, within any address-space limit) and the folder of the
  // temporary files (empty: $TMPDIR, else /tmp).
  void setReorderMemory(int64_t bytes) { reorderMemory_ = bytes; }
  int64_t reorderMemory() const;
  void setTempFolder(std::string folder) { tempFolder_ = std::move(folder); }
  std::string tempFolder() const;
  // Whether a reordering now works on the lines in memory: they are there,
  // or holding them fits the budget (holdText then brings them). Otherwise
  // it goes through temporary files (reorderOnDisk).
  bool reordersInMemory() const;
  // Whether the lines are in the temporary files of a reordering.
  bool spooled() const { return spool_ != nullptr; }
  enum class DiskStep { Reverse, Shuffle, SortAscending, SortDescending, Dedup, DedupKeepingOrder };
  // Reorders the lines (after the header) through temporary files; the
  // split then reads them from there. Dedup leaves the kept lines in the
  // reverse order of their first occurrence, as in memory;
  // DedupKeepingOrder in input order. Returns the lines removed. `poll`
  // hears the work done out of all and cancels by returning true: then
  // ReorderCanceled is thrown and nothing has changed. Throws FileError for
  // a temporary file that cannot be written (a full disk) or an input that
  // cannot be read again, also with nothing changed.
  // With `key`, sort and dedup compare those fields alone.
  int64_t reorderOnDisk(DiskStep step, SortOrder order, std::mt19937_64& random,
                        const std::function<bool(int64_t, int64_t)>& poll = {}, const KeyFields* key = nullptr);

  // Takes the first k lines out of the split, to be written at the top of
  // every file (they stay readable while the session lives). Streamed, they
  // are read again by the run, and nothing is returned.
  std::vector<std::string_view> takeHeader(size_t k);

  // The lines to split.
  int64_t lineCount() const;
  // The first working line (a header line too) as UTF-8; empty when none.
  std::string firstLine() const;
  // The plan for the lines in hand and the mode's number.
  SplitPlan plan(SplitMode mode, int64_t value) const { return MakeSplitPlan(mode, lineCount(), value); }
  // Files of at most `limit` bytes each as written with `lineBreak` below
  // the header (empty: each line's own), in the output's encoding (streamed,
  // the lines are read again to measure them, except blocks written as they
  // lie). Throws as run does when an input changed.
  SizePlan planBySize(int64_t limit, std::string_view lineBreak, const std::vector<std::string_view>& header,
                      const KeepAlive& keepAlive = {}) const;
  // The line break that the output gets for a choice: Same is the input's,
  // Keep is empty (each line keeps its own).
  std::string outputLineBreak(LineBreakChoice choice) const;
  // Writes the plan's files in the output's encoding (outputEncoding). When
  // that is the input's code page with the default mark, UTF-8 input without
  // a byte-order mark is written with one, and from the first file written
  // on the session's code page says so. Under an empty line break a line
  // read without one (the last of an input) gets the input's break when
  // another line follows it in its file. Throws as RunSplit does; streamed,
  // also InputChangedError when an input changed since it was surveyed.
  SplitResult run(const SplitPlan& plan, SplitOptions& options, SplitObserver& observer,
                  const std::vector<std::string_view>& header = {});
  SplitResult run(const SplitPlan& plan, SplitCallbacks& callbacks, const std::vector<std::string_view>& header = {}) {
    return run(plan, callbacks, callbacks, header);
  }
  // One file for each value of a field (ColumnSplit.h), written as run()
  // writes. Throws as RunColumnSplit does.
  ColumnResult runByColumn(const ColumnSplit& how, SplitCallbacks& callbacks,
                           const std::vector<std::string_view>& header = {});
  // The files runByColumn would write, and the lines of each.
  ColumnResult planByColumn(const ColumnSplit& how, SplitCallbacks& callbacks,
                            const std::function<void(const std::string& path, int64_t lines)>& visit,
                            const std::vector<std::string_view>& header = {}) const;

  // The characters that the output's code page cannot hold, in the lines
  // to write and the header (streamed, the inputs are read again for it).
  UnwritableText findUnwritable(const std::vector<std::string_view>& header = {},
                                const KeepAlive& keepAlive = {}) const;

  const std::vector<InputFile>& inputs() const { return inputs_; }
  // The lines in memory (empty while streamed).
  const LineList& lines() const { return lines_; }
  // Visits every working line as UTF-8, from memory or read from the files.
  void forEachLine(const std::function<void(std::string_view)>& visit) const;
  // Inputs that are no longer what was surveyed (size or time).
  std::vector<std::string> changedInputs() const;
  int32_t codePage() const { return codePage_; }

  // The output's encoding. kInputCodePage writes in the last input's code
  // page; any other value is a code page to convert to. The mark: Default
  // as the code page has it (UTF-8 and UTF-16 with one), Keep as the last
  // input had it, or With / Without.
  static constexpr int32_t kInputCodePage = -1;
  enum class Mark { Default, Keep, With, Without };
  void setOutputEncoding(int32_t codePage, Mark mark = Mark::Default) {
    outputCodePage_ = codePage;
    outputMark_ = mark;
  }
  // The code page the files are written in.
  int32_t outputCodePage() const { return outputCodePage_ == kInputCodePage ? codePage_ : outputCodePage_; }
  Mark outputMark() const { return outputMark_; }
  // The code page and whether the files start with a byte-order mark.
  OutputEncoding outputEncoding() const;
  const std::string& lineBreak() const { return lineBreak_; }

 private:
  bool readOne(const std::string& path, LoadEvents& events, size_t index, size_t count, bool& stop);
  // Calls run(lines, headerLines) with the working lines where they are:
  // in the temporary files of a reordering, in the inputs (forwards or
  // backwards), or in memory below `header`.
  template <class Run>
  auto withWorkingLines(const std::vector<std::string_view>& header, Run&& run) const;
  int64_t reorderOnDisk(const WorkingLines& from, int64_t headerCount, DiskStep step, SortOrder order,
                        std::mt19937_64& random, const std::function<bool(int64_t, int64_t)>& poll,
                        const KeyFields* key);

  LineList lines_;
  std::unique_ptr<SpooledLines> spool_;  // after a reordering past memory
  int64_t reorderMemory_ = 0;
  std::string tempFolder_;
  std::vector<InputFile> inputs_;
  std::vector<TextSurvey> surveys_;  // streamed: one for each input
  bool streaming_ = false;
  bool csv_ = false;
  char delimiter_ = 0;
  bool held_ = false;
  bool heldAsBytes_ = false;  // the lines in memory are the input's bytes
  int64_t headerLines_ = 0;   // streamed: lines taken for the header
  // Streamed and reversed: the lines after the first this many are read
  // from the inputs backwards (ReversedLines); -1 when in input order.
  int64_t reversedAfter_ = -1;
  int32_t codePage_ = cp::ShiftJis;
  int32_t outputCodePage_ = kInputCodePage;
  Mark outputMark_ = Mark::Default;
  std::string lineBreak_;
};

}  // namespace varnopel

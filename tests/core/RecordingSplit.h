#pragma once
// Callbacks for core split tests: outputs named out-K.txt in a folder,
// replaced without a question, and loading that goes on past a failed file.
#include <algorithm>
#include <string>
#include <vector>

#include "session/LoadEvents.h"
#include "split/OutputFileName.h"
#include "split/SplitCallbacks.h"

namespace varnopel::test {

struct Writes : SplitCallbacks {
  std::string folder;
  bool deal = false;
  std::string eol;
  // The break of file k + 1 when given, as the window's menu may change it
  // while a run goes on ("" keeps each line's own).
  std::vector<std::string> eolByFile;
  int64_t file = 0;
  int64_t cancelAfter = -1;  // lines
  int64_t seen = 0;
  std::vector<int64_t> skipped;
  bool dealOut() override { return deal; }
  bool isChecked(int64_t k) override { return std::find(skipped.begin(), skipped.end(), k) == skipped.end(); }
  std::string pathFor(int64_t k) override { return OutputFileName(folder, "/in/out.txt", k); }
  bool overwriteWithoutAsking() override { return true; }
  OverwriteAnswer askOverwrite(const std::string&) override { return OverwriteAnswer::Yes; }
  void fileStarted(int64_t k, int64_t) override { file = k; }
  std::string lineBreak() override {
    return eolByFile.empty() ? eol : eolByFile[static_cast<size_t>(std::max<int64_t>(file, 1) - 1)];
  }
  void progress(int64_t value) override { seen = value; }
  bool canceled() override { return cancelAfter >= 0 && seen >= cancelAfter; }
};

struct Quiet : LoadEvents {
  std::string reason;  // of the last failure
  bool fileFailed(size_t, size_t, const std::string&, const ReadFailure& failure) override {
    reason = failure.reason;
    return false;
  }
};

}  // namespace varnopel::test

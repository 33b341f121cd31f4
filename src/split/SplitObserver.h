#pragma once
// What the split run tells its caller as it goes, and the one thing it asks
// while writing: whether to stop.
#include <cstdint>
#include <string>

namespace varnopel {

class SplitObserver {
 public:
  virtual ~SplitObserver() = default;

  // File k of F comes up.
  virtual void fileStarted(int64_t /*k*/, int64_t /*files*/) {}
  virtual void fileSkipped(int64_t /*k*/) {}
  // File k is about to be written (after any overwrite question).
  virtual void fileWriting(int64_t /*k*/) {}
  // Lines written so far (plus skipped shares).
  virtual void progress(int64_t /*value*/) {}
  // Bytes of the inputs read so far out of all, when the lines are read
  // from the files as they are written.
  virtual void bytesRead(int64_t /*done*/, int64_t /*total*/) {}
  // Polled after every line or block written and after every file.
  virtual bool canceled() { return false; }
  // Called now and then while a file is being written.
  virtual void keepResponsive() {}
  virtual void fileWritten(int64_t /*k*/, const std::string& /*path*/, int64_t /*lines*/) {}
};

}  // namespace varnopel

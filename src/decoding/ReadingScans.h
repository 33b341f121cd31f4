#pragma once
// What the Japanese readings of a file meet (see JapaneseCodeTable::scan),
// scanned on a thread of its own beside the survey: on a Japanese file the
// scans take most of a survey's time, and they need nothing but the bytes.
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "decoding/Codec.h"

namespace varnopel {

class ReadingScans {
 public:
  // Reads the ranges it is given from `fd` (which must outlive it).
  ReadingScans(int fd, bool shiftJis, bool eucJp);
  ~ReadingScans();  // stops at once and waits for the thread
  ReadingScans(const ReadingScans&) = delete;
  ReadingScans& operator=(const ReadingScans&) = delete;

  // Scans bytes [offset, offset + size) (whole lines) in the readings still
  // wanted; a reading dropped once stays dropped.
  void scan(int64_t offset, int64_t size, bool shiftJis, bool eucJp);
  // Waits for every range given; the flags of a reading scanned over all of
  // them, or nothing when it was dropped or a read failed.
  std::optional<DecodeFlags> finish(int32_t reading);

 private:
  struct Range {
    int64_t offset;
    int64_t size;
  };
  void run();

  const int fd_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Range> ranges_;
  bool closed_ = false;
  bool stop_ = false;
  bool failed_ = false;
  bool wantShiftJis_;
  bool wantEucJp_;
  DecodeFlags shiftJis_;
  DecodeFlags eucJp_;
  std::thread thread_;
};

}  // namespace varnopel

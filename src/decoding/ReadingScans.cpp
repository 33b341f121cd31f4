/*
 * Scans byte ranges of a file in the Shift_JIS and EUC-JP readings on a worker thread that the
 * first accepted range starts. scan queues a range under the mutex and drops the readings the
 * caller rules out. run takes ranges one at a time, reads each with pread outside the lock and
 * adds the scan's flags back under it. finish closes the queue, waits until the thread has drained
 * it and set stop_, then hands out the flags of a reading still wanted. The destructor sets stop_
 * so run quits without the remaining ranges.
 */
#include "decoding/ReadingScans.h"

#include <unistd.h>

#include <system_error>
#include <vector>

#include "decoding/CodePage.h"
#include "decoding/JapaneseCodeTable.h"

namespace varnopel {

ReadingScans::ReadingScans(int fd, bool shiftJis, bool eucJp) : fd_(fd), wantShiftJis_(shiftJis), wantEucJp_(eucJp) {}

ReadingScans::~ReadingScans() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
    closed_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void ReadingScans::scan(int64_t offset, int64_t size, bool shiftJis, bool eucJp) {
  {
    const std::lock_guard lock(mutex_);
    // With &= a reading dropped once stays dropped; once both are gone, no further range is
    // queued.
    wantShiftJis_ &= shiftJis;
    wantEucJp_ &= eucJp;
    if (!wantShiftJis_ && !wantEucJp_) return;
    ranges_.push_back({offset, size});
  }
  // Started at the first range: an ASCII file never needs it.
  if (!thread_.joinable()) {
    // Starting a thread can throw std::system_error; both readings are then dropped, so finish
    // gives nothing for either.
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      // No thread to be had: the survey reads the readings itself at the end.
      const std::lock_guard lock(mutex_);
      ranges_.clear();
      wantShiftJis_ = wantEucJp_ = false;
      return;
    }
  }
  wake_.notify_one();
}

std::optional<DecodeFlags> ReadingScans::finish(int32_t reading) {
  std::unique_lock lock(mutex_);
  // No thread means either that no range came or that the thread could not start, and in the
  // second case both wants are already false.
  if (!thread_.joinable()) {
    // No range came: nothing to meet in a reading still wanted.
    const bool wanted = reading == cp::ShiftJis ? wantShiftJis_ : reading == cp::EucJp && wantEucJp_;
    return wanted ? std::optional<DecodeFlags>(DecodeFlags{}) : std::nullopt;
  }
  closed_ = true;
  wake_.notify_all();
  // run sets stop_ only after its loop ends, which happens once closed_ is set and ranges_ is
  // empty, so the two together mean every range was scanned.
  wake_.wait(lock, [this] { return ranges_.empty() && stop_; });
  if (failed_) return std::nullopt;
  if (reading == cp::ShiftJis && wantShiftJis_) return shiftJis_;
  if (reading == cp::EucJp && wantEucJp_) return eucJp_;
  return std::nullopt;
}

void ReadingScans::run() {
  std::vector<unsigned char> bytes;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return !ranges_.empty() || closed_; });
    // The destructor's stop_ ends the loop even with ranges left.
    if (ranges_.empty() || stop_) break;
    const Range range = ranges_.front();
    // The wants are copied under the lock, so a range is scanned only in the readings still wanted
    // when it is taken.
    const bool sjis = wantShiftJis_;
    const bool euc = wantEucJp_;
    lock.unlock();
    bytes.resize(static_cast<size_t>(range.size));
    bool read = true;
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t got =
          ::pread(fd_, bytes.data() + done, bytes.size() - done, range.offset + static_cast<int64_t>(done));
      // A zero read, such as a file now shorter than the range, counts as a failure like an error,
      // and finish then returns nothing.
      if (got <= 0) {
        read = false;
        break;
      }
      done += static_cast<size_t>(got);
    }
    DecodeFlags s, e;
    if (read && sjis) JapaneseCodeTable::forCodePage(cp::ShiftJis)->scan(bytes.data(), bytes.size(), s);
    if (read && euc) JapaneseCodeTable::forCodePage(cp::EucJp)->scan(bytes.data(), bytes.size(), e);
    lock.lock();
    failed_ |= !read;
    shiftJis_.add(s);
    eucJp_.add(e);
    ranges_.pop_front();
  }
  // stop_ and notify_all let finish's wait end.
  stop_ = true;
  lock.unlock();
  wake_.notify_all();
}

}  // namespace varnopel

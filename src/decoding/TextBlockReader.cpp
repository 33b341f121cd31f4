#include "decoding/TextBlockReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "decoding/FileSystemCalls.h"
#include "decoding/TextFileError.h"

namespace varnopel {

namespace {

constexpr size_t kDefaultBlock = size_t{1} << 20;
size_t gBlock = kDefaultBlock;

[[noreturn]] void ThrowErrno(const char* what, int error) {
  throw TextFileError(std::string(what) + ": " + std::generic_category().message(error));
}

}  // namespace

size_t TextBlockSize() { return gBlock; }
void SetTextBlockSizeForTesting(size_t size) { gBlock = size == 0 ? kDefaultBlock : std::max<size_t>(size, 4); }

TextBlockReader::TextBlockReader(const std::string& path) {
  fd_ = CurrentFileSystemCalls().open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd_ < 0) ThrowErrno("cannot open", errno);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    const int error = errno;
    CurrentFileSystemCalls().close(fd_);
    ThrowErrno("cannot read", error);
  }
  if (S_ISDIR(st.st_mode)) {
    CurrentFileSystemCalls().close(fd_);
    ThrowErrno("cannot read", EISDIR);
  }
  if (S_ISREG(st.st_mode)) size_ = st.st_size;
  modified_ = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

TextBlockReader::~TextBlockReader() {
  if (fd_ >= 0) CurrentFileSystemCalls().close(fd_);
}

// Reads until `want` bytes are unread or the file ends.
void TextBlockReader::fill(size_t want) {
  if (end_ - begin_ >= want || eof_) return;
  if (begin_ + want > capacity_) {
    // Keep the unread bytes at the front; grow only for a long line.
    const size_t unread = end_ - begin_;
    if (want > capacity_) {
      ByteBuffer bigger = AllocateBytes(want);
      if (unread) std::memcpy(bigger.get(), buffer_.get() + begin_, unread);
      buffer_ = std::move(bigger);
      capacity_ = want;
    } else if (unread) {
      std::memmove(buffer_.get(), buffer_.get() + begin_, unread);
    }
    begin_ = 0;
    end_ = unread;
  }
  const FileSystemCalls& calls = CurrentFileSystemCalls();
  while (end_ - begin_ < want) {
    const long got = calls.read(fd_, buffer_.get() + end_, capacity_ - end_);
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("cannot read", errno);
    }
    if (got == 0) {
      eof_ = true;
      return;
    }
    end_ += static_cast<size_t>(got);
  }
}

std::string_view TextBlockReader::head(size_t want) {
  fill(want);
  return {buffer_.get() + begin_, std::min(want, end_ - begin_)};
}

void TextBlockReader::setUnits(bool twoBytes, bool bigEndian) {
  twoBytes_ = twoBytes;
  bigEndian_ = bigEndian;
}

void TextBlockReader::setRecords(CsvRecords::Units units, char delimiter) {
  records_ = true;
  units_ = units;
  delimiter_ = delimiter;
}

void TextBlockReader::drop(size_t count) {
  fill(count);
  count = std::min(count, end_ - begin_);
  begin_ += count;
  position_ += static_cast<int64_t>(count);
}

// Where a block of the first `window` unread bytes ends: after the last line
// end in it that is not a CR at its very end; 0 when there is none.
size_t TextBlockReader::cut(size_t window) const {
  if (records_) return recordCut(window);
  const char* p = buffer_.get() + begin_;
  if (!twoBytes_) {
    for (size_t j = window; j-- > 0;) {
      if (p[j] == '\n' || (p[j] == '\r' && j + 1 < window)) return j + 1;
    }
    return 0;
  }
  window &= ~size_t{1};
  const int hi = bigEndian_ ? 0 : 1;
  for (size_t j = window; j >= 2; j -= 2) {
    const size_t u = j - 2;
    if (p[u + hi] != 0) continue;
    const char c = p[u + 1 - hi];
    if (c == '\n' || (c == '\r' && u + 2 < window)) return j;
  }
  return 0;
}

// Whether the last unit of the bytes is a CR, whose LF may come after them.
bool TextBlockReader::endsInCr(const char* bytes, size_t length) const {
  if (!twoBytes_) return length >= 1 && bytes[length - 1] == '\r';
  if (length < 2) return false;
  const char* u = bytes + length - 2;
  return u[bigEndian_ ? 0 : 1] == 0 && u[bigEndian_ ? 1 : 0] == '\r';
}

// The same for CSV records: after the last record end in the window. A block
// starts where a record does, so the quotes are counted from there.
size_t TextBlockReader::recordCut(size_t window) const {
  const char* p = buffer_.get() + begin_;
  if (twoBytes_) window &= ~size_t{1};
  if (endsInCr(p, window)) window -= twoBytes_ ? 2 : 1;
  CsvRecords records(units_, delimiter_);
  size_t last = 0;
  records.scan({p, window}, [&last](size_t, size_t next, uint8_t) { last = next; });
  return last;
}

// CSV: the bytes of the record that the unread bytes start with, its line
// break included, found by reading ahead in pieces that are not kept; the
// rest of the file when it ends the record, 0 when it ends inside quotes. So
// a stray quote does not bring the rest of the file into memory before it is
// found out.
int64_t TextBlockReader::recordLength() const {
  CsvRecords records(units_, delimiter_);
  const size_t unit = twoBytes_ ? 2 : 1;
  std::string piece(std::max<size_t>(gBlock, 4 * unit), '\0');
  int64_t at = position_;
  for (;;) {
    const ssize_t got = ::pread(fd_, piece.data(), piece.size(), at);
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("cannot read", errno);
    }
    size_t length = static_cast<size_t>(got) / unit * unit;
    if (length == 0) return records.quoteOpen() ? 0 : at - position_;
    // A CR at the piece's end may have its LF in the next one.
    if (length + unit > piece.size() && endsInCr(piece.data(), length)) length -= unit;
    int64_t end = 0;
    records.scan({piece.data(), length}, [&end, at](size_t, size_t next, uint8_t) {
      if (end == 0) end = at + static_cast<int64_t>(next);
    });
    if (end != 0) return end - position_;
    at += static_cast<int64_t>(length);
  }
}

char TextBlockReader::sniffDelimiter(CsvRecords::Units units) const {
  // The first record is short as a rule, and a long one is read in pieces.
  CsvRecords records(units, 0);
  const size_t unit = twoBytes_ ? 2 : 1;
  std::string piece(std::max<size_t>(std::min<size_t>(gBlock, 64 * 1024), 4 * unit), '\0');
  for (int64_t at = position_; !records.firstRecordEnded();) {
    const ssize_t got = ::pread(fd_, piece.data(), piece.size(), at);
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("cannot read", errno);
    }
    const size_t length = static_cast<size_t>(got) / unit * unit;
    if (length == 0) break;
    records.scan({piece.data(), length}, [](size_t, size_t, uint8_t) {});
    at += static_cast<int64_t>(length);
  }
  return records.sniffed();
}

bool TextBlockReader::next(std::string_view& block, int64_t& offset) {
  size_t want = gBlock;
  size_t length = 0;
  for (;;) {
    fill(want);
    const size_t unread = end_ - begin_;
    if (unread == 0) return false;
    if (unread < want) {  // the file ends within the window: the rest is the block
      length = unread;
      break;
    }
    if ((length = cut(want)) > 0) break;
    want *= 2;  // a line longer than the window
    if (records_ && want > 4 * gBlock) {
      // A record this long may be a quote that is never closed: look first.
      const int64_t record = recordLength();
      if (record == 0) throw UnclosedQuoteError("the file ends inside a quoted field");
      want = static_cast<size_t>(record);
      fill(want);
      length = std::min(want, end_ - begin_);
      break;
    }
  }
  block = {buffer_.get() + begin_, length};
  offset = position_;
  begin_ += length;
  position_ += static_cast<int64_t>(length);
  return true;
}

void TextBlockReader::pass(int64_t size) {
  const size_t unread = end_ - begin_;
  if (static_cast<size_t>(size) <= unread) {
    begin_ += static_cast<size_t>(size);
  } else {
    if (::lseek(fd_, static_cast<off_t>(position_ + size), SEEK_SET) < 0) ThrowErrno("cannot read", errno);
    begin_ = end_ = 0;
    eof_ = false;
  }
  position_ += size;
}

}  // namespace varnopel

/*
 * Writes lines to a temporary file as records (a 4-byte size, a 1-byte break length, an 8-byte tag
 * only when tagged, then the bytes) and reads them back in order. add gathers records in buffer_
 * and writes them when the next one would pass flushBytes_, and finish must run before a Reader
 * reads, since bytes still in buffer_ are not yet in the file. Reader::next first tries
 * nextInBuffer, and only when the record is not whole in the window does it call fill, once for
 * the head and once for the whole record.
 */
#include "workspace/LineFile.h"

#include <cstring>
#include <stdexcept>

namespace varnopel {

namespace {

// A record: the line's size (4 bytes), its break's (1), the tag (8, when
// tagged), then the line.
constexpr size_t kHead = 5;
constexpr size_t kTag = 8;
}  // namespace

LineFile::LineFile(const std::string& folder, bool tagged, size_t flushBytes)
    : file_(folder), tagged_(tagged), flushBytes_(flushBytes) {
  // Never more than this: many files may fill at once within the budget.
  buffer_.reserve(flushBytes_ + kHead + kTag);
}

void LineFile::add(std::string_view line, size_t breakBytes, uint64_t tag) {
  if (line.size() > UINT32_MAX) throw std::length_error("a line of 4 GiB or more");
  // Room for the largest head is counted even when untagged, so buffer_ never grows past the
  // reserve made in the constructor.
  if (buffer_.size() + kHead + kTag + line.size() > flushBytes_) flush();
  // The tag is always copied in, but only the first kHead bytes are appended when untagged.
  char head[kHead + kTag];
  const auto size = static_cast<uint32_t>(line.size());
  std::memcpy(head, &size, 4);
  head[4] = static_cast<char>(breakBytes);
  std::memcpy(head + kHead, &tag, kTag);
  buffer_.append(head, tagged_ ? kHead + kTag : kHead);
  // A line longer than the flush size bypasses the buffer: its head is flushed first so the record
  // stays in order in the file.
  if (line.size() > flushBytes_) {
    flush();
    file_.write(line.data(), line.size());
  } else {
    buffer_ += line;
  }
  ++count_;
}

void LineFile::flush() {
  file_.write(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void LineFile::finish() {
  flush();
  // clear() alone would keep the capacity; swapping with an empty string frees it.
  std::string().swap(buffer_);  // no longer needed: give the memory back
}

LineFile::Reader::Reader(const LineFile& file, size_t bufferBytes) : file_(file), bufferBytes_(bufferBytes) {
  buffer_.resize(bufferBytes_);
}

void LineFile::Reader::fill(size_t want) {
  // Enough unread bytes already: nothing is moved or read.
  if (end_ - begin_ >= want) return;
  // Keep what is unread at the front, and read on behind it.
  std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
  end_ -= begin_;
  begin_ = 0;
  // A record larger than the buffer grows it to fit whole.
  if (buffer_.size() < want) buffer_.resize(want);
  const int64_t left = file_.file_.size() - offset_;
  const size_t room = buffer_.size() - end_;
  // Reads at least what want still lacks, but never past the file's end.
  const size_t read = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(std::max(room, want - end_))));
  if (read > room) buffer_.resize(end_ + read);
  file_.file_.read(buffer_.data() + end_, read, offset_);
  offset_ += static_cast<int64_t>(read);
  end_ += read;
}

bool LineFile::Reader::nextInBuffer() {
  const size_t head = file_.tagged_ ? kHead + kTag : kHead;
  if (end_ - begin_ < head) return false;
  uint32_t size = 0;
  std::memcpy(&size, buffer_.data() + begin_, 4);
  if (end_ - begin_ < head + size) return false;
  breakBytes_ = static_cast<unsigned char>(buffer_[begin_ + 4]);
  if (file_.tagged_) std::memcpy(&tag_, buffer_.data() + begin_ + kHead, kTag);
  line_ = std::string_view(buffer_.data() + begin_ + head, size);
  begin_ += head + size;
  return true;
}

bool LineFile::Reader::next() {
  if (nextInBuffer()) return true;
  // The end only when nothing unread is left and the whole file has been read.
  if (begin_ == end_ && offset_ >= file_.file_.size()) return false;
  const size_t head = file_.tagged_ ? kHead + kTag : kHead;
  // The size sits in the head, so the head must be whole before the record's full length is known.
  fill(head);
  uint32_t size = 0;
  std::memcpy(&size, buffer_.data() + begin_, 4);
  fill(head + size);
  return nextInBuffer();
}

}  // namespace varnopel

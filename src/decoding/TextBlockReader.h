#pragma once
// Reads a file in blocks of whole lines: each block ends after a line end
// (a CR is never cut from the LF after it), except the last, which ends
// where the file does. A line longer than a block makes its block longer.
// Reading CSV records, blocks end only at record ends, so that no record is
// cut. The cuts depend only on the bytes, so two reads of one file cut it at the
// same places, and a read may pass over a block it knows without reading it.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "decoding/CsvRecords.h"
#include "decoding/TextChunk.h"

namespace varnopel {

// Bytes a block holds (test builds make it small to put cuts everywhere).
size_t TextBlockSize();
void SetTextBlockSizeForTesting(size_t size);  // 0 restores the default

class TextBlockReader {
 public:
  // Throws TextFileError ("cannot open: …", "cannot read: …").
  explicit TextBlockReader(const std::string& path);
  ~TextBlockReader();
  TextBlockReader(const TextBlockReader&) = delete;
  TextBlockReader& operator=(const TextBlockReader&) = delete;

  int fd() const { return fd_; }
  // What fstat said when the file was opened (size -1 when not a regular file).
  int64_t size() const { return size_; }
  int64_t modified() const { return modified_; }  // nanoseconds

  // The first bytes of the file, up to `want`, without taking them.
  std::string_view head(size_t want);
  // Lines end at CR and LF code units of two bytes (UTF-16) instead of bytes.
  void setUnits(bool twoBytes, bool bigEndian);
  // Blocks end at the ends of CSV records, found in these units.
  void setRecords(CsvRecords::Units units, char delimiter);
  // The delimiter sniffed from the first CSV record of the unread bytes (see
  // CsvRecords::sniffed), read ahead without taking anything.
  char sniffDelimiter(CsvRecords::Units units) const;
  // The bytes read and not taken yet.
  std::string_view buffered() const { return {buffer_.get() + begin_, end_ - begin_}; }
  // Takes the next `count` bytes (a byte-order mark) before the first block.
  void drop(size_t count);

  // The next block and where it starts in the file; false at the end.
  // Reading records, throws UnclosedQuoteError when the file ends inside
  // the block's first record.
  bool next(std::string_view& block, int64_t& offset);
  // Passes over the next block, `size` bytes long, without reading it.
  void pass(int64_t size);
  // Where the next block starts.
  int64_t position() const { return position_; }

 private:
  void fill(size_t want);
  size_t cut(size_t window) const;
  size_t recordCut(size_t window) const;
  bool endsInCr(const char* bytes, size_t length) const;
  int64_t recordLength() const;

  int fd_ = -1;
  int64_t size_ = -1;
  int64_t modified_ = 0;
  bool twoBytes_ = false;
  bool bigEndian_ = false;
  bool records_ = false;
  CsvRecords::Units units_ = CsvRecords::Units::Bytes;
  char delimiter_ = ',';
  ByteBuffer buffer_;
  size_t capacity_ = 0;
  size_t begin_ = 0;  // unread bytes are [begin_, end_)
  size_t end_ = 0;
  bool eof_ = false;
  int64_t position_ = 0;  // file offset of buffer_[begin_]
};

}  // namespace varnopel

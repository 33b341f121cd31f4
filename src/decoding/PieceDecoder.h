#pragma once
// Decodes a file piece by piece into UTF-8, as the whole-file reader would
// decode it at once: a piece must end after a line end (or at the end of
// the file), where no code page carries anything over to the next.
#include <cstdint>
#include <string_view>

#include "decoding/Codec.h"
#include "decoding/TextChunk.h"

namespace varnopel {

class JapaneseCodeTable;

// UTF-16 code units to UTF-8 at `out` (room for three bytes a unit); lone
// surrogates keep their 3-byte form. Returns the end of the text.
char* DecodeUtf16Units(const unsigned char* p, size_t units, bool bigEndian, char* out, bool& loneSurrogates);

// A final odd byte of UTF-16 text, kept as an escaped byte after the units
// of `size` bytes at p (room for four bytes more); returns the new end.
char* PutOddByte(const unsigned char* p, size_t size, char* out);

class PieceDecoder {
 public:
  // Throws TextFileError for a code page without a decoder.
  explicit PieceDecoder(int32_t codePage);
  PieceDecoder(const PieceDecoder&) = delete;
  PieceDecoder& operator=(const PieceDecoder&) = delete;

  // The text of the piece (a byte-order mark already left out); valid until
  // the next call. UTF-8, and ASCII read as Windows-1252, come back as they
  // are.
  std::string_view decode(std::string_view bytes);
  // What the pieces so far met.
  const DecodeFlags& flags() const { return flags_; }
  bool loneSurrogates() const { return loneSurrogates_; }

 private:
  char* room(size_t size);

  int32_t codePage_;
  const JapaneseCodeTable* japanese_ = nullptr;
  ByteBuffer buffer_;
  size_t capacity_ = 0;
  DecodeFlags flags_;
  bool loneSurrogates_ = false;
};

}  // namespace varnopel

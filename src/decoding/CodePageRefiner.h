#pragma once
// The code page of a whole file, refined from what the first 512 bytes said.
// The whole-file reader and the block survey both feed it every byte, so
// that the two decide alike however the file is cut.
#include <cstdint>
#include <functional>
#include <string>

#include "decoding/CheckCCode.h"
#include "decoding/Codec.h"

namespace varnopel {

class CodePageRefiner {
 public:
  // `detected`: DetectCodePage's answer on the first `window` bytes at head.
  CodePageRefiner(int32_t detected, const unsigned char* head, size_t window);

  // The file's next bytes, from its first byte (a byte-order mark too). A
  // piece must end after a line end or at the end of the file: no UTF-8
  // character spans two pieces.
  void feed(const unsigned char* bytes, size_t size, const KeepAlive& keepAlive = {});
  // Whether the last piece held a byte 80 or above.
  bool pieceNonAscii() const { return pieceNonAscii_; }
  // True when no further byte can change the answer: the file is not text.
  bool settled() const;
  // For a file detected as UTF-8 (or refined to it): whether every byte fed
  // so far is valid UTF-8.
  bool utf8Valid() const { return utf8Valid_; }

  // The code page: the detected one, or
  // - UTF-8 without mark, when a Japanese or ANSI guess meets non-ASCII text
  //   that is valid UTF-8 throughout;
  // - UTF-16 without mark (1202, 1203), when NUL bytes sit in the high half
  //   of more units than the low half and the units decode cleanly;
  // - Shift_JIS or EUC-JP by the first decisive byte past the head, when
  //   the head was undecided or all ASCII; ChooseJapaneseReading then has
  //   the last word on those two;
  // - JIS, when an all-ASCII head is followed by 7-bit text that shifts to
  //   JIS X 0208 (ESC $ B or ESC $ @).
  int32_t finish() const;
  // The Japanese code page the scan has settled on so far, 0 while none.
  int32_t japaneseSoFar() const;
  // UTF-16 without mark as the bytes so far suggest it, 0 when they do not
  // (the end of the file may still undo it).
  int32_t utf16SoFar() const;
  // Why a file is not text, with where: "a NUL byte at offset 12"; empty
  // when it is text or empty.
  std::string notTextReason() const;

 private:
  struct Units {
    bool bad = false;  // a lone surrogate or a control character
    bool pendingHigh = false;
  };
  void scanJapanese(const unsigned char* p, size_t n);
  void trackUtf16(const unsigned char* p, size_t n);
  void checkUnit(Units& order, unsigned unit);
  int32_t utf16(bool complete) const;

  int32_t detected_;
  std::string notText_;
  int64_t total_ = 0;
  bool pieceNonAscii_ = false;
  bool nonAscii_ = false;
  bool utf8Valid_ = true;
  bool checkUtf8_ = false;
  // The Japanese byte scan (2 and 1252): where it stands past the bytes fed.
  bool scanJapanese_ = false;
  bool jisShift_ = false;  // an ANSI head: ESC $ B or ESC $ @ met past it
  int32_t decisive_ = 0;
  bool undecidedSeen_ = false;
  std::string carry_;  // bytes at the end of a piece the scan has yet to look at
  size_t skip_ = 0;    // bytes at the start of the next piece that an advance passed over
  // UTF-16 without mark (for a head that is not text, Japanese or UTF-8).
  bool trackUtf16_ = false;
  int64_t nulEven_ = 0;
  int64_t nulOdd_ = 0;
  bool oddByteWaiting_ = false;
  unsigned char oddByte_ = 0;
  Units le_;
  Units be_;
};

// The reading of a Japanese file. The decided code page stands when it
// reads the file cleanly; otherwise the other one is read (otherFlags) and
// taken when it reads cleanly, or when the decided one meets more invalid
// sequences than valid double-byte characters and the other does not. When
// both readings are mostly invalid the text is not Japanese: ANSI (1252),
// which gives every byte back.
int32_t ChooseJapaneseReading(int32_t decided, const DecodeFlags& flags,
                              const std::function<DecodeFlags()>& otherFlags);

}  // namespace varnopel

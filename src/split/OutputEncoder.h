#pragma once
// Encodes lines of UTF-8 text into the bytes of an output code page.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "decoding/CodePage.h"
#include "decoding/TextEscapes.h"
#include "split/JisEncoder.h"

struct UConverter;

namespace varnopel {

class JapaneseCodeTable;

// The code page the files are written in, and whether they start with a
// byte-order mark (only UTF-8 and UTF-16 have one).
struct OutputEncoding {
  int32_t codePage = cp::Utf8;
  bool mark = false;

  // A code page alone is written as the window writes it: UTF-8 (65001 and
  // 65002) and UTF-16 with a mark, UTF-16 read without one (1202, 1203)
  // without, 0 as UTF-8 without a mark.
  OutputEncoding(int32_t page) : codePage(page), mark(DefaultMark(page)) {}  // NOLINT: implicit
  OutputEncoding(int32_t page, bool withMark) : codePage(page), mark(withMark) {}
  static constexpr bool DefaultMark(int32_t codePage) {
    return cp::IsUtf8(codePage) || codePage == cp::Utf16LE || codePage == cp::Utf16BE;
  }
  // Whether the code page has a byte-order mark at all.
  static constexpr bool MayHaveMark(int32_t codePage) {
    return cp::IsUtf8(codePage) || cp::IsUtf16(codePage) || codePage == cp::NotText;
  }
  bool operator==(const OutputEncoding&) const = default;
};

class OutputEncoder {
 public:
  // The mark is written where the code page has one (see OutputEncoding).
  // Lone surrogates (text read from UTF-16) are written as U+FFFD, or as one
  // substitution character where that has no code; only UTF-16 keeps them.
  // Escaped bytes and markers (TextEscapes.h) are written back into their
  // own code page; elsewhere escaped bytes are substituted and markers left.
  // A caller that knows its text holds none says so, and UTF-8 is then
  // copied without looking. Throws std::runtime_error for a code page
  // without a converter.
  explicit OutputEncoder(OutputEncoding encoding, bool mayHoldLoneSurrogates = true);
  ~OutputEncoder();
  OutputEncoder(const OutputEncoder&) = delete;
  OutputEncoder& operator=(const OutputEncoder&) = delete;

  // Starts a new file: the byte-order mark, if the encoding has one.
  void begin(std::string& out);
  // Appends the encoded text.
  void encode(std::string_view utf8, std::string& out);
  // True when encoding these bytes would give them back unchanged.
  bool passesThrough(std::string_view utf8) const;
  // True when that can be so for some text (always for UTF-8, for ASCII in
  // an encoding that keeps ASCII).
  bool mayPassThrough() const { return kind_ == Kind::Utf8 || asciiCompatible_; }
  // Ends the file: returns a stateful encoding (JIS, UTF-7) to its start.
  void end(std::string& out);
  // Whether c is written as itself: an escaped byte only into the code page
  // it was read in, a lone surrogate only into UTF-16; markers add no text
  // and count as held. Everything else becomes a substitution character.
  bool holds(char32_t c) const;

 private:
  enum class Kind { Utf8, Utf16LE, Utf16BE, Japanese, Jis, Converter };
  void convert(std::string_view utf8, std::string& out, bool flush);

  Kind kind_;
  bool bom_ = false;
  bool asciiCompatible_ = false;  // ASCII text may be copied as it is
  bool mayHoldLoneSurrogates_;
  escapes::Family family_ = escapes::Family::None;
  const JapaneseCodeTable* japanese_ = nullptr;  // Shift_JIS, EUC-JP
  JisEncoder jis_;
  struct Converter;
  std::unique_ptr<Converter> converter_;
};

}  // namespace varnopel

#include "decoding/CsvRecords.h"

#include <algorithm>

#include "decoding/Codec.h"
#include "decoding/CodePage.h"

namespace varnopel {

CsvRecords::Units CsvRecords::UnitsOf(int32_t codePage) {
  switch (codePage) {
    case cp::Utf16LE:
    case cp::Utf16LENoMark: return Units::Utf16LE;
    case cp::Utf16BE:
    case cp::Utf16BENoMark: return Units::Utf16BE;
    case cp::Jis: return Units::Jis;
    default: return Units::Bytes;
  }
}

std::string CsvRecords::RecordBreak(std::string_view text, const std::string& fallback) {
  // Stops at the first record end; the rest of the text is not looked at.
  CsvRecords records;
  size_t at = 0;
  while (at < text.size()) {
    const size_t piece = std::min<size_t>(text.size() - at, 4096);
    // A piece must not cut a CR from its LF.
    size_t end = at + piece;
    if (end < text.size() && text[end - 1] == '\r') ++end;
    uint8_t kind = 0;
    records.scan(text.substr(at, end - at), [&kind](size_t, size_t, uint8_t k) {
      if (kind == 0) kind = k;
    });
    if (kind != 0) return std::string(line_ends::Text(kind));
    at = end;
  }
  return fallback;
}

int64_t CsvRecords::JisQuotes(std::string_view line) {
  // Most lines shift nowhere, and then every 0x22 is a quote.
  if (line.find_first_of("\x1B\x0E\x0F") == std::string_view::npos) {
    return std::count(line.begin(), line.end(), '"');
  }
  size_t size = 0;
  DecodeFlags flags;
  const ByteBuffer text = DecodeToUtf8(cp::Jis, line.data(), line.size(), size, flags);
  return std::count(text.get(), text.get() + size, '"');
}

std::string CsvRecords::UnclosedQuote(int64_t line) {
  return "a quote opened in the record that begins on line " + std::to_string(line) + " is never closed";
}

}  // namespace varnopel

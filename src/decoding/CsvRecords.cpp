#include "decoding/CsvRecords.h"

#include <algorithm>

#include "decoding/Codec.h"
#include "decoding/CodePage.h"

namespace varnopel {

CsvRecords::Units CsvRecords::UnitsOf(int32_t codePage) {
  switch (codePage) {
    case cp::ShiftJis: return Units::ShiftJis;
    case cp::Utf16LE:
    case cp::Utf16LENoMark: return Units::Utf16LE;
    case cp::Utf16BE:
    case cp::Utf16BENoMark: return Units::Utf16BE;
    case cp::Jis: return Units::Jis;
    default: return Units::Bytes;
  }
}

bool CsvRecords::SameCuts(Units a, Units b, char delimiter) {
  const auto bytes = [](Units u) { return u == Units::Bytes || u == Units::ShiftJis; };
  return a == b || (bytes(a) && bytes(b) && delimiter != 0 && static_cast<unsigned char>(delimiter) < 0x40);
}

bool CsvRecords::ValidDelimiter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u != 0 && u < 0x80 && c != '"' && c != '\r' && c != '\n';
}

bool CsvRecords::quoteOpen() const {
  if (jisLine_.empty()) return field_ == Field::Quoted;
  CsvRecords rest = *this;
  rest.takeJisLine();
  return rest.field_ == Field::Quoted;
}

char CsvRecords::sniffed() const {
  if (!jisLine_.empty() && recordLine_ == 0) {
    CsvRecords rest = *this;
    rest.takeJisLine();
    return rest.sniffed();
  }
  static constexpr char kCandidates[] = {',', '\t', ';', '|'};
  const int64_t* most = std::max_element(seen_, seen_ + 4);  // the first of equals
  return *most == 0 ? ',' : kCandidates[most - seen_];
}

void CsvRecords::takeJisLine() {
  // JIS is decoded a line at a time from ASCII, so the line's characters
  // agree with the decoded text whatever shifts (valid or not) it holds.
  // Most lines shift nowhere, and then every byte is a character.
  const auto feed = [this](const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) character(static_cast<unsigned char>(p[i]));
  };
  if (jisLine_.find_first_of("\x1B\x0E\x0F") == std::string::npos) {
    feed(jisLine_.data(), jisLine_.size());
  } else {
    size_t size = 0;
    DecodeFlags flags;
    const ByteBuffer text = DecodeToUtf8(cp::Jis, jisLine_.data(), jisLine_.size(), size, flags);
    feed(text.get(), size);
  }
  jisLine_.clear();
}

char CsvRecords::SniffDelimiter(std::string_view text, Units units) {
  // The first record is read in pieces, so that a long text is not read
  // through to sniff it.
  CsvRecords records(units, 0);
  const size_t unit = units == Units::Utf16LE || units == Units::Utf16BE ? 2 : 1;
  for (size_t at = 0; at < text.size() && !records.firstRecordEnded();) {
    const size_t piece = std::min<size_t>((text.size() - at) / unit * unit, 4096);
    if (piece == 0) break;
    records.scan(text.substr(at, piece), [](size_t, size_t, uint8_t) {});
    at += piece;
  }
  return records.sniffed();
}

std::string CsvRecords::RecordBreak(std::string_view text, const std::string& fallback, char delimiter) {
  // Stops at the first record end; the rest of the text is not looked at.
  CsvRecords records(Units::Bytes, delimiter);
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

std::string CsvRecords::UnclosedQuote(int64_t line) {
  return "a quote opened in the record that begins on line " + std::to_string(line) + " is never closed";
}

}  // namespace varnopel

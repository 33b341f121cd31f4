#pragma once
// CSV records, read as CSV readers read them (leniently, as Python's csv
// module does): a quote opens a quoted field only at the start of a field,
// that is at the start of a record or right after the delimiter; anywhere
// else it is an ordinary character. Inside a quoted field "" is a quote and
// line breaks belong to the field; a lone quote closes it, and what follows
// up to the next delimiter still belongs to the field (a quote there is
// ordinary). A record ends at a line end reached outside a quoted field.
//
// Quotes and delimiters are found by character in the bytes of the input's
// own code page, so blocks of a file can be cut at record ends before the
// file is decoded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "decoding/TextSurvey.h"

namespace varnopel {

class CsvRecords {
 public:
  // How characters are found in the bytes.
  enum class Units : uint8_t {
    Bytes,     // every byte below 0x80 is a character (ASCII, 1252, UTF-8, EUC-JP)
    ShiftJis,  // a byte of 0x40 or more may be the second half of a kanji
    Utf16LE,   // code units
    Utf16BE,
    Jis,  // the characters as the line decodes (any byte may be half a kanji)
  };
  static Units UnitsOf(int32_t codePage);
  // Whether records are cut alike in both units: bytes and Shift_JIS differ
  // only in second bytes, which start at 0x40, above a quote, the line ends
  // and a comma, tab or semicolon.
  static bool SameCuts(Units a, Units b, char delimiter);
  // A delimiter is one ASCII character other than a quote, CR, LF or NUL.
  static bool ValidDelimiter(char c);

  // With `delimiter` 0 the records are read to sniff one: see Sniffed.
  explicit CsvRecords(Units units = Units::Bytes, char delimiter = ',')
      : units_(units),
        delimiter_(static_cast<unsigned char>(delimiter)),
        secondBytes_(units == Units::ShiftJis && (delimiter == 0 || delimiter_ >= 0x40)) {}

  // Scans bytes that go on from those scanned before. They must not cut a
  // CR from the LF after it, nor a UTF-16 unit: a CR at their end counts as
  // a lone CR. For each record end calls recordEnd(end, next, kind): `end`
  // where its line break starts, `next` where the next record starts (both
  // offsets in `bytes`), `kind` a line_ends bit.
  template <class RecordEnd>
  void scan(std::string_view bytes, RecordEnd&& recordEnd);

  // Whether a quoted field is open at the end of what was scanned.
  bool quoteOpen() const;
  // Line ends scanned so far.
  int64_t lineEnds() const { return lineEnds_; }
  // The line (from 1) on which the record at hand begins.
  int64_t recordLine() const { return recordLine_ + 1; }
  // Read with delimiter 0: the one of comma, tab, semicolon and '|' met most
  // often outside quoted fields in the first record (where a quote after
  // any of the four opens a field); comma on a tie and when there is none.
  // A tie goes to the first in that order.
  char sniffed() const;
  // Whether the first record has ended, so that sniffing is done.
  bool firstRecordEnded() const { return recordLine_ > 0; }

  // The delimiter sniffed from a text whose first record starts it.
  static char SniffDelimiter(std::string_view text, Units units = Units::Bytes);
  // Calls visit(offset, length) for each record of the text, cut as
  // ForEachLine cuts lines but only where no quoted field is open. Returns 0,
  // or when a quoted field is still open at the end, the line its record
  // begins on (that record is not visited). Decoded text is UTF-8: Bytes.
  template <class Visit>
  static int64_t ForEachRecord(std::string_view text, std::string_view lineBreak, char delimiter, Visit&& visit,
                               Units units = Units::Bytes);
  // The line break of the first record end in decoded text; `fallback` when
  // no record ends before the text does.
  static std::string RecordBreak(std::string_view text, const std::string& fallback, char delimiter);
  // Why a file whose quote is never closed cannot be read.
  static std::string UnclosedQuote(int64_t line);

 private:
  enum class Field : uint8_t {
    Start,    // at the start of a field: a quote opens it
    Plain,    // in a field that is not quoted, or after a quoted part
    Quoted,   // inside quotes
    Closing,  // a quote inside quotes: "" goes on, anything else closes
  };

  bool isDelimiter(unsigned c) {
    if (delimiter_ != 0) return c == delimiter_;
    int k = c == ',' ? 0 : c == '\t' ? 1 : c == ';' ? 2 : c == '|' ? 3 : -1;
    if (k < 0) return false;
    if (recordLine_ == 0) ++seen_[k];
    return true;
  }
  // One character that is not a line end.
  void character(unsigned c) {
    switch (field_) {
      case Field::Start: field_ = c == '"' ? Field::Quoted : isDelimiter(c) ? Field::Start : Field::Plain; break;
      case Field::Plain:
        if (isDelimiter(c)) field_ = Field::Start;
        break;
      case Field::Quoted:
        if (c == '"') field_ = Field::Closing;
        break;
      case Field::Closing: field_ = c == '"' ? Field::Quoted : isDelimiter(c) ? Field::Start : Field::Plain; break;
    }
  }
  template <class RecordEnd>
  void lineEnd(size_t at, size_t next, uint8_t kind, RecordEnd& recordEnd) {
    ++lineEnds_;
    if (field_ == Field::Quoted) return;
    field_ = Field::Start;
    recordLine_ = lineEnds_;
    recordEnd(at, next, kind);
  }

  template <class RecordEnd>
  void scanBytes(const unsigned char* p, size_t n, RecordEnd& recordEnd);
  template <class RecordEnd>
  void scanJis(std::string_view bytes, RecordEnd& recordEnd);
  // The characters of the JIS line in hand, as it decodes; empties it.
  void takeJisLine();
  // Where the first `a`, CR or LF is from `i` on; n when none is.
  static size_t Find(const unsigned char* p, size_t i, size_t n, unsigned char a);
  static bool FirstByte(unsigned c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
  static bool SecondByte(unsigned c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

  Units units_;
  unsigned char delimiter_;
  bool secondBytes_;        // Shift_JIS, and the delimiter may be a second byte
  bool firstByte_ = false;  // the bytes scanned before end in a first byte
  Field field_ = Field::Start;
  std::string jisLine_;  // JIS: the line in hand, up to the bytes scanned
  int64_t lineEnds_ = 0;
  int64_t recordLine_ = 0;          // line ends before the record at hand
  int64_t seen_[4] = {0, 0, 0, 0};  // sniffing: each delimiter in the first record
};

inline size_t CsvRecords::Find(const unsigned char* p, size_t i, size_t n, unsigned char a) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(static_cast<char>(a)), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)))));
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask));
  }
#endif
  for (; i < n; ++i) {
    if (p[i] == a || p[i] == '\r' || p[i] == '\n') return i;
  }
  return n;
}

template <class RecordEnd>
void CsvRecords::scan(std::string_view bytes, RecordEnd&& recordEnd) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  if (units_ == Units::Utf16LE || units_ == Units::Utf16BE) {
    const int hi = units_ == Units::Utf16BE ? 0 : 1;
    const size_t units = n / 2;
    auto unit = [&](size_t i) -> unsigned { return p[2 * i + hi] << 8 | p[2 * i + 1 - hi]; };
    for (size_t i = 0; i < units; ++i) {
      const unsigned u = unit(i);
      if (u == '\r') {
        const bool pair = i + 1 < units && unit(i + 1) == '\n';
        lineEnd(2 * i, 2 * (i + 1 + pair), pair ? line_ends::CrLf : line_ends::Cr, recordEnd);
        i += pair;
      } else if (u == '\n') {
        lineEnd(2 * i, 2 * (i + 1), line_ends::Lf, recordEnd);
      } else {
        character(u);
      }
    }
    return;
  }
  if (units_ == Units::Jis) {
    scanJis(bytes, recordEnd);
    return;
  }
  scanBytes(p, n, recordEnd);
}

template <class RecordEnd>
void CsvRecords::scanBytes(const unsigned char* p, size_t n, RecordEnd& recordEnd) {
  size_t i = 0;
  // The second half of a kanji whose first byte ended the bytes before.
  if (firstByte_ && n > 0 && SecondByte(p[0])) i = 1;
  firstByte_ = false;
  // Inside quotes only a quote or a line end changes anything, and so does
  // a delimiter in a plain field; runs without them are skipped at once.
  const bool skipPlain = delimiter_ != 0 && !secondBytes_;
  while (i < n) {
    if (field_ == Field::Quoted || (field_ == Field::Plain && skipPlain)) {
      i = Find(p, i, n, field_ == Field::Quoted ? '"' : delimiter_);
      if (i == n) break;
    }
    const unsigned c = p[i];
    if (c == '\r') {
      const bool pair = i + 1 < n && p[i + 1] == '\n';
      lineEnd(i, i + 1 + pair, pair ? line_ends::CrLf : line_ends::Cr, recordEnd);
      i += 1 + pair;
      continue;
    }
    if (c == '\n') {
      lineEnd(i, i + 1, line_ends::Lf, recordEnd);
      ++i;
      continue;
    }
    character(c);
    ++i;
    if (secondBytes_ && FirstByte(c)) {
      // A kanji is one ordinary character, whatever its second byte is.
      if (i == n) firstByte_ = true;
      else if (SecondByte(p[i])) ++i;
    }
  }
}

template <class RecordEnd>
void CsvRecords::scanJis(std::string_view bytes, RecordEnd& recordEnd) {
  const size_t n = bytes.size();
  size_t start = 0;
  for (size_t i = 0; i < n; ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') continue;
    jisLine_.append(bytes.substr(start, i - start));
    takeJisLine();
    const bool pair = c == '\r' && i + 1 < n && bytes[i + 1] == '\n';
    lineEnd(i, i + 1 + pair, pair ? line_ends::CrLf : c == '\r' ? line_ends::Cr : line_ends::Lf, recordEnd);
    i += pair;
    start = i + 1;
  }
  jisLine_.append(bytes.substr(start));
}

template <class Visit>
int64_t CsvRecords::ForEachRecord(std::string_view text, std::string_view lineBreak, char delimiter, Visit&& visit,
                                  Units units) {
  CsvRecords records(units, delimiter);
  size_t start = 0;
  records.scan(text, [&](size_t end, size_t next, uint8_t) {
    visit(start, end - start);
    start = next;
  });
  if (records.quoteOpen()) return records.recordLine();
  if (start < text.size()) visit(start, text.size() - start);
  if (!text.empty() && EmptyLineAfter(lineBreak, static_cast<unsigned char>(text.back()))) visit(text.size(), 0);
  return 0;
}

}  // namespace varnopel

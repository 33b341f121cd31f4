#pragma once
// CSV records: a record ends at a line end reached while no quote is open,
// so a quoted field may hold line breaks. Every quote character opens or
// closes a quote: a doubled "" inside a quoted field closes and opens again.
// The delimiter plays no part, and tab-separated files read the same way. The quote is
// found by character in the bytes of the input's own code page, so blocks
// of a file can be cut at record ends before the file is decoded.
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
  // How quotes and line ends are found in the bytes.
  enum class Units : uint8_t {
    Bytes,    // a 0x22 byte is a quote (ASCII, 1252, UTF-8, Shift_JIS, EUC-JP)
    Utf16LE,  // the code unit 0x0022
    Utf16BE,
    Jis,  // a quote as the line decodes (a 0x22 byte may be half a kanji)
  };
  // The units of a code page; the guesses between Shift_JIS, EUC-JP and
  // UTF-8 all count bytes, so the code page as first detected will do.
  static Units UnitsOf(int32_t codePage);

  explicit CsvRecords(Units units = Units::Bytes) : units_(units) {}

  // Scans bytes that go on from those scanned before. They must not cut a
  // CR from the LF after it, nor a UTF-16 unit: a CR at their end counts as
  // a lone CR. For each record end calls recordEnd(end, next, kind): `end`
  // where its line break starts, `next` where the next record starts (both
  // offsets in `bytes`), `kind` a line_ends bit.
  template <class RecordEnd>
  void scan(std::string_view bytes, RecordEnd&& recordEnd);

  // Whether a quote is open at the end of what was scanned.
  bool quoteOpen() const { return open_ != ((JisQuotes(jisLine_) & 1) != 0); }
  // Line ends scanned so far.
  int64_t lineEnds() const { return lineEnds_; }
  // The line (from 1) on which the record at hand begins.
  int64_t recordLine() const { return recordLine_ + 1; }

  // Calls visit(offset, length) for each record of decoded (UTF-8) text, cut
  // as ForEachLine cuts lines but only where no quote is open. Returns 0, or
  // when a quote is still open at the end, the line its record begins on
  // (that record is not visited).
  template <class Visit>
  static int64_t ForEachRecord(std::string_view text, std::string_view lineBreak, Visit&& visit);
  // The line break of the first record end in decoded text; `fallback` when
  // no record ends before the text does.
  static std::string RecordBreak(std::string_view text, const std::string& fallback);
  // Why a file whose quote is never closed cannot be read.
  static std::string UnclosedQuote(int64_t line);

 private:
  // The quotes of one JIS line, counted in what the line decodes to: JIS
  // is decoded a line at a time from ASCII, so the count agrees with the
  // decoded text whatever shifts (valid or not) the line holds.
  static int64_t JisQuotes(std::string_view line);
  template <class RecordEnd>
  void scanJis(std::string_view bytes, RecordEnd& recordEnd);

  template <class RecordEnd>
  void lineEnd(size_t at, size_t next, uint8_t kind, RecordEnd& recordEnd) {
    ++lineEnds_;
    if (open_) return;
    recordLine_ = lineEnds_;
    recordEnd(at, next, kind);
  }

  Units units_;
  bool open_ = false;
  std::string jisLine_;  // JIS: the line in hand, up to the bytes scanned
  int64_t lineEnds_ = 0;
  int64_t recordLine_ = 0;  // line ends before the record at hand
};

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
      if (u == '"') {
        open_ = !open_;
      } else if (u == '\r') {
        const bool pair = i + 1 < units && unit(i + 1) == '\n';
        lineEnd(2 * i, 2 * (i + 1 + pair), pair ? line_ends::CrLf : line_ends::Cr, recordEnd);
        i += pair;
      } else if (u == '\n') {
        lineEnd(2 * i, 2 * (i + 1), line_ends::Lf, recordEnd);
      }
    }
    return;
  }
  if (units_ == Units::Jis) {
    scanJis(bytes, recordEnd);
    return;
  }
  auto at = [&](size_t i) {
    const unsigned c = p[i];
    if (c == '"') {
      open_ = !open_;
    } else if (c == '\r') {
      const bool pair = i + 1 < n && p[i + 1] == '\n';
      lineEnd(i, i + 1 + pair, pair ? line_ends::CrLf : line_ends::Cr, recordEnd);
      return i + 1 + pair;
    } else if (c == '\n') {
      lineEnd(i, i + 1, line_ends::Lf, recordEnd);
    }
    return i + 1;
  };
  size_t i = 0;
#if defined(__SSE2__)
  {
    // Sixteen bytes at a time while none of them is a quote or a line end.
    const __m128i quote = _mm_set1_epi8('"'), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    while (i + 16 <= n) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)))));
      if (mask == 0) {
        i += 16;
        continue;
      }
      const size_t stop = i + 16;
      i += static_cast<size_t>(__builtin_ctz(mask));
      while (i < stop) {
        const unsigned c = p[i];
        i = (c == '"' || c == '\r' || c == '\n') ? at(i) : i + 1;
      }
    }
  }
#endif
  while (i < n) i = at(i);
}

template <class RecordEnd>
void CsvRecords::scanJis(std::string_view bytes, RecordEnd& recordEnd) {
  const size_t n = bytes.size();
  size_t start = 0;
  for (size_t i = 0; i < n; ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') continue;
    jisLine_.append(bytes.substr(start, i - start));
    if (JisQuotes(jisLine_) & 1) open_ = !open_;
    jisLine_.clear();
    const bool pair = c == '\r' && i + 1 < n && bytes[i + 1] == '\n';
    lineEnd(i, i + 1 + pair, pair ? line_ends::CrLf : c == '\r' ? line_ends::Cr : line_ends::Lf, recordEnd);
    i += pair;
    start = i + 1;
  }
  jisLine_.append(bytes.substr(start));
}

template <class Visit>
int64_t CsvRecords::ForEachRecord(std::string_view text, std::string_view lineBreak, Visit&& visit) {
  CsvRecords records;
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

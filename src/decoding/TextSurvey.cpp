#include "decoding/TextSurvey.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <system_error>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "decoding/CodePage.h"
#include "decoding/CodePageRefiner.h"
#include "decoding/CsvRecords.h"
#include "decoding/JapaneseCodeTable.h"
#include "decoding/ReadingScans.h"
#include "decoding/TextBlockReader.h"

namespace varnopel {

namespace {

struct EndCounts {
  int64_t cr = 0;
  int64_t lf = 0;
  int64_t crlf = 0;
  int64_t total() const { return cr + lf - crlf; }
  uint8_t mask() const {
    return static_cast<uint8_t>((crlf > 0 ? line_ends::CrLf : 0) | (cr > crlf ? line_ends::Cr : 0) |
                                (lf > crlf ? line_ends::Lf : 0));
  }
};

EndCounts CountEnds(std::string_view b) {
  const char* p = b.data();
  const size_t n = b.size();
  EndCounts c;
  size_t i = 0;
#if defined(__SSE2__)
  // Byte counters, summed before any of them can pass 255. Each 16 bytes
  // also read the byte after them, for the LF of a CR LF.
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  auto sum = [](__m128i counters) {
    const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
    return static_cast<int64_t>(_mm_cvtsi128_si32(sums)) + static_cast<int64_t>(_mm_extract_epi16(sums, 4));
  };
  while (n - i >= 17) {
    const size_t groups = std::min<size_t>((n - i - 1) / 16, 255);
    __m128i crs = _mm_setzero_si128(), lfs = _mm_setzero_si128(), pairs = _mm_setzero_si128();
    for (size_t g = 0; g < groups; ++g, i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
      const __m128i isCr = _mm_cmpeq_epi8(v, cr);
      crs = _mm_sub_epi8(crs, isCr);
      lfs = _mm_sub_epi8(lfs, _mm_cmpeq_epi8(v, lf));
      pairs = _mm_sub_epi8(pairs, _mm_and_si128(isCr, _mm_cmpeq_epi8(next, lf)));
    }
    c.cr += sum(crs);
    c.lf += sum(lfs);
    c.crlf += sum(pairs);
  }
#endif
  for (; i < n; ++i) {
    if (p[i] == '\r') {
      ++c.cr;
      c.crlf += i + 1 < n && p[i + 1] == '\n';
    } else if (p[i] == '\n') {
      ++c.lf;
    }
  }
  return c;
}

unsigned Unit(const char* p, size_t i, bool be) {
  const auto* u = reinterpret_cast<const unsigned char*>(p) + 2 * i;
  return be ? (u[0] << 8 | u[1]) : (u[1] << 8 | u[0]);
}

EndCounts CountUnitEnds(std::string_view b, bool be) {
  EndCounts c;
  const size_t units = b.size() / 2;
  for (size_t i = 0; i < units; ++i) {
    const unsigned u = Unit(b.data(), i, be);
    if (u == '\r') {
      ++c.cr;
      c.crlf += i + 1 < units && Unit(b.data(), i + 1, be) == '\n';
    } else if (u == '\n') {
      ++c.lf;
    }
  }
  return c;
}

// The last character of a block: CR, LF or anything else (0).
unsigned LastChar(std::string_view b, bool twoBytes, bool be) {
  if (!twoBytes) return b.empty() ? 0 : static_cast<unsigned char>(b.back());
  const size_t units = b.size() / 2;
  return units == 0 ? 0 : Unit(b.data(), units - 1, be);
}

// What decoding in a Japanese code page meets, block by block (blocks end
// after line ends, so no code is cut), without making the text.
DecodeFlags JapaneseFlags(const std::string& path, int32_t code, int64_t textStart, const KeepAlive& keepAlive) {
  TextBlockReader reader(path);
  reader.drop(static_cast<size_t>(textStart));
  const JapaneseCodeTable* table = JapaneseCodeTable::forCodePage(code);
  DecodeFlags flags;
  std::string_view block;
  int64_t offset = 0;
  while (reader.next(block, offset)) {
    table->scan(reinterpret_cast<const unsigned char*>(block.data()), block.size(), flags);
    if (keepAlive) keepAlive();
  }
  return flags;
}

// CSV: the records of each block, and every line end beside them.
struct RecordCount {
  CsvRecords records;
  uint8_t firstEnd = 0;  // the break of the first record end
  int64_t lines = 0;

  // The next block, cut at a record end.
  bool next(TextBlockReader& reader, std::string_view& block, int64_t& offset) const {
    try {
      return reader.next(block, offset);
    } catch (const UnclosedQuoteError&) {
      // Blocks start at record starts: the record at hand begins this one.
      throw TextFileError(CsvRecords::UnclosedQuote(records.recordLine()));
    }
  }
  // Only the breaks between records count for the block.
  void count(std::string_view block, SurveyBlock& b) {
    const int64_t before = records.lineEnds();
    records.scan(block, [&](size_t, size_t, uint8_t kind) {
      ++b.lines;
      b.ends |= kind;
      if (firstEnd == 0) firstEnd = kind;
    });
    lines += records.lineEnds() - before;
  }
};

// The records were counted in the units of the code page first detected.
// Where the settled code page finds characters otherwise (a '|' that is half
// of a Shift_JIS kanji), they are sniffed and counted again, and the blocks
// cut anew; the file is read once more only then.
RecordCount SettleRecords(TextSurvey& survey, RecordCount count, CsvRecords::Units first, CsvRecords::Units settled,
                          bool sniffed, const KeepAlive& keepAlive) {
  if (first == settled) return count;
  const bool utf16 = settled == CsvRecords::Units::Utf16LE || settled == CsvRecords::Units::Utf16BE;
  const bool be = settled == CsvRecords::Units::Utf16BE;
  TextBlockReader reader(survey.path);
  reader.setUnits(utf16, be);
  reader.drop(static_cast<size_t>(survey.textStart));
  const char delimiter = sniffed ? reader.sniffDelimiter(settled) : survey.delimiter;
  if (delimiter == survey.delimiter && CsvRecords::SameCuts(first, settled, delimiter)) return count;
  survey.delimiter = delimiter;
  reader.setRecords(settled, delimiter);
  RecordCount again{CsvRecords(settled, delimiter)};
  survey.blocks.clear();
  std::string_view block;
  int64_t offset = 0;
  while (again.next(reader, block, offset)) {
    SurveyBlock b;
    b.offset = offset;
    b.size = static_cast<int64_t>(block.size());
    again.count(block, b);
    const unsigned last = LastChar(block, utf16, be);
    b.endsLine = (last == '\r' || last == '\n') && !(utf16 && block.size() % 2 != 0);
    survey.blocks.push_back(b);
    if (keepAlive) keepAlive();
  }
  return again;
}

}  // namespace

namespace {

// The code page the head of a text detects, and the one whose units the
// blocks are cut in: UTF-16 when the head looks so.
struct HeadCodes {
  int32_t detected = 0;
  int32_t pass = 0;
};
HeadCodes DetectHead(std::string_view head) {
  const auto* h = reinterpret_cast<const unsigned char*>(head.data());
  const size_t window = std::min<size_t>(head.size(), kDetectWindow);
  HeadCodes codes;
  codes.detected = DetectCodePage(h, static_cast<int32_t>(window));
  CodePageRefiner probe(codes.detected, h, window);
  probe.feed(h, window);
  codes.pass = probe.utf16SoFar() != 0 ? probe.utf16SoFar() : codes.detected;
  return codes;
}

// `passCode`, when not 0, is the code page a first pass found, whose units
// this pass cuts the file in. With `visit` the text is read once, as it
// comes (a pipe): each block goes to it, and nothing is read again.
TextSurvey Survey(TextBlockReader& reader, const std::string& path, int32_t& codePage, std::string& lineBreak,
                  const KeepAlive& keepAlive, bool csv, char delimiter, int32_t passCode,
                  const SurveyVisit* visit = nullptr) {
  const bool again = passCode != 0;
  TextSurvey survey;
  survey.path = path;
  survey.csv = csv;
  survey.modified = reader.modified();

  const std::string_view head = reader.head(static_cast<size_t>(kDetectWindow) + 1);
  const auto* h = reinterpret_cast<const unsigned char*>(head.data());
  const size_t window = std::min<size_t>(head.size(), kDetectWindow);
  const HeadCodes codes = DetectHead(head);
  const int32_t detected = codes.detected;
  // Everything the whole-file reader learns about the code page, block by
  // block; the blocks are cut in UTF-16 units when the head looks so.
  CodePageRefiner refiner(detected, h, window);
  if (passCode == 0) passCode = codes.pass;
  const std::string detectedBreak = DetectLineBreak(h, head.size(), window, passCode);
  const bool utf16 = cp::IsUtf16(passCode);
  const bool be = cp::IsUtf16BE(passCode);
  const bool japanese =
      detected == cp::JapaneseUndecided || detected == cp::ShiftJis || detected == cp::EucJp || detected == cp::Ansi;
  const bool utf8Mark = head.size() >= 3 && head.substr(0, 3) == "\xEF\xBB\xBF";
  // A file that is a byte-order mark and nothing else has no text either way.
  const bool onlyMark = utf8Mark && head.size() == 3;
  if (detected == cp::NotText && window == 0) {
    codePage = detected;
    return survey;
  }
  if (detected == cp::Utf16LE || detected == cp::Utf16BE) {
    reader.setUnits(true, be);
    reader.drop(2);
    survey.textStart = 2;
  } else if (utf16) {
    reader.setUnits(true, be);
  } else if (utf8Mark && !onlyMark) {
    reader.drop(3);
    survey.textStart = 3;
  }
  const CsvRecords::Units units = CsvRecords::UnitsOf(passCode);
  const bool sniffed = csv && delimiter == 0;
  if (sniffed) delimiter = reader.sniffDelimiter(units);
  if (csv) reader.setRecords(units, delimiter);
  survey.delimiter = csv ? delimiter : 0;
  RecordCount records{CsvRecords(units, delimiter)};

  // The Japanese readings the refinement may ask about, scanned beside the
  // survey: the decided one, or both while the refinement has not decided
  // (ASCII blocks change neither, and are passed over).
  // Read once (`visit`), the text is scanned here as it goes by, in both
  // readings to the end: no range of it can be read again.
  bool shiftJis = visit || (japanese && detected != cp::EucJp);
  bool eucJp = visit || (japanese && detected != cp::ShiftJis);
  std::optional<ReadingScans> scans;
  if (!visit && (shiftJis || eucJp)) scans.emplace(reader.fd(), shiftJis, eucJp);
  DecodeFlags shiftJisRead, eucJpRead;
  std::string_view block;
  int64_t offset = 0;
  unsigned last = 0;
  int64_t textBytes = 0;
  while (csv ? records.next(reader, block, offset) : reader.next(block, offset)) {
    SurveyBlock b;
    b.offset = offset;
    b.size = static_cast<int64_t>(block.size());
    if (csv) {
      records.count(block, b);
    } else {
      const EndCounts ends = utf16 ? CountUnitEnds(block, be) : CountEnds(block);
      b.lines = ends.total();
      b.ends = ends.mask();
    }
    last = LastChar(block, utf16, be);
    // A final odd byte of UTF-16 is kept after the last unit.
    b.endsLine = (last == '\r' || last == '\n') && !(utf16 && block.size() % 2 != 0);
    survey.blocks.push_back(b);
    textBytes += b.size;
    if (visit) (*visit)(block, b);
    refiner.feed(reinterpret_cast<const unsigned char*>(block.data()), block.size());
    if (refiner.pieceNonAscii()) {
      const int32_t decided = refiner.japaneseSoFar();
      if (scans) {
        eucJp &= decided != cp::ShiftJis;
        shiftJis &= decided != cp::EucJp;
        scans->scan(offset, static_cast<int64_t>(block.size()), shiftJis, eucJp);
      } else if (visit) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
        JapaneseCodeTable::forCodePage(cp::ShiftJis)->scan(bytes, block.size(), shiftJisRead);
        JapaneseCodeTable::forCodePage(cp::EucJp)->scan(bytes, block.size(), eucJpRead);
      }
    }
    if (keepAlive) keepAlive();
    // A file that is not text is not read to its end.
    if (refiner.settled()) break;
  }
  survey.size = refiner.settled() ? reader.size() : reader.position();

  // The code page, refined over the whole file as the reader refines it.
  int32_t code = refiner.finish();
  if (code == cp::ShiftJis || code == cp::EucJp) {
    const auto flagsOf = [&](int32_t reading) {
      if (visit) return reading == cp::ShiftJis ? shiftJisRead : eucJpRead;
      const std::optional<DecodeFlags> scanned = scans ? scans->finish(reading) : std::nullopt;
      return scanned ? *scanned : JapaneseFlags(path, reading, survey.textStart, keepAlive);
    };
    const int32_t decided = code;
    code = ChooseJapaneseReading(decided, flagsOf(decided),
                                 [&] { return flagsOf(decided == cp::ShiftJis ? cp::EucJp : cp::ShiftJis); });
  }
  // Cut in the units of another code page: once more, cut in this one's.
  if (code != cp::NotText && (cp::IsUtf16(code) != utf16 || cp::IsUtf16BE(code) != be)) {
    if (again) throw TextFileError("the file changed while it was read: " + path);
    if (visit) throw TextFileError("UTF-16 found only past the start, where the lines were cut by bytes");
    TextBlockReader next(path);
    return Survey(next, path, codePage, lineBreak, keepAlive, csv, sniffed ? 0 : delimiter, code);
  }
  codePage = code;
  survey.codePage = code;
  if (code == cp::NotText) {
    survey.notText = refiner.notTextReason();
    survey.blocks.clear();
    return survey;
  }
  if (csv) records = SettleRecords(survey, std::move(records), units, CsvRecords::UnitsOf(code), sniffed, keepAlive);
  // CSV: the break between records, not one inside a quoted field.
  const std::string fileBreak = records.firstEnd != 0 ? std::string(line_ends::Text(records.firstEnd)) : detectedBreak;
  lineBreak = fileBreak;
  survey.lineBreak = fileBreak;
  if (cp::IsUtf8(code) && !refiner.utf8Valid()) throw TextFileError("invalid UTF-8");
  if (records.records.quoteOpen()) throw TextFileError(CsvRecords::UnclosedQuote(records.records.recordLine()));

  switch (code) {
    case cp::Ansi:
    case cp::Utf8:
    case cp::Utf8Bom:
    case cp::ShiftJis:
    case cp::EucJp: survey.roundTrips = true; break;
    // Records of JIS are cut by the quotes of the decoded text, not of the bytes.
    case cp::Jis: survey.roundTrips = !csv; break;
    default: break;
  }
  if (onlyMark && (code == cp::Utf8 || code == cp::Utf8Bom)) textBytes = 0;
  if (textBytes == 0) {
    survey.blocks.clear();
    return survey;
  }
  // The last line needs no line end; a "\r" file whose text ends in LF gets
  // one more, empty, line (as the line list cuts it).
  SurveyBlock& final = survey.blocks.back();
  final.emptyLineAfter = EmptyLineAfter(fileBreak, last);
  final.lines += int64_t{!final.endsLine} + int64_t{final.emptyLineAfter};
  for (const SurveyBlock& b : survey.blocks) survey.lines += b.lines;
  survey.textLines = survey.lines;
  if (csv) {
    // Lines as the file's own line break cuts them, not the records' break.
    survey.textLines = records.lines + int64_t{!final.endsLine} + int64_t{EmptyLineAfter(detectedBreak, last)};
  }
  return survey;
}

}  // namespace

TextSurvey SurveyTextFile(const std::string& path, int32_t& codePage, std::string& lineBreak,
                          const KeepAlive& keepAlive, bool csv, char delimiter) {
  TextBlockReader reader(path);
  return Survey(reader, path, codePage, lineBreak, keepAlive, csv, delimiter, 0);
}

bool CutsAsBytes(std::string_view head) {
  const HeadCodes codes = DetectHead(head.substr(0, std::min<size_t>(head.size(), kDetectWindow + 1)));
  const bool mark = head.starts_with("\xEF\xBB\xBF");
  return codes.detected != cp::NotText && !cp::IsUtf16(codes.detected) && !cp::IsUtf16(codes.pass) && !mark;
}

TextSurvey SurveyTextStream(TextBlockReader& reader, const std::string& name, int32_t& codePage, std::string& lineBreak,
                            const SurveyVisit& visit, const KeepAlive& keepAlive) {
  return Survey(reader, name, codePage, lineBreak, keepAlive, false, 0, 0, &visit);
}

bool AnyMayHoldEscapes(const std::vector<TextSurvey>& inputs) {
  return std::any_of(inputs.begin(), inputs.end(),
                     [](const TextSurvey& s) { return !cp::IsUtf8(s.codePage) && s.codePage != cp::Ansi; });
}

bool SurveyStillHolds(const TextSurvey& survey) {
  struct stat st {};
  if (::stat(survey.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int64_t modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return st.st_size == survey.size && modified == survey.modified;
}

}  // namespace varnopel

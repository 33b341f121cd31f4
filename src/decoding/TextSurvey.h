#pragma once
// One pass over a text file that learns what reading it whole would learn —
// its code page, line break and line count, and whether it decodes — while
// holding only a block of it. The blocks it was read in are kept, so that a
// later pass can copy or pass over whole blocks without looking at them.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "decoding/CheckCCode.h"

namespace varnopel {

// Which line ends a block holds.
namespace line_ends {
constexpr uint8_t CrLf = 1;
constexpr uint8_t Cr = 2;  // lone
constexpr uint8_t Lf = 4;  // lone

// The line break of one kind ("" for none), and the kind of a line break.
constexpr std::string_view Text(uint8_t kind) {
  return kind == CrLf ? "\r\n" : kind == Cr ? "\r" : kind == Lf ? "\n" : "";
}
constexpr uint8_t Of(std::string_view lineBreak) {
  return lineBreak == "\r\n" ? CrLf : lineBreak == "\r" ? Cr : lineBreak == "\n" ? Lf : 0;
}
}  // namespace line_ends

struct SurveyBlock {
  int64_t offset = 0;  // in the file
  int64_t size = 0;
  int64_t lines = 0;     // lines (CSV: records) that end in it (and at the end, the last ones)
  uint8_t ends = 0;      // line_ends bits (CSV: of the breaks between records alone)
  bool endsLine = true;  // its last byte ends a line
  // The file's last block, in a "\r" file whose text ends in LF: the line
  // list has one more, empty, line after its bytes.
  bool emptyLineAfter = false;
};

struct TextSurvey {
  std::string path;
  int32_t codePage = 0;
  std::string lineBreak;  // CSV: the one after the first record
  int64_t lines = 0;      // the entries of the line list: lines, or CSV records
  int64_t textLines = 0;  // lines, records or not
  bool csv = false;
  char delimiter = 0;       // CSV: the delimiter of the fields, given or sniffed
  int64_t size = -1;        // the file's size when surveyed
  int64_t modified = 0;     // its modification time then, in nanoseconds
  int64_t textStart = 0;    // bytes of a byte-order mark before the text
  bool roundTrips = false;  // written in its own code page, the text gives back the bytes read
  std::string notText;      // for a file that is not text: why, and where
  std::vector<SurveyBlock> blocks;
};

// Learns what ReadTextFile would: the same code page and line break (written
// the same way), the line count the line list would get, and the same
// TextFileError for a file that cannot be read or decoded. keepAlive runs
// after every block. With `csv` the entries are CSV records (see CsvRecords)
// whose fields the delimiter separates (0: sniffed from the first record),
// and a quote left open at the end is a TextFileError.
TextSurvey SurveyTextFile(const std::string& path, int32_t& codePage, std::string& lineBreak,
                          const KeepAlive& keepAlive = {}, bool csv = false, char delimiter = 0);

class TextBlockReader;

// Whether a text that starts with `head` (its first kDetectWindow + 1 bytes,
// or all of it) can have its lines cut on its bytes before it is read
// whole: its line ends are the same bytes in every code page it may turn
// out to be in, and it has no byte-order mark. Not so for UTF-16.
bool CutsAsBytes(std::string_view head);

// Each block of a text read once, as the survey reads it, with what it
// learned of the block (lines: the line ends in it).
using SurveyVisit = std::function<void(std::string_view block, const SurveyBlock& b)>;

// SurveyTextFile for a text that can be read only once (standard input),
// not as CSV, whose head passes CutsAsBytes: every block goes to `visit`
// as it is read. `name` stands for the text in messages.
TextSurvey SurveyTextStream(TextBlockReader& reader, const std::string& name, int32_t& codePage, std::string& lineBreak,
                            const SurveyVisit& visit, const KeepAlive& keepAlive = {});

// Whether the text of any input may hold what UTF-8 output must not copy as
// it is: lone surrogates, escaped bytes, markers (all but UTF-8 and ANSI).
bool AnyMayHoldEscapes(const std::vector<TextSurvey>& inputs);

// Whether the file at the path is still the one surveyed (size and time).
bool SurveyStillHolds(const TextSurvey& survey);

}  // namespace varnopel

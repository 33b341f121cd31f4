#include "cli/Options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include "decoding/CodePage.h"
#include "decoding/CsvRecords.h"
#include "workspace/KeyFields.h"

namespace varnopel::cli {

namespace {

// Counts of lines and files are 64-bit: an input may hold more than 2^31 lines.
constexpr uint64_t kMaxCount = std::numeric_limits<int64_t>::max();

uint64_t ParseNumber(const std::string& option, const std::string& text, uint64_t max) {
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  // from_chars alone would take a leading '-' for unsigned types on some
  // libraries and stop at trailing junk; insist on plain digits.
  const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (!digits || ec != std::errc() || ptr != end || value > max) {
    throw UsageError(option + " expects a whole number from 0 to " + std::to_string(max) + ", not \"" + text + "\"");
  }
  return value;
}

// Bytes as split reads them: K, M, G, T count in 1024s (also KiB …), KB,
// MB, GB, TB in 1000s.
int64_t ParseSize(const std::string& text, const std::string& option = "--size") {
  const size_t digits = text.find_first_not_of("0123456789");
  const std::string number = text.substr(0, digits);
  const std::string suffix = digits == std::string::npos ? "" : text.substr(digits);
  const auto bad = [&](const std::string& why) {
    return UsageError(option + " expects bytes, optionally with K, M, G, T (1024) or KB, MB, GB, TB (1000): " + why);
  };
  if (number.empty()) throw bad("\"" + text + "\"");
  int64_t scale = 1;
  if (!suffix.empty()) {
    static const std::string kUnits = "KMGT";
    const size_t unit = kUnits.find(static_cast<char>(std::toupper(static_cast<unsigned char>(suffix[0]))));
    const std::string rest = suffix.substr(1);
    if (unit == std::string::npos || (rest != "" && rest != "B" && rest != "iB")) throw bad("\"" + text + "\"");
    for (size_t k = 0; k <= unit; ++k) scale *= rest == "B" ? 1000 : 1024;
  }
  constexpr uint64_t kMax = std::numeric_limits<int64_t>::max();
  const uint64_t value = ParseNumber(option, number, kMax);
  if (value == 0) throw bad("it must be 1 or more");
  if (value > kMax / static_cast<uint64_t>(scale)) throw bad("\"" + text + "\" is too large");
  return static_cast<int64_t>(value) * scale;
}

SortOrder ParseOrder(const std::string& option, const std::string& text) {
  if (text == "numeric") return SortOrder::Numeric;
  if (text == "dictionary") return SortOrder::Dictionary;
  throw UsageError(option + " expects numeric or dictionary, not \"" + text + "\"");
}

// One ASCII character; "tab" and "\t" stand for a tab, which is awkward to type.
char ParseDelimiter(const std::string& text) {
  const std::string c = text == "tab" || text == "\\t" ? "\t" : text;
  if (c.size() != 1 || !CsvRecords::ValidDelimiter(c[0])) {
    throw UsageError("--delimiter expects one ASCII character other than a quote, CR or LF (or \"tab\"), not \"" +
                     text + "\"");
  }
  return c[0];
}

struct EncodingName {
  const char* name;
  int32_t codePage;
  SplitSession::Mark mark;
};

// The names --encoding takes. UTF-16 is written with a mark, as a reader
// needs one to tell its byte order.
constexpr EncodingName kEncodings[] = {
    {"same", SplitSession::kInputCodePage, SplitSession::Mark::Keep},
    {"utf8", cp::Utf8, SplitSession::Mark::Without},
    {"utf8-bom", cp::Utf8Bom, SplitSession::Mark::With},
    {"sjis", cp::ShiftJis, SplitSession::Mark::Default},
    {"eucjp", cp::EucJp, SplitSession::Mark::Default},
    {"jis", cp::Jis, SplitSession::Mark::Default},
    {"utf16le", cp::Utf16LE, SplitSession::Mark::With},
    {"utf16be", cp::Utf16BE, SplitSession::Mark::With},
    {"ansi", cp::Ansi, SplitSession::Mark::Default},
};

}  // namespace

std::vector<std::pair<int64_t, int64_t>> ParseFileNumbers(const std::string& text) {
  std::vector<std::pair<int64_t, int64_t>> ranges;
  size_t at = 0;
  while (at <= text.size()) {
    size_t comma = text.find(',', at);
    if (comma == std::string::npos) comma = text.size();
    const std::string item = text.substr(at, comma - at);
    const size_t dash = item.find('-');
    const auto number = [](const std::string& s) {
      const int64_t v = static_cast<int64_t>(ParseNumber("--only", s, kMaxCount));
      if (v < 1) throw UsageError("--only counts files from 1");
      return v;
    };
    const int64_t lo = number(item.substr(0, dash));
    const int64_t hi = dash == std::string::npos ? lo : number(item.substr(dash + 1));
    if (hi < lo) throw UsageError("--only range \"" + item + "\" runs backwards");
    ranges.emplace_back(lo, hi);
    at = comma + 1;
  }
  return ranges;
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  std::string modeOption;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      o.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::optional<std::string> attached;  // --option=value
    if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      attached = arg.substr(eq + 1);
      arg.resize(eq);
    }
    const auto value = [&]() -> std::string {
      if (attached) return *attached;
      if (i + 1 >= argc) throw UsageError(arg + " needs a value");
      return argv[++i];
    };
    const auto mode = [&](SplitMode m) {
      if (!modeOption.empty() && modeOption != arg) {
        throw UsageError("give only one of --files, --lines, --head and --size");
      }
      modeOption = arg;
      o.mode = m;
      o.value = m == SplitMode::Size ? ParseSize(value()) : static_cast<int64_t>(ParseNumber(arg, value(), kMaxCount));
    };
    const auto flag = [&](bool& target) {
      if (attached) throw UsageError(arg + " takes no value");
      target = true;
    };

    if (arg == "--files") mode(SplitMode::Files);
    else if (arg == "--lines") mode(SplitMode::Lines);
    else if (arg == "--head") mode(SplitMode::Half);
    else if (arg == "--size") mode(SplitMode::Size);
    else if (arg == "--deal") flag(o.deal);
    else if (arg == "--reverse" || arg == "--shuffle" || arg == "--dedup") {
      bool given = false;
      flag(given);
      o.steps.push_back(arg == "--reverse" ? Step::Reverse : arg == "--shuffle" ? Step::Shuffle : Step::Dedup);
    } else if (arg == "--sort") {
      const std::string v = value();
      if (v == "asc") o.steps.push_back(Step::SortAscending);
      else if (v == "desc") o.steps.push_back(Step::SortDescending);
      else throw UsageError("--sort expects asc or desc, not \"" + v + "\"");
    } else if (arg == "--seed") {
      o.seed = ParseNumber(arg, value(), std::numeric_limits<uint64_t>::max());
    } else if (arg == "--memory") {
      o.memory = ParseSize(value(), arg);
      if (*o.memory < (int64_t{1} << 20)) throw UsageError("--memory must be 1M or more");
    } else if (arg == "--temp-dir") {
      o.tempDir = value();
      if (o.tempDir.empty()) throw UsageError("--temp-dir needs a folder");
    } else if (arg == "--key") {
      try {
        o.keyFields = KeyFields::ParseList(value());
      } catch (const std::invalid_argument& e) {
        throw UsageError("--key " + std::string(e.what()));
      }
    } else if (arg == "--order") {
      o.lineOrder = ParseOrder(arg, value());
    } else if (arg == "--name-order") {
      o.nameOrder = ParseOrder(arg, value());
    } else if (arg == "--out") {
      o.outFolder = value();
      if (o.outFolder.empty()) throw UsageError("--out needs a folder");
    } else if (arg == "--eol") {
      const std::string eol = value();
      if (eol == "keep") o.eol = LineBreakChoice::Keep;
      else if (eol == "same") o.eol = LineBreakChoice::Same;
      else if (eol == "crlf") o.eol = LineBreakChoice::CrLf;
      else if (eol == "cr") o.eol = LineBreakChoice::Cr;
      else if (eol == "lf") o.eol = LineBreakChoice::Lf;
      else throw UsageError("--eol expects keep, same, crlf, cr or lf, not \"" + eol + "\"");
    } else if (arg == "--encoding") {
      const std::string name = value();
      const auto* e = std::find_if(std::begin(kEncodings), std::end(kEncodings),
                                   [&](const EncodingName& k) { return name == k.name; });
      if (e == std::end(kEncodings)) {
        throw UsageError("--encoding expects same, utf8, utf8-bom, sjis, eucjp, jis, utf16le, utf16be or ansi, not \"" +
                         name + "\"");
      }
      o.encoding = e->codePage;
      o.mark = e->mark;
    } else if (arg == "--digits") {
      const uint64_t d = ParseNumber(arg, value(), 20);
      if (d < 1) throw UsageError("--digits must be from 1 to 20");
      o.digits = static_cast<int>(d);
    } else if (arg == "--only") {
      o.only = ParseFileNumbers(value());
    } else if (arg == "--header") {
      o.header = static_cast<int64_t>(ParseNumber(arg, value(), kMaxCount));
    } else if (arg == "--csv") flag(o.csv);
    else if (arg == "--delimiter") o.delimiter = ParseDelimiter(value());
    else if (arg == "--force") flag(o.force);
    else if (arg == "--replace") flag(o.replace);
    else if (arg == "--plan") flag(o.plan);
    else if (arg == "--detect") flag(o.detect);
    else if (arg == "--quiet" || arg == "-q") flag(o.quiet);
    else if (arg == "--help" || arg == "-h") flag(o.help);
    else if (arg == "--version" || arg == "-V") flag(o.version);
    else throw UsageError("unknown option " + arg);
  }
  if (o.help || o.version) return o;
  if (o.plan && o.detect) throw UsageError("give only one of --plan and --detect");
  if (o.delimiter != 0 && !o.csv && o.keyFields.empty()) {
    throw UsageError("--delimiter separates the fields of --csv records or of --key; give one of them too");
  }
  if (!o.keyFields.empty() && std::none_of(o.steps.begin(), o.steps.end(), [](Step s) {
        return s == Step::SortAscending || s == Step::SortDescending || s == Step::Dedup;
      })) {
    throw UsageError("--key chooses the fields that --sort and --dedup compare; give one of them too");
  }
  if (o.deal && o.mode == SplitMode::Size) {
    throw UsageError("--size cuts the lines in blocks by bytes; it cannot deal them out (--deal)");
  }
  if (o.files.empty()) throw UsageError("no input files");
  return o;
}

std::string HelpText() {
  return R"(Usage: varnopel-split [OPTIONS] FILE...
ヴァルノペル：テキストファイルを行単位で分割します。

Reads the files (sorted by name), joins their lines, applies the reorderings
in the order given, and writes the split as NAME-1.EXT, NAME-2.EXT, ... named
after the last input and placed beside it (NAME-01 ... NAME-12 for 12 files).
By default every byte is kept: the code page and byte-order mark of the last
input, each line's own break, a last line without a break left so; the
outputs joined in name order (cat NAME-*) are the input.

Split mode (one of):
  --files N        N files, the lines shared as evenly as blocks allow (default 1)
  --lines L        files of L lines; L above the line count gives one file
  --head H         two files: the first H lines, then the rest
  --size SIZE      files of at most SIZE bytes as written (byte-order mark,
                   header and line breaks count), lines kept whole; SIZE in
                   bytes or with K, M, G, T (1024) or KB, MB, GB, TB (1000),
                   e.g. --size 10M. A line longer than SIZE gets a file of
                   its own, with a warning
  --deal           deal the lines out to the files in turn instead of blocks
                   (not with --size)

Reordering, applied in the order given:
  --reverse        reverse the lines
  --shuffle        shuffle the lines; --seed S makes the order repeatable
  --sort asc|desc  sort the lines
  --dedup          drop repeated lines, keeping the first of each in input
                   order (as awk '!seen[$0]++'); add --reverse for the
                   window's order, the kept lines in reverse
  --order numeric|dictionary
                   comparison for --sort: numeric (1, 2, 10; case ignored,
                   the default) or dictionary (1, 10, 2; case counts)
  --memory SIZE    memory for reordering (SIZE as for --size, at least 1M):
                   inputs that fit are reordered in memory, larger ones
                   through temporary files (sorted runs merged, buckets for
                   duplicates and shuffling, blocks reversed); default: half
                   the memory available, within any address-space limit.
                   Past memory, lines that --sort finds equal keep their
                   input order
  --temp-dir DIR   folder for the temporary files of reordering (default
                   $TMPDIR, else /tmp); they are removed on every way out
  --key LIST       compare only these fields for --sort and --dedup, e.g. 3
                   or 2,5: fields by the CSV rules (quotes, --delimiter or
                   sniffed), with or without --csv; sort ties keep their
                   input order, --dedup keeps the first record of each key

Input:
  --name-order numeric|dictionary
                   order of the input files (default numeric)
  --csv            CSV records instead of lines: a quoted field may hold
                   line breaks (and "" for a quote), and everything above
                   and below counts, moves and writes whole records. A
                   quote opens a quoted field only at the start of a field;
                   elsewhere it is an ordinary character
  --delimiter C    the character between CSV fields (one ASCII character, not
                   a quote, CR or LF; "tab" for a tab). Without it each file's
                   is sniffed: the most frequent of comma, tab, semicolon and
                   | in its first record outside quotes; comma on a tie.
                   Also the one between --key fields, which without it is
                   sniffed from the first record of the first input

Output:
  --out DIR        write into DIR instead of beside the last input
  --encoding same|utf8|utf8-bom|sjis|eucjp|jis|utf16le|utf16be|ansi
                   code page of the output (default same: the last input's,
                   with a byte-order mark only if it had one). utf8 has no
                   mark, utf8-bom, utf16le and utf16be have one; sjis is
                   CP932 and ansi Windows-1252. Characters the code page
                   cannot hold stop the run (see --replace)
  --eol keep|same|crlf|cr|lf
                   line break (default keep: every line its own, as read;
                   same: the one found in the last input, after every line)
  --digits N       pad the file numbers with zeros to N digits (default: as
                   many as the file count has; 1 gives NAME-1, NAME-10 …)
  --only LIST      write only these file numbers, for example 1,3,5-7
  --header K       put the first K lines of the input (records with --csv),
                   as read, at the top of every file; reorderings and
                   --dedup act on the lines after them
  --force          replace existing files; without it nothing is written
                   when any of the files to write exists
  --replace        write characters that the output's code page cannot hold
                   (--encoding, or joined inputs of other code pages) as its
                   substitution character; without it nothing is written
                   when there are any, and the first is named (status 1)

Information (writes nothing):
  --plan           print each file to write and its line count (header lines
                   not counted), tab-separated
  --detect         print, tab-separated, each input with its code page name,
                   code page number, line break and line count (with
                   --csv, then the record count)

  -q, --quiet      no progress (shown only when standard error is a terminal)
  -h, --help       this text
  -V, --version    the version

Exit status:
    0  done, also when there were no lines to split
    1  an input cannot be read or decoded, or there is not memory enough to
       hold it, or the output's code page cannot hold a character of the
       text (see --replace); nothing was written
    2  usage error; nothing was written
    3  files to write exist and --force was not given; nothing was written
    4  a path holds a control character; nothing was written
    5  an output file cannot be created or written (the system's reason is
       given: "No space left on device", "File too large"); files finished
       before it stay, the one in hand is not left behind. Also when
       standard output cannot be written (--plan, --detect)
  130  interrupted (128 + signal number); as for 5
)";
}

}  // namespace varnopel::cli

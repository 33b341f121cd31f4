/*
 * Turns the command line into an Options value. ParseOptions reads the arguments in order and
 * looks each one up with FindOption, so only rows of the option table are accepted. It takes each
 * value either after "=" or from the next argument, then hands it to a small checker (ParseNumber,
 * ParseSize, OneOf, ParseDelimiter or the kEncodings table) chosen by the option's name. The value
 * of --only is held until the loop ends, because --by-column decides whether it lists numbers or
 * values. After the loop, combinations of options are checked against each other. Mistakes throw
 * UsageError; std::logic_error means the table and this parser disagree.
 */
#include "cli/Options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include "cli/OptionTable.h"
#include "decoding/CodePage.h"
#include "decoding/CsvRecords.h"
#include "workspace/KeyFields.h"

namespace varnopel::cli {

namespace {

// Counts of lines and files are 64-bit: an input may hold more than 2^31 lines.
constexpr uint64_t kMaxCount = std::numeric_limits<int64_t>::max();
// Less would leave a reordering too little to work with.
constexpr int64_t kMinMemory = int64_t{1} << 20;

// Succeeds only for plain digits within `max`. For example, "007" gives 7, while "", "-1", "+5"
// and "12x" are all rejected. A number too large for uint64_t fails through from_chars' error
// code, and a smaller one above `max` fails by the comparison, so both give the same message.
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
int64_t ParseSize(const std::string& option, const std::string& text) {
  // The text is split at its first non-digit. For "64KiB" the number is "64" and the suffix is
  // "KiB". The unit letter is case-insensitive through toupper, but the "B" or "iB" after it must
  // be written exactly so.
  const size_t digits = text.find_first_not_of("0123456789");
  const std::string number = text.substr(0, digits);
  const std::string suffix = digits == std::string::npos ? "" : text.substr(digits);
  const auto bad = [&](const std::string& why) {
    return UsageError(option + " expects bytes, optionally with K, M, G, T (1024) or KB, MB, GB, TB (1000): " + why);
  };
  // The number is empty when the text starts with a non-digit ("K", "-5", or nothing at all).
  if (number.empty()) throw bad("\"" + text + "\"");
  int64_t scale = 1;
  if (!suffix.empty()) {
    static const std::string kUnits = "KMGT";
    const size_t unit = kUnits.find(static_cast<char>(std::toupper(static_cast<unsigned char>(suffix[0]))));
    const std::string rest = suffix.substr(1);
    if (unit == std::string::npos || (rest != "" && rest != "B" && rest != "iB")) throw bad("\"" + text + "\"");
    // The base is multiplied in once per place of the letter in "KMGT", plus one. For example, G
    // with "B" gives 1000^3, and T with "iB" gives 1024^4. Even 1024^4 fits in int64_t.
    for (size_t k = 0; k <= unit; ++k) scale *= rest == "B" ? 1000 : 1024;
  }
  constexpr uint64_t kMax = std::numeric_limits<int64_t>::max();
  const uint64_t value = ParseNumber(option, number, kMax);
  // Zero is refused even with a unit, so "0K" is an error.
  if (value == 0) throw bad("it must be 1 or more");
  // The bound is checked by division so that the product below cannot overflow int64_t. For
  // example, "9000000000000000000K" fails here.
  if (value > kMax / static_cast<uint64_t>(scale)) throw bad("\"" + text + "\" is too large");
  return static_cast<int64_t>(value) * scale;
}

// `text` when it is one of the option's choices.
const std::string& OneOf(const OptionSpec& option, const std::string& text) {
  const auto& choices = option.choices;
  // The reference returned is the caller's own `text`, not a copy, so it is valid only while that
  // string lives.
  if (std::any_of(choices.begin(), choices.end(), [&](const Choice& c) { return c.word == text; })) return text;
  std::string words;
  for (size_t k = 0; k < choices.size(); ++k) {
    // For choices a, b and c this gives "a, b or c"; for a single choice it gives just "a".
    words += (k == 0 ? "" : k + 1 == choices.size() ? " or " : ", ") + choices[k].word;
  }
  throw UsageError(option.name + " expects " + words + ", not \"" + text + "\"");
}

SortOrder ParseOrder(const OptionSpec& option, const std::string& text) {
  // Any listed choice other than "numeric" gives Dictionary.
  return OneOf(option, text) == "numeric" ? SortOrder::Numeric : SortOrder::Dictionary;
}

// One ASCII character; "tab" and "\t" stand for a tab, which is awkward to type.
char ParseDelimiter(const std::string& text) {
  // The four characters "tab" and the two characters backslash and t both stand for a real tab.
  // Any other text must be exactly one character.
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

// The code pages of the --encoding choices. UTF-16 is written with a mark, as a reader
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
  // Using "<=" lets a trailing comma, and an empty text, produce one empty item, which ParseNumber
  // rejects. For example, "1,3,5-7" gives (1,1), (3,3) and (5,7). Overlapping or repeated ranges
  // are kept as given.
  while (at <= text.size()) {
    size_t comma = text.find(',', at);
    if (comma == std::string::npos) comma = text.size();
    const std::string item = text.substr(at, comma - at);
    const size_t dash = item.find('-');
    const auto number = [](const std::string& s) {
      // The limit kMaxCount keeps the cast to int64_t non-negative. Zero passes ParseNumber and is
      // refused on the next line.
      const int64_t v = static_cast<int64_t>(ParseNumber("--only", s, kMaxCount));
      if (v < 1) throw UsageError("--only counts files from 1");
      return v;
    };
    const int64_t lo = number(item.substr(0, dash));
    // For "5-" the part after the dash is empty and is refused. For "1-2-3" the part after the
    // first dash is "2-3", which is not plain digits.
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
  std::optional<std::string> only;  // read once the mode is known
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // A lone "-" is shorter than two characters, so it becomes an input (standard input) rather
    // than an option.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      o.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::optional<std::string> attached;  // --option=value
    // Only long options are split at "=". A value after it may be empty ("--out="), and the checks
    // below then refuse it for options that need text.
    if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      attached = arg.substr(eq + 1);
      arg.resize(eq);
    }
    // The table decides what is an option and whether it takes a value.
    const OptionSpec* spec = FindOption(arg);
    if (!spec) throw UsageError("unknown option " + arg);
    if (!spec->takesValue() && attached) throw UsageError(arg + " takes no value");
    std::string v;
    if (spec->takesValue()) {
      if (!attached && i + 1 >= argc) throw UsageError(arg + " needs a value");
      // The next argument is taken as the value even if it begins with "-".
      v = attached ? *attached : argv[++i];
    }
    const std::string& name = spec->name;
    // Giving the same mode option again is allowed, and the last value wins. A second, different
    // mode option is refused.
    const auto mode = [&](SplitMode m) {
      if (!modeOption.empty() && modeOption != name) {
        throw UsageError("give only one of --files, --lines, --head, --size and --by-column");
      }
      modeOption = name;
      o.mode = m;
      if (name == "--by-column") {
        // The bound of int max keeps the cast to int lossless. This branch returns early, so
        // --by-column leaves o.value unset.
        o.byColumn = static_cast<int>(ParseNumber(name, v, std::numeric_limits<int>::max()));
        if (o.byColumn < 1) throw UsageError("--by-column counts fields from 1");
        return;
      }
      o.value = m == SplitMode::Size ? ParseSize(name, v) : static_cast<int64_t>(ParseNumber(name, v, kMaxCount));
    };

    // --by-column also records SplitMode::Files. Its own field, byColumn, is set inside the mode
    // lambda.
    if (name == "--files") mode(SplitMode::Files);
    else if (name == "--by-column") mode(SplitMode::Files);
    else if (name == "--lines") mode(SplitMode::Lines);
    else if (name == "--head") mode(SplitMode::Half);
    else if (name == "--size") mode(SplitMode::Size);
    else if (name == "--deal") o.deal = true;
    else if (name == "--reverse") o.steps.push_back(Step::Reverse);
    else if (name == "--shuffle") o.steps.push_back(Step::Shuffle);
    else if (name == "--dedup") o.steps.push_back(Step::Dedup);
    else if (name == "--sort") {
      // Each --sort, like each reordering flag above, adds one step, so the steps run in
      // command-line order and repeats add up.
      o.steps.push_back(OneOf(*spec, v) == "asc" ? Step::SortAscending : Step::SortDescending);
    } else if (name == "--seed") {
      o.seed = ParseNumber(name, v, std::numeric_limits<uint64_t>::max());
    } else if (name == "--order") {
      o.lineOrder = ParseOrder(*spec, v);
    } else if (name == "--name-order") {
      o.nameOrder = ParseOrder(*spec, v);
    } else if (name == "--memory") {
      o.memory = ParseSize(name, v);
      // The unit "M" is 1024-based here, so "1MB" (1000000 bytes) falls below the limit.
      if (*o.memory < kMinMemory) throw UsageError("--memory must be at least 1M (1048576 bytes)");
    } else if (name == "--temp-dir") {
      if (v.empty()) throw UsageError("--temp-dir needs a folder");
      o.tempDir = v;
    } else if (name == "--key") {
      try {
        o.keyFields = KeyFields::ParseList(v);
      } catch (const std::invalid_argument& e) {
        throw UsageError("--key " + std::string(e.what()));
      }
    } else if (name == "--out") {
      if (v.empty()) throw UsageError("--out needs a folder");
      o.outFolder = v;
    } else if (name == "--name") {
      if (v.empty() || v.find('/') != std::string::npos) {
        throw UsageError("--name expects a file name without a folder (--out gives the folder), not \"" + v + "\"");
      }
      o.name = v;
    } else if (name == "--filter") {
      if (v.empty()) throw UsageError("--filter needs a command");
      o.filter = v;
    } else if (name == "--eol") {
      constexpr std::pair<const char*, LineBreakChoice> kBreaks[] = {{"keep", LineBreakChoice::Keep},
                                                                     {"same", LineBreakChoice::Same},
                                                                     {"crlf", LineBreakChoice::CrLf},
                                                                     {"cr", LineBreakChoice::Cr},
                                                                     {"lf", LineBreakChoice::Lf}};
      // OneOf refuses words not listed in the table. A listed word with no entry in kBreaks is a
      // disagreement between the table and this code, hence std::logic_error.
      const std::string& eol = OneOf(*spec, v);
      const auto* b =
          std::find_if(std::begin(kBreaks), std::end(kBreaks), [&](const auto& k) { return eol == k.first; });
      if (b == std::end(kBreaks)) throw std::logic_error("--eol " + eol + " has no line break");
      o.eol = b->second;
    } else if (name == "--encoding") {
      const std::string& encoding = OneOf(*spec, v);
      const auto* e = std::find_if(std::begin(kEncodings), std::end(kEncodings),
                                   [&](const EncodingName& k) { return encoding == k.name; });
      if (e == std::end(kEncodings)) throw std::logic_error("--encoding " + encoding + " has no code page");
      o.encoding = e->codePage;
      o.mark = e->mark;
    } else if (name == "--digits") {
      // The upper bound of 20 comes from ParseNumber, and the lower bound of 1 from the line after
      // it.
      const uint64_t d = ParseNumber(name, v, 20);
      if (d < 1) throw UsageError("--digits must be from 1 to 20");
      o.digits = static_cast<int>(d);
    } else if (name == "--only") {
      only = v;
    } else if (name == "--header") {
      o.header = static_cast<int64_t>(ParseNumber(name, v, kMaxCount));
    } else if (name == "--csv") o.csv = true;
    else if (name == "--delimiter") o.delimiter = ParseDelimiter(v);
    else if (name == "--force") o.force = true;
    else if (name == "--replace") o.replace = true;
    else if (name == "--plan") o.plan = true;
    else if (name == "--detect") o.detect = true;
    else if (name == "--quiet") o.quiet = true;
    else if (name == "--help") o.help = true;
    else if (name == "--version") o.version = true;
    else throw std::logic_error(name + " is in the option table but not parsed");
  }
  // --help and --version skip every later check, including the one for missing inputs.
  if (o.help || o.version) return o;
  if (o.plan && o.detect) throw UsageError("give only one of --plan and --detect");
  // Without --by-column, --only is read as file numbers.
  if (only && o.byColumn == 0) o.only = ParseFileNumbers(*only);
  if (only && o.byColumn > 0) {
    // Values, not numbers; none holds a comma. An empty item is the empty value.
    for (size_t at = 0;;) {
      // When no comma is left, find returns npos, and the min turns it into the text's end, which
      // ends the loop.
      const size_t comma = std::min(only->find(',', at), only->size());
      o.onlyValues.push_back(only->substr(at, comma - at));
      if (comma == only->size()) break;
      at = comma + 1;
    }
  }
  if (o.byColumn > 0 && o.deal) {
    throw UsageError("--by-column writes each value's lines to its own file; it cannot deal them out (--deal)");
  }
  if (o.byColumn > 0 && o.digits)
    throw UsageError("--by-column names the files by value; they have no numbers (--digits)");
  // A non-zero delimiter means --delimiter was given, since ParseDelimiter never returns 0 for an
  // accepted character.
  if (o.delimiter != 0 && !o.csv && o.keyFields.empty() && o.byColumn == 0) {
    throw UsageError("--delimiter separates the fields of --csv records, --key or --by-column; give one of them too");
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
  // The comparison is std::string against the C string "-", so only an exact "-" argument counts
  // toward the limit of one.
  if (std::count(o.files.begin(), o.files.end(), kStandardInput) > 1) {
    throw UsageError("- (standard input) can be given only once");
  }
  return o;
}

}  // namespace varnopel::cli

/*
 * Defines the command line's options once, both for lookup by name and for the help text. Each
 * entry gives a name, an optional alias, a value placeholder and kind, the allowed choices, a help
 * section, help and detail texts, a summary, whether it may repeat and the names it excludes.
 * MakeTable builds the list in help order, and OptionTable keeps it in a function-local static, so
 * the pointers FindOption returns stay valid while the program runs. OptionSections holds the
 * section titles, indexed by the Section enum, and ExitStatusTable holds the exit statuses.
 * usage() renders an option as the help shows it.
 */
#include "cli/OptionTable.h"

#include <algorithm>

namespace varnopel::cli {

namespace {

// The values are the indexes into OptionSections' list, in the same order: HelpText picks each
// section's options by comparing this number with the list index, so a new section has to be added
// in both places.
enum Section { kMode, kReorder, kInput, kOutput, kInformation, kOther };

// Shared by --order and --name-order, so both accept the same two words; each pair is the word and
// then its description.
const std::vector<Choice> kOrders = {
    {"numeric", "1, 2, 10; case ignored"},
    {"dictionary", "1, 10, 2; case counts"},
};

// The split modes exclude each other through this list of names separated by spaces, and each mode
// names itself too. --size and --by-column spell their lists out so they can add --deal and, for
// --by-column, --digits.
const char* const kModes = "--files --lines --head --size --by-column";

// Designated initializers must follow OptionSpec's member order, and the fields left out keep
// their defaults; entries are pushed in the order the help lists them within each section.
std::vector<OptionSpec> MakeTable() {
  using K = ValueKind;
  std::vector<OptionSpec> t;
  // Split mode (one of)
  t.push_back({.name = "--files",
               .value = "N",
               .kind = K::Text,
               .section = kMode,
               .help = "N files, the lines shared as evenly as blocks allow (default 1)",
               .excludes = kModes});
  // Values that hold numbers, such as L, are of kind Text, like every value here that is not a
  // folder, a command or a choice.
  t.push_back({.name = "--lines",
               .value = "L",
               .kind = K::Text,
               .section = kMode,
               .help = "files of L lines; L above the line count gives one file",
               .excludes = kModes});
  // --head has a summary besides its help, a shorter form of the same text.
  t.push_back({.name = "--head",
               .value = "H",
               .kind = K::Text,
               .section = kMode,
               .help = "two files: the first H lines, then the rest",
               .summary = "two files, the first of H lines",
               .excludes = kModes});
  // SIZE takes the binary suffixes K to T (1024) and the decimal ones KB to TB (1000): 10M is 10 ×
  // 1024 × 1024 = 10485760 bytes.
  t.push_back({.name = "--size",
               .value = "SIZE",
               .kind = K::Text,
               .section = kMode,
               .help = "files of at most SIZE bytes as written (byte-order mark, header and line breaks count), "
                       "lines kept whole; SIZE in bytes or with K, M, G, T (1024) or KB, MB, GB, TB (1000), e.g. "
                       "--size 10M. A line longer than SIZE gets a file of its own, with a warning",
               .details = "K to T may also be written KiB to TiB, as split(1) reads them. The warning names the line.",
               .excludes = "--files --lines --head --size --by-column --deal"});
  // This is the longest entry: its help gives the rules for file names and its details give the
  // on-disk behaviour. In this mode the shared --only option takes values instead of file numbers.
  t.push_back({.name = "--by-column",
               .value = "N",
               .kind = K::Text,
               .section = kMode,
               .help = "one file for each value of field N (from 1; fields by the CSV rules, with or without "
                       "--csv), NAME-VALUE.EXT, its lines in input order: one pass, bounded memory, any number "
                       "of values. In a name, \"/\" and control characters become \"_\", an empty value is "
                       "(empty); a value whose name another value's file has already gets ~2, ~3 ..., with a "
                       "warning. --only takes values: --only Tokyo,Osaka",
               .details = "The names are UTF-8 whatever the input's code page; the files are written as the other "
                          "modes write them (the input's code page and each line's own break unless --encoding or "
                          "--eol say otherwise), each with the --header lines on top. A value too long for a file "
                          "name is cut. Reorderings come first, --key included. The files are made in a hidden "
                          "folder beside them (.varnopel-XXXXXX) and put in place once every line is written: a "
                          "failure or Ctrl-C leaves none. At most 200 are open at once (fewer under a low ulimit "
                          "-n); a value whose file was closed is appended to it, and memory holds only the open "
                          "files and the values whose names had to change. Existing files are looked for as each "
                          "is first made; once one is found nothing is written, and the rest of the input is only "
                          "read to name the others (status 3). --plan reads the input once, noting in --temp-dir "
                          "the files it closes on the way. With --filter every value's command runs until the end: "
                          "more values than can be open at once are refused before any command starts. --only "
                          "values hold no commas; an empty item is the empty value.",
               .summary = "one file for each value of field N",
               .excludes = "--files --lines --head --size --by-column --deal --digits"});
  // --deal has no value; since it excludes only --size and --by-column, it can be combined with
  // --files, --lines and --head.
  t.push_back({.name = "--deal",
               .section = kMode,
               .help = "deal the lines out to the files in turn instead of blocks (not with --size or "
                       "--by-column)",
               .excludes = "--size --by-column"});

  // Reordering, applied in the order given
  t.push_back({.name = "--reverse", .section = kReorder, .help = "reverse the lines", .repeats = true});
  // The reorderings set repeats, so each may be given more than once, and they take effect in the
  // order given; --seed and --order only adjust them and do not repeat.
  t.push_back({.name = "--shuffle",
               .section = kReorder,
               .help = "shuffle the lines; --seed S makes the order repeatable",
               .repeats = true});
  t.push_back({.name = "--seed",
               .value = "S",
               .kind = K::Text,
               .section = kReorder,
               .help = "seed of --shuffle, a whole number: the same seed gives the same order"});
  // A choice without a value placeholder, so usage() prints --sort asc|desc.
  t.push_back({.name = "--sort",
               .kind = K::Choice,
               .choices = {{"asc", "ascending"}, {"desc", "descending"}},
               .section = kReorder,
               .help = "sort the lines",
               .repeats = true});
  t.push_back({.name = "--dedup",
               .section = kReorder,
               .help = "drop repeated lines, keeping the first of each in input order (as awk '!seen[$0]++'); add "
                       "--reverse for the window's order, the kept lines in reverse",
               .repeats = true});
  // usage() prints --order numeric|dictionary from the shared list.
  t.push_back({.name = "--order",
               .kind = K::Choice,
               .choices = kOrders,
               .section = kReorder,
               .help = "comparison for --sort: numeric (1, 2, 10; case ignored, the default) or dictionary (1, 10, "
                       "2; case counts)"});
  // Its details point to --size for the SIZE syntax and set a floor of 1M, which is 1048576 bytes.
  t.push_back({.name = "--memory",
               .value = "SIZE",
               .kind = K::Text,
               .section = kReorder,
               .help = "memory for reordering: inputs that fit are reordered in memory, larger ones through "
                       "temporary files (sorted runs merged, buckets for duplicates and shuffling, blocks read "
                       "backwards for reversing); default: half the memory available, within any address-space "
                       "limit. Past memory, lines that --sort finds equal keep their input order",
               .details = "SIZE is written as for --size, and is at least 1M."});
  // FIELDS is one field number or several separated by commas, such as 3 or 2,5.
  t.push_back({.name = "--key",
               .value = "FIELDS",
               .kind = K::Text,
               .section = kReorder,
               .help = "compare only these fields for --sort and --dedup, e.g. 3 or 2,5: fields by the CSV rules "
                       "(quotes, --delimiter or sniffed), with or without --csv; sort ties keep their input order, "
                       "--dedup keeps the first record of each key",
               .details = "A field's value has its quotes taken off; a field a record lacks is empty."});

  // Input
  t.push_back({.name = "--name-order",
               .kind = K::Choice,
               .choices = kOrders,
               .section = kInput,
               .help = "order of the input files (default numeric)"});
  // --csv changes the unit from lines to records for every other option that counts lines.
  t.push_back({.name = "--csv",
               .section = kInput,
               .help = "CSV records instead of lines: a quoted field may hold line breaks (and \"\" for a quote), "
                       "and everything above and below counts, moves and writes whole records. A quote opens a "
                       "quoted field only at the start of a field; elsewhere it is an ordinary character",
               .details = "A quote never closed is an error that names the line its record begins on."});
  // This option has both a value placeholder and choices. usage() prints the placeholder, giving
  // --delimiter C, so the four choices stay out of the usage line.
  t.push_back({.name = "--delimiter",
               .value = "C",
               .kind = K::Choice,
               .choices = {{"tab", "tab"}, {",", "comma"}, {";", "semicolon"}, {"|", "pipe"}},
               .section = kInput,
               .help = "the character between CSV fields (one ASCII character, not a quote, CR or LF; \"tab\" for "
                       "a tab). Without it each file's is sniffed: the most frequent of comma, tab, semicolon and | "
                       "in its first record outside quotes; comma on a tie. Also the one between --key and "
                       "--by-column fields, which without it is sniffed from the first record of the first input",
               .details = "Only with --csv, --key or --by-column."});
  // Kind Folder, like --out below; the default named in its help is $TMPDIR, and /tmp when that is
  // not set.
  t.push_back({.name = "--temp-dir",
               .value = "DIR",
               .kind = K::Folder,
               .section = kInput,
               .help = "folder for the temporary files of reordering and of standard input (default $TMPDIR, else "
                       "/tmp); they are removed on every way out"});

  // Output
  t.push_back({.name = "--out",
               .value = "DIR",
               .kind = K::Folder,
               .section = kOutput,
               .help = "write into DIR instead of beside the last input (the working folder for standard "
                       "input)"});
  t.push_back({.name = "--name",
               .value = "NAME",
               .kind = K::Text,
               .section = kOutput,
               .help = "name the files NAME-1.EXT, NAME-2.EXT, ... after NAME, its extension too, instead of "
                       "after the last input (default stdin when that is standard input)",
               .details = "NAME is a file name; --out gives the folder."});
  // There are nine choices, and usage() joins their words, so the help line reads --encoding
  // same|utf8|utf8-bom|sjis|eucjp|jis|utf16le|utf16be|ansi. Because that passes column 19, Wrapped
  // puts the help text on the next line.
  t.push_back({.name = "--encoding",
               .kind = K::Choice,
               .choices = {{"same", "the last input's, its mark kept"},
                           {"utf8", "UTF-8 without mark"},
                           {"utf8-bom", "UTF-8 with mark"},
                           {"sjis", "Shift_JIS, CP932"},
                           {"eucjp", "EUC-JP"},
                           {"jis", "JIS"},
                           {"utf16le", "UTF-16LE with mark"},
                           {"utf16be", "UTF-16BE with mark"},
                           {"ansi", "Windows-1252"}},
               .section = kOutput,
               .help = "code page of the output (default same: the last input's, with a byte-order mark only if it "
                       "had one). utf8 has no mark, utf8-bom, utf16le and utf16be have one; sjis is CP932 and ansi "
                       "Windows-1252. Characters the code page cannot hold stop the run (see --replace)",
               .details = "JIS-variant characters are mapped as iconv's CP932 maps them (U+301C to 81 60, U+2212 to "
                          "81 7C, ...). The run stops before anything is written."});
  // The last three choices have empty descriptions; their words name them.
  t.push_back(
      {.name = "--eol",
       .kind = K::Choice,
       .choices = {{"keep", "each line's own"}, {"same", "as in the last input"}, {"crlf", ""}, {"cr", ""}, {"lf", ""}},
       .section = kOutput,
       .help = "line break (default keep: every line its own, as read; same: the one found in the last "
               "input, after every line)",
       .details = "With keep, a last line without a break stays without one, unless another line follows "
                  "it in its file, which then gets the last input's break."});
  // Excludes --by-column, whose own list names --digits, so the exclusion holds whichever of the
  // two options is looked at.
  t.push_back({.name = "--digits",
               .value = "N",
               .kind = K::Text,
               .section = kOutput,
               .help = "pad the file numbers with zeros to N digits (default: as many as the file count has; 1 "
                       "gives NAME-1, NAME-10 …)",
               .excludes = "--by-column"});
  // LIST holds file numbers and ranges, where 1,3,5-7 means 1, 3, 5, 6 and 7; with --by-column it
  // holds the values themselves.
  t.push_back({.name = "--only",
               .value = "LIST",
               .kind = K::Text,
               .section = kOutput,
               .help = "write only these file numbers, for example 1,3,5-7; with --by-column only the files "
                       "of these values, for example Tokyo,Osaka"});
  // The --header lines are kept out of reordering and copied, as read, to the top of each file.
  t.push_back({.name = "--header",
               .value = "K",
               .kind = K::Text,
               .section = kOutput,
               .help = "put the first K lines of the input (records with --csv), as read, at the top of every file; "
                       "reorderings and --dedup act on the lines after them",
               .details = "So a CSV heading stays on top and is never sorted into the data."});
  // This is the only option of kind Command; its details describe how the commands are stopped on
  // a signal or a failure.
  t.push_back({.name = "--filter",
               .value = "COMMAND",
               .kind = K::Command,
               .section = kOutput,
               .help = "write each file to the standard input of COMMAND, run by sh -c with FILE set to the path "
                       "the file would have had (as in --plan), e.g. 'gzip > \"$FILE.gz\"'. Existing files are not "
                       "looked for. A command that exits with another status than 0 stops the run (status 5); one "
                       "that exits with 0 without reading all of its input (head -1) has done its part",
               .details = "In the foreground of a terminal the commands run in the process group of "
                          "varnopel-split, so that Ctrl-C ends them too and they may ask at the terminal; "
                          "elsewhere each has a group of its own. When varnopel-split is stopped by a signal or a "
                          "failure, each command still running is sent SIGTERM (its group, where it has one; "
                          "SIGKILL after 2 seconds) and waited for, so that it does not finish a file cut short. "
                          "With --deal up to 256 commands run at once, one a file. Their standard output and error "
                          "are those of varnopel-split."});
  // --force and --replace take no value; each lifts one of the checks that otherwise stop the run
  // before anything is written (statuses 3 and 1).
  t.push_back({.name = "--force",
               .section = kOutput,
               .help = "replace existing files; without it nothing is written when any of the files to write "
                       "exists"});
  t.push_back({.name = "--replace",
               .section = kOutput,
               .help = "write characters that the output's code page cannot hold (--encoding, or joined inputs of "
                       "other code pages) as its substitution character; without it nothing is written when there "
                       "are any, and the first is named (status 1)"});

  // Information (writes nothing)
  t.push_back({.name = "--plan",
               .section = kInformation,
               .help = "print each file to write and its line count (header lines not counted), tab-separated",
               .excludes = "--detect"});
  // --plan and --detect exclude each other, each one naming the other.
  t.push_back({.name = "--detect",
               .section = kInformation,
               .help = "print, tab-separated, each input with its code page name, code page number, line break and "
                       "line count (with --csv, then the record count)",
               .excludes = "--plan"});

  // --quiet, --help and --version are the only options with an alias: FindOption matches either
  // form, and HelpText prints them as -q, --quiet.
  t.push_back({.name = "--quiet",
               .alias = "-q",
               .section = kOther,
               .help = "no progress (shown only when standard error is a terminal)"});
  // --help and --version exclude "*" instead of a list of names, and they carry a summary, as
  // --head and --by-column do.
  t.push_back({.name = "--help",
               .alias = "-h",
               .section = kOther,
               .help = "this text",
               .summary = "print the usage",
               .excludes = "*"});
  t.push_back({.name = "--version",
               .alias = "-V",
               .section = kOther,
               .help = "the version",
               .summary = "print the version",
               .excludes = "*"});
  return t;
}

}  // namespace

// The placeholder is used when it is set; otherwise the choices' words are joined by '|'; with
// neither, the name stands alone: --files N, --sort asc|desc, --force.
std::string OptionSpec::usage() const {
  std::string value_ = value;
  if (value_.empty()) {
    for (const Choice& c : choices) value_ += (value_.empty() ? "" : "|") + c.word;
  }
  return value_.empty() ? name : name + " " + value_;
}

const std::vector<OptionSpec>& OptionTable() {
  // Built on the first call and then kept; the initialisation of a function-local static runs
  // once, even with several threads.
  static const std::vector<OptionSpec> table = MakeTable();
  return table;
}

const std::vector<OptionSection>& OptionSections() {
  // Entry i is the title of Section value i. Each entry holds two forms of the title, one ending
  // in a colon, and the first form of the Other entry is empty.
  static const std::vector<OptionSection> sections = {
      {"Split mode (one of):", "Split mode (one of)"},
      {"Reordering, applied in the order given:", "Reordering, applied in the order given"},
      {"Input:", "Input"},
      {"Output:", "Output"},
      {"Information (writes nothing):", "Information (writes nothing)"},
      {"", "Other"},
  };
  return sections;
}

const std::vector<ExitStatusSpec>& ExitStatusTable() {
  // HelpText prints the status numbers as given; 130 is 128 plus 2, the number of SIGINT,
  // following the rule in the entry's own text.
  static const std::vector<ExitStatusSpec> table = {
      {0, "done, also when there were no lines to split"},
      {1,
       "an input cannot be read or decoded, or there is not memory enough to hold it, or the output's code page "
       "cannot hold a character of the text (see --replace), or standard input cannot be kept in a temporary "
       "file (see --temp-dir); nothing was written"},
      {2, "usage error; nothing was written"},
      {3, "files to write exist and --force was not given; nothing was written"},
      {4, "a path holds a control character; nothing was written"},
      {5,
       "an output file cannot be created or written (the system's reason is given: \"No space left on device\", "
       "\"File too large\"), or its --filter command fails, or a temporary file of a reordering cannot be written "
       "(nothing was written then); files finished before it stay, the one in hand is not left behind. Also when "
       "standard output cannot be written (--plan, --detect)"},
      {130, "interrupted (128 + signal number); as for 5"},
  };
  return table;
}

const OptionSpec* FindOption(const std::string& nameOrAlias) {
  const auto& table = OptionTable();
  // A linear search by name or alias; the empty-alias test keeps an empty query from matching
  // options that have no alias. It returns null when nothing matches, and otherwise a pointer into
  // the static table.
  const auto it = std::find_if(table.begin(), table.end(), [&](const OptionSpec& o) {
    return o.name == nameOrAlias || (!o.alias.empty() && o.alias == nameOrAlias);
  });
  return it == table.end() ? nullptr : &*it;
}

}  // namespace varnopel::cli

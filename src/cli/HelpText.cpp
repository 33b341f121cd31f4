/*
 * Builds the --help text. A fixed usage preamble comes first. Then, for each section, its title
 * follows, with the options of OptionTable whose section index matches; each option is wrapped so
 * that its text starts at column 19. The exit statuses come last, their numbers right-aligned in
 * five columns and their text starting at column 7.
 */
#include "cli/HelpText.h"

#include <sstream>

#include "cli/OptionTable.h"

namespace varnopel::cli {

namespace {

// Terminal columns of UTF-8 text without wide characters: one a character.
size_t Columns(const std::string& s) {
  size_t n = 0;
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each code point counts
  // once: ファイル is 12 bytes but 4 columns.
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

constexpr size_t kTextColumn = 19;  // where an option's text starts

}  // namespace

std::string Wrapped(const std::string& first, const std::string& text, size_t indent, size_t width) {
  std::string out = first;
  size_t column = Columns(first);
  // The text starts beside `first` when two blanks still fit between them.
  if (column + 2 > indent) {
    out += "\n";
    column = 0;
  }
  out += std::string(indent - column, ' ');
  column = indent;
  std::istringstream words(text);
  std::string word;
  bool lineEmpty = true;
  while (words >> word) {
    const size_t w = Columns(word);
    // A word moves down only when its line already holds a word, so a word wider than the line
    // still stands alone on one.
    if (!lineEmpty && column + 1 + w > width) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
      lineEmpty = true;
    }
    if (!lineEmpty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += w;
    lineEmpty = false;
  }
  return out + "\n";
}

std::string HelpText() {
  std::string out = R"(Usage: varnopel-split [OPTIONS] FILE...
ヴァルノペル：テキストファイルを行単位で分割します。

Reads the files (sorted by name), joins their lines, applies the reorderings
in the order given, and writes the split as NAME-1.EXT, NAME-2.EXT, ... named
after the last input and placed beside it (NAME-01 ... NAME-12 for 12 files).
By default every byte is kept: the code page and byte-order mark of the last
input, each line's own break, a last line without a break left so; the
outputs joined in name order (cat NAME-*) are the input.

A FILE of - is standard input, read after the files and kept whole in a
temporary file first (see --temp-dir); alone with --lines and its bytes
kept, it is split as it comes, the files named when it ends. Its outputs
are stdin-1, stdin-2, ... in the working folder (see --name and --out).
./- is a file named -.
)";
  const auto& sections = OptionSections();
  for (size_t s = 0; s < sections.size(); ++s) {
    out += "\n";
    if (!sections[s].help.empty()) out += sections[s].help + "\n";
    for (const OptionSpec& o : OptionTable()) {
      if (o.section != static_cast<int>(s)) continue;
      const std::string usage = o.alias.empty() ? o.usage() : o.alias + ", " + o.usage();
      out += Wrapped("  " + usage, o.help, kTextColumn);
    }
  }
  out += "\nExit status:\n";
  for (const ExitStatusSpec& e : ExitStatusTable()) {
    std::string number = std::to_string(e.status);
    // Status 130 is padded to "  130", and 0 to "    0".
    out += Wrapped(std::string(5 - number.size(), ' ') + number, e.text, 7);
  }
  return out;
}

}  // namespace varnopel::cli

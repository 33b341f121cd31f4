/*
 * Generates the varnopel-split man page in roff. It writes a title line with the release and date,
 * fixed prose up to OPTIONS, one subsection per option section with a tagged paragraph per option,
 * an exit-status list, and fixed examples. Help texts go through Sentence, which capitalises them,
 * ends them with a period and puts each sentence on its own line. Roff then bolds option names,
 * italicises the option's value name and escapes everything else one character at a time through
 * RoffChar. Typed escapes literal words without highlighting.
 */
#include <cctype>
#include <cstdio>
#include <string>

#include "cli/OptionTable.h"
#include "cli/doc/Documents.h"

namespace varnopel::cli {

namespace {

bool WordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// An option name starts at `i`: "-x" or "--word" at the start of a word
// (not the hyphen of "UTF-8" or "5-7").
size_t OptionAt(const std::string& s, size_t i) {
  // Returns the length of the option name starting at i, or 0 if there is none. A hyphen after a
  // word character or another hyphen cannot start one, which rejects the hyphen of UTF-8 and the
  // second hyphen of --. A letter must follow one or two hyphens, and word characters and hyphens
  // then extend the name. Only a two-character short form or a double-hyphen form counts: "-f"
  // gives 2, "--temp-dir" gives 10, and "-abc" gives 0.
  if (s[i] != '-' || (i > 0 && (WordChar(s[i - 1]) || s[i - 1] == '-'))) return 0;
  size_t j = i + 1;
  if (j < s.size() && s[j] == '-') ++j;
  if (j >= s.size() || !std::isalpha(static_cast<unsigned char>(s[j]))) return 0;
  while (j < s.size() && (WordChar(s[j]) || s[j] == '-')) ++j;
  if (j - i == 2 || s[i + 1] == '-') return j - i;
  return 0;  // "-word": no option of ours
}

// One character of plain text as roff; `i` moves past it.
std::string RoffChar(const std::string& s, size_t& i) {
  // A backslash becomes \e so that groff prints it literally. A hyphen becomes \-, the minus sign
  // used for typed options.
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    if (c == '\\') return "\\e";
    if (c == '-') return "\\-";
    return std::string(1, static_cast<char>(c));
  }
  // Non-ASCII as a named code point, which any groff reads.
  const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
  unsigned code = c & (0x7F >> length);
  for (int k = 1; k < length && i + k < s.size(); ++k) code = code << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += length;
  char hex[16];
  std::snprintf(hex, sizeof hex, "\\[u%04X]", code);
  return hex;
}

// Something typed (an option, a value) as roff.
std::string Typed(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) out += RoffChar(text, i);
  return out;
}

// Text of the table as roff: option names bold, the option's value name in
// italics, hyphens inside words left as hyphens, and never a line that
// starts as a request would.
std::string Roff(const std::string& text, const std::string& valueName) {
  // At each position the checks run in order: option name, then whole-word value name, then
  // in-word hyphen, else one escaped character. The first that matches consumes its span.
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (const size_t n = OptionAt(text, i); n > 0) {
      out += "\\fB";
      // The option's characters still pass through RoffChar, so its hyphens become \-.
      for (const size_t end = i + n; i < end;) out += RoffChar(text, i);
      out += "\\fR";
      continue;
    }
    const bool wordStart = i == 0 || !WordChar(text[i - 1]);
    // The value name must begin and end at word boundaries. FILE therefore matches in "each FILE"
    // but not in "FILEs", because s is a word character.
    if (!valueName.empty() && wordStart && text.compare(i, valueName.size(), valueName) == 0 &&
        (i + valueName.size() == text.size() || !WordChar(text[i + valueName.size()]))) {
      out += "\\fI" + valueName + "\\fR";
      i += valueName.size();
      continue;
    }
    // A hyphen inside a word, as in UTF-8 or 5-7, is written as a plain hyphen rather than as a
    // minus sign.
    if (text[i] == '-' && i > 0 && WordChar(text[i - 1])) {
      out += '-';
      ++i;
      continue;
    }
    out += RoffChar(text, i);
  }
  // A line beginning with . or ' would be read as a request; the zero-width \& in front keeps it
  // text. Sentence calls this once per line, so the guard covers every output line.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// A help text as a sentence of the manual page.
std::string Sentence(std::string text, const std::string& valueName) {
  // For example, "sort lines. Then write." becomes "Sort lines." and "Then write." on two lines.
  // Only a capital letter after ". " marks a sentence end, so "e.g. foo" stays on one line. An
  // empty text yields a lone newline.
  if (!text.empty() && std::islower(static_cast<unsigned char>(text[0]))) {
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  }
  if (!text.empty() && text.back() != '.') text += '.';
  // roff ends a sentence at the end of a line, and sets the space after it.
  for (size_t at = text.find(". "); at != std::string::npos; at = text.find(". ", at + 1)) {
    // Replacing the space with a newline keeps the length unchanged, so searching again from at +
    // 1 stays aligned.
    if (at + 2 < text.size() && std::isupper(static_cast<unsigned char>(text[at + 2]))) text.replace(at + 1, 1, "\n");
  }
  std::string out;
  size_t start = 0;
  // Each line goes to Roff on its own so that the leading-dot guard applies to it.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    out += Roff(text.substr(start, end - start), valueName) + "\n";
  }
  return out + Roff(text.substr(start), valueName) + "\n";
}

// Builds the .TP tag line: the alias if there is one, then the name, both bold. After them comes
// either the value name in italics or, for a choice with no value name, the bold choice words
// joined by |.
std::string Tag(const OptionSpec& o) {
  std::string tag;
  if (!o.alias.empty()) tag += "\\fB" + Typed(o.alias) + "\\fR, ";
  tag += "\\fB" + Typed(o.name) + "\\fR";
  if (!o.value.empty()) {
    tag += " \\fI" + Typed(o.value) + "\\fR";
  } else if (o.kind == ValueKind::Choice) {
    for (size_t k = 0; k < o.choices.size(); ++k) {
      tag += std::string(k == 0 ? " " : "|") + "\\fB" + Typed(o.choices[k].word) + "\\fR";
    }
  }
  return tag;
}

// Fixed roff from NAME up to the opening of OPTIONS. The option subsections are appended directly
// after it.
const char* const kHead = R"(.SH NAME
varnopel-split \- split text files by lines
.SH SYNOPSIS
.B varnopel-split
.RI [ OPTION ...]\&
.IR FILE ...
.br
.B varnopel-split
.B \-\-plan
.RI [ OPTION ...]\&
.IR FILE ...
.br
.B varnopel-split
.B \-\-detect
.IR FILE ...
.SH DESCRIPTION
.B varnopel-split
is the command-line companion of
.BR varnopel (1)
and does the same split on the same core.
It reads the
.IR FILE s
(sorted by name), detects the character code and line break of each
(Shift_JIS, EUC-JP, JIS, UTF-8 with or without a byte-order mark,
UTF-16 LE/BE, ASCII), joins their lines, applies the reorderings in the
order given, and writes the split as
.IR NAME \-1. EXT ,
.IR NAME \-2. EXT ,
\&... named after the last input and placed beside it; the numbers are
padded with zeros to the width of the file count
.RI ( NAME \-01. EXT
\&...
.IR NAME \-12. EXT
for 12 files), so that the shell's name order is the files' order.
.PP
A
.I FILE
of
.B \-
is standard input.
It is read after the files, and kept whole in a temporary file first (in
.BR \-\-temp\-dir ,
.BR $TMPDIR ,
or
.IR /tmp ),
so that its code page is detected over all of it, as a file's is; the
temporary file has no name and goes when the program ends, however it ends.
Split alone by
.B \-\-lines
with its bytes kept (no conversion, reordering, CSV records,
.BR \-\-plan ,
.B \-\-only
or
.BR \-\-filter ),
and neither UTF-16 nor with a byte-order mark, it is split as it comes
instead: the files wait in a hidden folder beside the outputs and take
their names when the input ends, so that an existing output, a failure or
a signal leaves none of them.
Its outputs are named
.IR stdin \-1,
.IR stdin \-2,
\&... in the working folder, unless
.B \-\-name
and
.B \-\-out
say otherwise.
Messages call it standard input.
A file named
.B \-
is given as
.BR ./\- .
.PP
By default every byte is kept: the files are written in the code page of
the last input, with a byte-order mark only if it had one, every line with
its own line break, and a last line without a line break stays so.
Unless an option changes the text (a reordering,
.B \-\-encoding
to another code page,
.B \-\-eol
other than
.BR keep ,
.BR \-\-header ),
.B cat
.IR NAME \-*
gives the input back (each file starts with the input's byte-order mark, if
it has one).
.PP
This is a change from earlier versions, which wrote UTF-8 always with a
byte-order mark, the first line break found after every line, and file
numbers without zeros, as the window still does; the options
.BR "\-\-encoding utf8\-bom" ,
.B \-\-eol same
and
.B \-\-digits 1
give that output.
.PP
Existing files are never replaced without
.BR \-\-force :
when any of the files to write exists, nothing is written.
Each file is written under a temporary name in its folder and renamed into
place, so no half-written file is left behind.
.SS "Large inputs"
Without a reordering the inputs are read a block at a time as the files are
written, in a few MiB of memory whatever their size.
A reordering of an input that fits the memory budget
.RB ( \-\-memory ,
by default half the memory available within any address-space limit) is
done in memory.
A larger input goes through temporary files:
.B \-\-sort
sorts runs that fit the budget and merges them,
.B \-\-dedup
spreads the lines over buckets by a hash of their text, marks the first of
each and reads the lines again to keep those, in input order,
.B \-\-shuffle
sends each line to a random bucket and shuffles each bucket in memory, and
.B \-\-reverse
reads the inputs' blocks last to first with no temporary file (after another
reordering it writes blocks that fit, each reversed, read last to first).
The results are those of memory, except that past memory lines that
.B \-\-sort
finds equal keep their input order.
The temporary files go in
.BR \-\-temp\-dir ,
.BR $TMPDIR
or
.IR /tmp ;
they have no name there and go on every way out (success, an error, Ctrl-C,
a signal).
A temporary file that cannot be written (a full disk) ends the run with
status 5 and nothing written.
.SH OPTIONS
Options and files may come in any order;
.B \-\-
ends the options, and every argument after it is a file.
A value may be attached with
.BR = ,
as in
.BR \-\-files=3 .
)";

const char* const kTail = R"(.SH EXAMPLES
Three files beside
.IR list.txt :
.IR list\-1.txt ,
.IR list\-2.txt ,
.IR list\-3.txt :
.PP
.RS
.EX
varnopel\-split \-\-files 3 list.txt
.EE
.RE
.PP
Join
.IR part1.txt ,
.IR part2.txt ,
.I part10.txt
(numeric name order), drop repeated lines, sort, and deal the lines out to
files of 1,000 lines in
.IR out/ ,
with LF line ends:
.PP
.RS
.EX
varnopel\-split \-\-dedup \-\-sort asc \-\-lines 1000 \-\-deal \-\-eol lf \e
    \-\-out out part*.txt
.EE
.RE
.PP
A CSV file: keep its heading line at the top of each of 4 files; look
first, then write over earlier results:
.PP
.RS
.EX
varnopel\-split \-\-header 1 \-\-files 4 \-\-plan data.csv
varnopel\-split \-\-header 1 \-\-files 4 \-\-force data.csv
.EE
.RE
.PP
Sorted by its data, the heading line still first in each file:
.PP
.RS
.EX
varnopel\-split \-\-header 1 \-\-sort asc \-\-files 4 data.csv
.EE
.RE
.PP
The same where quoted fields hold line breaks, with CR LF between records:
.PP
.RS
.EX
varnopel\-split \-\-csv \-\-header 1 \-\-files 4 \-\-eol crlf data.csv
.EE
.RE
.PP
A compressed log from standard input, in files of 100,000 lines named
.IR app\-1.log ,
.IR app\-2.log ,
\&...:
.PP
.RS
.EX
zcat app.log.gz | varnopel\-split \-\-lines 100000 \-\-name app.log \-
.EE
.RE
.PP
Parts of at most 100 MB each as written, each with the heading line, each
compressed by
.BR gzip (1)
into
.IR data\-1.csv.gz ,
\&...:
.PP
.RS
.EX
varnopel\-split \-\-header 1 \-\-size 100M \e
    \-\-filter \(aqgzip > "$FILE.gz"\(aq data.csv
.EE
.RE
.PP
Parts of at most 10 MB each for an upload limit, lines kept whole:
.PP
.RS
.EX
varnopel\-split \-\-size 10MB server.log
.EE
.RE
.SH "SEE ALSO"
.BR varnopel (1),
.BR split (1)
)";

}  // namespace

std::string ManPage(const std::string& release, const std::string& date) {
  // The .\" lines are roff comments. .TH takes the date as its third field and "Varnopel" plus the
  // release as its fourth.
  std::string out =
      ".\\\" Written by varnopel-split-doc from the option table in src/cli/OptionTable.cpp;\n"
      ".\\\" change it there.\n"
      ".TH VARNOPEL-SPLIT 1 " +
      date + " \"Varnopel " + release + "\" \"User Commands\"\n";
  out += kHead;
  const auto& sections = OptionSections();
  // Options are matched to sections by index, and within a section they keep table order. An
  // option whose section number lies outside the list appears in no section.
  for (size_t s = 0; s < sections.size(); ++s) {
    out += ".SS \"" + sections[s].man + "\"\n";
    for (const OptionSpec& o : OptionTable()) {
      if (o.section != static_cast<int>(s)) continue;
      out += ".TP\n" + Tag(o) + "\n" + Sentence(o.help, o.value);
      // The details follow the help text inside the same .TP paragraph, with the same value name
      // italicised.
      if (!o.details.empty()) out += Sentence(o.details, o.value);
    }
  }
  out += ".SH \"EXIT STATUS\"\n";
  for (const ExitStatusSpec& e : ExitStatusTable()) {
    // Exit texts have no value name, and Roff's italic matching is off when it receives an empty
    // one.
    out += ".TP\n.B " + std::to_string(e.status) + "\n" + Sentence(e.text, "");
  }
  // kTail closes the page with EXAMPLES and SEE ALSO.
  return out + kTail;
}

}  // namespace varnopel::cli

/*
 * Builds the zsh completion script for varnopel-split from the option table, with one _arguments
 * spec per option and a closing spec that offers input files. Each spec is put together from
 * several pieces: an exclusion list, an optional repeat star, the option name (or an alias/name
 * brace pair), a bracketed description and a value spec. Escaped puts backslashes before
 * characters that _arguments or the shell would read. Quoted wraps the pieces in single quotes.
 */
#include <algorithm>
#include <string>

#include "cli/OptionTable.h"
#include "cli/doc/Documents.h"

namespace varnopel::cli {

namespace {

// `text` with a backslash before each of `special`.
std::string Escaped(const std::string& text, const std::string& special) {
  std::string out;
  for (const char c : text) {
    if (special.find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

// Single-quoted for the script.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  // A single quote cannot appear inside single quotes, so each one becomes '\'' (close, escaped
  // quote, reopen); for example, it's becomes 'it'\''s'.
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The option's description: its summary, or its help up to the first ";",
// ":" or " (".
std::string Description(const OptionSpec& o) {
  if (!o.summary.empty()) return o.summary;
  size_t end = o.help.size();
  // npos is the largest size_t, so a stop that is missing leaves end unchanged; with help "Number
  // of parts; default 2", end stops at the ";" and the description is "Number of parts".
  for (const char* stop : {";", ":", " ("}) end = std::min(end, o.help.find(stop));
  return o.help.substr(0, end);
}

// What follows the description: the value's message and what to offer.
std::string ValueSpec(const OptionSpec& o) {
  // Without a value name, the option name past its first two characters serves as the message, so
  // a name such as --parts gives parts.
  const std::string message = o.value.empty() ? o.name.substr(2) : o.value;
  switch (o.kind) {
    case ValueKind::None: return "";
    case ValueKind::Text: return ":" + message;
    case ValueKind::Folder: return ":" + message + ":_files -/";
    case ValueKind::Command: return ":" + message + ":_cmdstring";
    case ValueKind::Choice: break;
  }
  // If any choice has an about text, the list uses the double-parenthesis form, where each word is
  // followed by \: and its description; otherwise it is a plain parenthesised list of words.
  bool described = false;
  for (const Choice& c : o.choices) described = described || !c.about.empty();
  // _arguments evaluates the list as shell words.
  const std::string special = " \t:;|&<>()[]{}$`\\\"'*?#~";
  std::string words;
  for (const Choice& c : o.choices) {
    words += words.empty() ? "" : " ";
    words += Escaped(c.word, special);
    if (!c.about.empty()) words += "\\:" + Escaped(c.about, special);
  }
  return ":" + message + ":" + (described ? "((" + words + "))" : "(" + words + ")");
}

}  // namespace

std::string ZshCompletion() {
  std::string out = R"(#compdef varnopel-split
# zsh completion for varnopel-split, written by varnopel-split-doc from the
# option table in src/cli/OptionTable.cpp; change it there.

_arguments -s -S \
)";
  for (const OptionSpec& o : OptionTable()) {
    std::string exclusion;
    // An excludes of "*" makes the option exclusive with everything else; otherwise the list names
    // the alias and the name, so that one form rules out the other, followed by any named
    // exclusions.
    if (o.excludes == "*") {
      exclusion = "(- *)";  // the rest of the command line does not count
    } else if (!o.excludes.empty() || !o.alias.empty()) {
      std::string names = o.excludes;
      if (!o.alias.empty()) names = o.alias + " " + o.name + (names.empty() ? "" : " " + names);
      exclusion = "(" + names + ")";
    }
    const std::string prefix = o.repeats ? "*" : "";
    const std::string rest =
        (o.takesValue() ? "=" : "") + std::string("[") + Escaped(Description(o), "[]") + "]" + ValueSpec(o);
    std::string line = Quoted(exclusion + prefix);
    if (o.alias.empty()) {
      line = Quoted(exclusion + prefix + o.name + rest);
    } else {
      // Outside the quotes, zsh brace expansion turns this into two specs, one per form, both
      // sharing the same exclusion, prefix and rest.
      line = Quoted(exclusion + prefix) + "{" + o.alias + "," + o.name + "}" + Quoted(rest);
    }
    out += "  " + line + " \\\n";
  }
  // The trailing spec lets any number of positional arguments complete as files.
  return out + "  '*:input file:_files'\n";
}

}  // namespace varnopel::cli

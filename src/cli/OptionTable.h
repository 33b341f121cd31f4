#pragma once
// Every option of varnopel-split, once: the parser takes exactly these, and
// --help, the manual page and the shell completions are written from them,
// so none of them can name an option the others lack.
#include <string>
#include <vector>

namespace varnopel::cli {

// What a shell offers for an option's value.
enum class ValueKind {
  None,     // a flag: no value
  Text,     // anything (a number, a list): nothing to offer
  Folder,   // a folder name
  Command,  // a shell command
  Choice,   // one of the choices
};

struct Choice {
  std::string word;
  std::string about;  // shown by zsh beside the word; may be empty
};

struct OptionSpec {
  std::string name{};   // "--files"
  std::string alias{};  // "-q"; empty when there is none
  // The value's name in the usage ("N", "SIZE"); for choices, empty: the
  // words joined by "|".
  std::string value{};
  ValueKind kind = ValueKind::None;
  std::vector<Choice> choices{};
  int section = 0;  // index into OptionSections()
  // The paragraph of --help, which the manual page and zsh also use: the
  // manual page as a sentence, zsh up to the first ";", ":" or " (".
  std::string help{};
  std::string details{};  // more for the manual page alone; may be empty
  std::string summary{};  // zsh's description where the help's start will not do
  // Options that cannot go with it, space-separated; "*" when it makes the
  // rest of the command line not count (--help).
  std::string excludes{};
  bool repeats = false;  // may be given more than once, each time counting

  bool takesValue() const { return kind != ValueKind::None; }
  // "--files N", "--sort asc|desc", "--quiet".
  std::string usage() const;
};

struct OptionSection {
  std::string help{};  // title in --help; empty: a blank line alone
  std::string man;     // subsection title on the manual page
};

struct ExitStatusSpec {
  int status;
  std::string text;
};

const std::vector<OptionSpec>& OptionTable();
const std::vector<OptionSection>& OptionSections();
// In --help and on the manual page, in this order.
const std::vector<ExitStatusSpec>& ExitStatusTable();
// The row of "--name" or "-n"; null when there is none.
const OptionSpec* FindOption(const std::string& nameOrAlias);

}  // namespace varnopel::cli

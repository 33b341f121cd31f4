/*
 * Builds the bash-completion script for varnopel-split from OptionTable. A fixed preamble hands
 * every word after -- to file completion. A case on the previous word then offers choice words,
 * folders, or nothing for options that take values. When the current word starts with a hyphen,
 * the script offers every option name and alias. Typed and Pattern turn table text into shell
 * syntax for the word lists and case patterns.
 */
#include <string>

#include "cli/OptionTable.h"
#include "cli/doc/Documents.h"

namespace varnopel::cli {

namespace {

// A word as the shell must see it typed (";" and "|" would end the command),
// single-quoted for the script when it holds a backslash.
std::string Typed(const std::string& word) {
  // Each shell metacharacter gets a backslash. If any was added, the whole word is single-quoted
  // so the backslashes stay in the for-list as typed. For example, a|b becomes 'a\|b'.
  std::string typed;
  for (const char c : word) {
    if (std::string("|&;<>()$`\\\"' \t*?[#~=%").find(c) != std::string::npos) typed += '\\';
    typed += c;
  }
  return typed.find('\\') == std::string::npos ? typed : "'" + typed + "'";
}

// "--a | --b" for a case pattern.
std::string Pattern(const std::vector<const OptionSpec*>& options) {
  std::string p;
  // Joins names with " | " after the first, so two options --x and --y give the pattern --x | --y.
  for (const OptionSpec* o : options) p += (p.empty() ? "" : " | ") + o->name;
  return p;
}

}  // namespace

std::string BashCompletion() {
  std::string out = R"(# bash completion for varnopel-split                       -*- shell-script -*-
# Written by varnopel-split-doc from the option table in
# src/cli/OptionTable.cpp; change it there. Installed as
# share/bash-completion/completions/varnopel-split, where bash-completion
# loads it on first use.

_varnopel_split()
{
    local cur prev words cword split
    _init_completion -s || return

    # After "--" every word is a file.
    local i
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} == -- ]]; then
            _filedir
            return
        fi
    done

    local w
    case $prev in
)";
  std::vector<const OptionSpec*> folders, free;
  // A single pass groups the options. Folder kinds share one directory case, Text and Command
  // kinds share one case that offers nothing, and each Choice kind gets its own case listing its
  // words.
  for (const OptionSpec& o : OptionTable()) {
    if (o.kind == ValueKind::Folder) folders.push_back(&o);
    if (o.kind == ValueKind::Text || o.kind == ValueKind::Command) free.push_back(&o);
    if (o.kind != ValueKind::Choice) continue;
    out += "        " + o.name + ")\n            for w in";
    for (const Choice& c : o.choices) {
      out += ' ';
      out += Typed(c.word);
    }
    out +=
        "; do\n                [[ $w == \"$cur\"* ]] && COMPREPLY+=(\"$w\")\n            done\n            return\n"
        "            ;;\n";
  }
  // An empty group is skipped, because a case arm with no pattern is not valid shell.
  if (!folders.empty())
    out += "        " + Pattern(folders) + ")\n            _filedir -d\n            return\n            ;;\n";
  if (!free.empty()) {
    out += "        " + Pattern(free) + ")\n            # Nothing to offer.\n            return\n            ;;\n";
  }
  // _init_completion -s sets $split when the current word was split at "=". The case above was
  // then the only place to complete it.
  out += "    esac\n    $split && return\n\n    if [[ $cur == -* ]]; then\n        COMPREPLY=($(compgen -W '";
  std::string names;
  for (const OptionSpec& o : OptionTable()) {
    names += " " + o.name;
    if (!o.alias.empty()) names += " " + o.alias;
  }
  // substr(1) drops the space before the first name, and -- is appended so that it completes too.
  out += names.substr(1) + R"( --' -- "$cur"))
        return
    fi
    _filedir
} &&
    complete -F _varnopel_split varnopel-split

# ex: filetype=sh
)";
  return out;
}

}  // namespace varnopel::cli

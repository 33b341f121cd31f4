#pragma once
// The manual page and the shell completions of varnopel-split, written from
// its option table by varnopel-split-doc when the project is built.
#include <string>

namespace varnopel::cli {

// roff for man(7); `release` like "2.6.0", `date` like "2026-12-10".
std::string ManPage(const std::string& release, const std::string& date);
// For bash-completion (share/bash-completion/completions/varnopel-split).
std::string BashCompletion();
// For zsh's compinit (_varnopel-split in a folder of $fpath).
std::string ZshCompletion();

}  // namespace varnopel::cli

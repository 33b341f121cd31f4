// varnopel-split-doc man|bash|zsh [FILE]: writes the manual page or a shell
// completion of varnopel-split to FILE, or to standard output.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "cli/doc/Documents.h"

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  std::string text;
  if (what == "man") text = varnopel::cli::ManPage(VARNOPEL_RELEASE, VARNOPEL_MAN_DATE);
  else if (what == "bash") text = varnopel::cli::BashCompletion();
  else if (what == "zsh") text = varnopel::cli::ZshCompletion();
  if (text.empty() || argc > 3) {
    std::cerr << "usage: varnopel-split-doc man|bash|zsh [FILE]\n";
    return 2;
  }
  if (argc == 2) {
    std::cout << text << std::flush;
    return std::cout.good() ? 0 : 1;
  }
  // A build must not go on with half a file: what cannot be written goes.
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (out.good()) return 0;
  std::cerr << "varnopel-split-doc: cannot write " << argv[2] << "\n";
  std::remove(argv[2]);
  return 1;
}

/*
 * Builds output paths from the folder, the input file's name without its extension, "-", a part
 * and the extension, after rejecting control characters in the input path and the folder. The
 * numbered form pads the number with zeros and calls the part form.
 */
#include "split/OutputFileName.h"

#include <algorithm>

namespace varnopel {

namespace {

void CheckPath(const std::string& path) {
  const bool bad = std::any_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  // Any byte below 0x20 throws, and the message carries the path in brackets.
  if (bad) throw InvalidPathError("パスに無効な文字が含まれています\r\n[" + path + "]");
}

}  // namespace

std::string OutputFileName(const std::string& folder, const std::string& inputPath, std::string_view part) {
  const size_t slash = inputPath.rfind('/');
  const std::string name = slash == std::string::npos ? inputPath : inputPath.substr(slash + 1);
  const size_t nameDot = name.rfind('.');
  // Only the last dot counts: "a.tar.gz" gives base "a.tar" and ext ".gz".
  const std::string base = nameDot == std::string::npos ? name : name.substr(0, nameDot);
  const size_t dot = inputPath.rfind('.');
  // A dot counts only after the last slash, so "dir.v2/readme" has no extension.
  const bool dotInName = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string ext = dotInName ? inputPath.substr(dot) : std::string();

  if (!inputPath.empty()) CheckPath(inputPath);
  std::string joined;
  if (folder.empty()) {
    joined = base;
  } else {
    // With or without a base name (".profile" has none) the files go inside
    // the folder, never beside it.
    CheckPath(folder);
    // E.g. folder "out" and input "logs/a.txt" with part "3" give "out/a-3.txt"; a folder ending
    // in "/" gets no second slash.
    joined = folder.back() == '/' ? folder + base : folder + "/" + base;
  }
  return joined + "-" + std::string(part) + ext;
}

std::string OutputFileName(const std::string& folder, const std::string& inputPath, int64_t number, int digits) {
  std::string numeral = std::to_string(number);
  // E.g. number 7 with digits 3 gives "007"; a numeral already as long as digits is left as it is.
  if (static_cast<int>(numeral.size()) < digits) numeral.insert(0, static_cast<size_t>(digits) - numeral.size(), '0');
  return OutputFileName(folder, inputPath, std::string_view(numeral));
}

}  // namespace varnopel

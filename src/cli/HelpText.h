#pragma once
// varnopel-split --help, written from the option table.
#include <string>

namespace varnopel::cli {

std::string HelpText();

// `text` in lines of at most `width` columns, broken at spaces: the first
// line after `first` (which may leave no room: the text then starts on the
// next line), the others indented by `indent` blanks. Ends with a newline.
std::string Wrapped(const std::string& first, const std::string& text, size_t indent, size_t width = 77);

}  // namespace varnopel::cli

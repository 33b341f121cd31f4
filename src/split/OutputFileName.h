#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace varnopel {

// A path holds a character that no path may hold (a control character).
// what() is the text shown to the user.
class InvalidPathError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Full path of output file `number`: the folder, the input file's name
// without its extension, "-", the number and the extension. The name goes
// inside the folder even when it is only "-", the number and the extension.
// "/" is the only folder delimiter. The number is padded with zeros to
// `digits` (so that names sort in the order of their numbers); 1 pads
// nothing, as the window names its files. Throws InvalidPathError.
std::string OutputFileName(const std::string& folder, const std::string& inputPath, int64_t number, int digits = 1);

// The same with `part` in place of the number (NAME-part.EXT). The part is
// put in as it is: the caller has made it fit for a file name.
std::string OutputFileName(const std::string& folder, const std::string& inputPath, std::string_view part);

}  // namespace varnopel

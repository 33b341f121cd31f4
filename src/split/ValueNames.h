#pragma once
// The names of the files of a split by the values of a field: each value's
// file is NAME-part.EXT, the part being the value's text, fit for a name.
// Different values never share a file: where two would have the same part
// (a/b and a_b), the later one's part gets a number, ~2, ~3 ...
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace varnopel {

class ValueNames {
 public:
  // The value's text as a part of a file name: "/", control characters
  // (U+0000 to U+001F, U+007F), lone surrogates and bytes that did not
  // decode become "_", so that the name is one valid UTF-8 file name; "."
  // and ".." become "_" and "__". An empty value (or one of markers alone)
  // is "(empty)".
  static std::string Part(std::string_view value);

  // `room`: the bytes a part may take in a file name; a longer one is cut
  // there, before a character, never inside one.
  explicit ValueNames(size_t room) : room_(room) {}

  struct Named {
    std::string part;
    bool made = false;        // this run has its file already
    std::string clashesWith;  // new, numbered: the value whose file has the plain part
  };
  // The part of `value`'s file. `made(part)` tells whether this run has made
  // a file by that part, for whichever value.
  Named name(std::string_view value, const std::function<bool(const std::string&)>& made);

 private:
  size_t room_;
  // The values of the files whose part is not the value itself. Only those
  // are kept: a part that is the value as it is names its own value.
  std::unordered_map<std::string, std::string> owners_;
};

}  // namespace varnopel

#pragma once
// Standard input kept whole in a temporary file, so that it is read as any
// input file is: surveyed, detected, then read again as it is written. The
// file has no name in any folder (or loses it at once), so it goes with the
// process however that ends, a signal too; the reader reaches it by the path
// of the descriptor held open here.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "workspace/TempFile.h"

namespace varnopel::cli {

// Standard input could not be read or kept; what() says which and why.
class StandardInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class StandardInput {
 public:
  // Copies all of standard input into a temporary file in `folder`; empty:
  // $TMPDIR, else /tmp. `first`: bytes of it read already, which the rest,
  // read from the descriptor `input`, follows. The same serves any input
  // that can be read only once (a pipe given by name), `name` in messages.
  // Throws StandardInputError.
  explicit StandardInput(const std::string& folder, std::string_view first = {}, int input = 0,
                         const std::string& name = "standard input");
  ~StandardInput();
  StandardInput(const StandardInput&) = delete;
  StandardInput& operator=(const StandardInput&) = delete;

  // "/proc/self/fd/N": opens the file again, as long as this lives.
  const std::string& path() const { return path_; }

 private:
  std::unique_ptr<TempFile> file_;
  std::string path_;
};

}  // namespace varnopel::cli

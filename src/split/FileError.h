#pragma once
// A file of the split that could not be created, written or read: what was
// being done, to which file, and the system's error number. The layers above
// put it in their own words (the window in Japanese, the command line in
// English with the system's reason) and decide what it means for them.
#include <stdexcept>
#include <string>

namespace varnopel {

class FileError : public std::runtime_error {
 public:
  enum class Kind {
    Create,   // an output could not be created or put in place
    Write,    // an output could not be written
    Read,     // an input could not be read again
    Changed,  // an input is no longer what it was when it was surveyed
    // a temporary file of a reordering could not be made, written or read;
    // the path is its folder
    Temporary,
  };

  // `error` is an errno value, 0 when the system gave none.
  FileError(Kind kind, std::string path, int error);
  // The same with a text of its own (what an output command did).
  FileError(Kind kind, std::string path, int error, const std::string& text);

  Kind kind() const { return kind_; }
  // The file concerned; empty where the caller has still to name it.
  const std::string& path() const { return path_; }
  int error() const { return error_; }
  // The same failure, naming `path`.
  FileError naming(std::string path) const { return FileError(kind_, std::move(path), error_); }

 private:
  Kind kind_;
  std::string path_;
  int error_;
};

// An input changed while it was being split: it is read again from the
// start by running again.
class InputChangedError : public FileError {
 public:
  explicit InputChangedError(std::string path) : FileError(Kind::Changed, std::move(path), 0) {}
};

}  // namespace varnopel

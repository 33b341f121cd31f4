#pragma once
// A temporary file without a name: it is made unlinked in its folder (or
// unlinked at once), so that it goes with its descriptor on every way out —
// success, error, cancel, a signal, even a crash — and nothing is left
// behind. Written once from the start, then read at any offset.
#include <cstdint>
#include <string>

namespace varnopel {

class TempFile {
 public:
  // Throws FileError (Temporary, naming the folder) here and below.
  explicit TempFile(const std::string& folder);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Appends; a full disk throws with the system's reason.
  void write(const char* data, size_t size);
  int64_t size() const { return size_; }
  // Reads `size` bytes at `offset`, all of them.
  void read(char* out, size_t size, int64_t offset) const;
  int fd() const { return fd_; }

  // The folder for temporary files when none is given: $TMPDIR, else /tmp.
  static std::string DefaultFolder();

 private:
  std::string folder_;  // errors name it
  int fd_ = -1;
  int64_t size_ = 0;
};

}  // namespace varnopel

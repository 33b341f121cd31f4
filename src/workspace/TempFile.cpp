/*
 * Makes an unnamed read-write file in a folder, appends to it at its own end offset, and reads
 * back any range; all failures throw FileError naming the folder. The constructor tries O_TMPFILE
 * and falls back to a named file that is unlinked at once.
 */
#include "workspace/TempFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "split/FileError.h"

namespace varnopel {

TempFile::TempFile(const std::string& folder) : folder_(folder) {
#ifdef O_TMPFILE
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
  if (fd_ < 0) {
    // File systems without unnamed files: a named one, unlinked at once.
    std::string name = folder + "/varnopel-XXXXXX";
    // mkostemp fills in the XXXXXX within name, so the unlink below removes the file just made.
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) throw FileError(FileError::Kind::Temporary, folder_, errno);
    ::unlink(name.c_str());
  }
}

TempFile::~TempFile() {
  if (fd_ >= 0) ::close(fd_);
}

void TempFile::write(const char* data, size_t size) {
  while (size > 0) {
    // Writing at size_ appends without moving the descriptor's offset.
    const ssize_t done = ::pwrite(fd_, data, size, size_);
    if (done < 0) {
      if (errno == EINTR) continue;
      throw FileError(FileError::Kind::Temporary, folder_, errno);
    }
    // No progress counts as a full disk, so the loop cannot spin.
    if (done == 0) throw FileError(FileError::Kind::Temporary, folder_, ENOSPC);
    data += done;
    size -= static_cast<size_t>(done);
    size_ += done;
  }
}

void TempFile::read(char* out, size_t size, int64_t offset) const {
  while (size > 0) {
    const ssize_t done = ::pread(fd_, out, size, offset);
    if (done < 0) {
      if (errno == EINTR) continue;
      throw FileError(FileError::Kind::Temporary, folder_, errno);
    }
    // Past the end: reading 10 bytes at offset 95 of 100 gets 5, then throws.
    if (done == 0) throw FileError(FileError::Kind::Temporary, folder_, EIO);
    out += done;
    size -= static_cast<size_t>(done);
    offset += done;
  }
}

std::string TempFile::DefaultFolder() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

}  // namespace varnopel

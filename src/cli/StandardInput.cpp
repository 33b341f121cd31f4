#include "cli/StandardInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "split/SystemErrorText.h"

namespace varnopel::cli {

namespace {

std::string TemporaryFolder(const std::string& given) {
  if (!given.empty()) return given;
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir && *tmpdir ? tmpdir : "/tmp";
}

// An unnamed file in `folder`: O_TMPFILE where the file system has it, else
// a named one whose name goes at once.
int UnnamedFile(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  std::string name = folder + (folder.back() == '/' ? "" : "/") + "varnopel-stdin-XXXXXX";
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) ::unlink(name.c_str());
  return named;
}

// Writes all of `size` bytes; false with errno set when it cannot.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t done = ::write(fd, data, size);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    data += done;
    size -= static_cast<size_t>(done);
  }
  return true;
}

}  // namespace

StandardInput::StandardInput(const std::string& given) {
  const std::string folder = TemporaryFolder(given);
  const auto cannotKeep = [&](int error) {
    return StandardInputError("cannot keep standard input in a temporary file in " + folder + ": " +
                              SystemErrorText(error) + " (--temp-dir chooses the folder)");
  };
  fd_ = UnnamedFile(folder);
  if (fd_ < 0) throw cannotKeep(errno);
  path_ = "/proc/self/fd/" + std::to_string(fd_);
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) {
    const int error = errno;
    ::close(fd_);
    throw StandardInputError("cannot reach the temporary file of standard input as " + path_ + ": " +
                             SystemErrorText(error));
  }
  // From a pipe the kernel moves the bytes itself; from anything else they
  // pass through here.
  bool spliced = true;
  std::vector<char> buffer;
  for (;;) {
    ssize_t got = 0;
    if (spliced) {
      got = ::splice(STDIN_FILENO, nullptr, fd_, nullptr, size_t{1} << 20, SPLICE_F_MOVE);
      if (got < 0 && errno == EINVAL) {
        spliced = false;
        continue;
      }
    } else {
      buffer.resize(size_t{1} << 20);
      got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
      if (got > 0 && !WriteAll(fd_, buffer.data(), static_cast<size_t>(got))) {
        const int error = errno;
        ::close(fd_);
        throw cannotKeep(error);
      }
    }
    if (got == 0) break;
    if (got > 0 || errno == EINTR) continue;
    const int error = errno;
    ::close(fd_);
    // splice says nothing of which side failed: a full disk is ours to tell.
    if (error == ENOSPC || error == EFBIG || error == EDQUOT) throw cannotKeep(error);
    throw StandardInputError("cannot read standard input: " + SystemErrorText(error));
  }
}

StandardInput::~StandardInput() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace varnopel::cli

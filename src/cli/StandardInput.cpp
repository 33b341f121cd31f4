/*
 * Copies an input that can be read only once into a temporary file held open by a TempFile, and
 * exposes it again through the /proc/self/fd path of that descriptor. The constructor creates the
 * file and checks with stat that the path resolves. It then writes the bytes already read and
 * moves the rest with splice, switching to read and write when splice rejects the descriptors.
 * Write-side failures name the folder and --temp-dir; read-side failures name the input.
 */
#include "cli/StandardInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "split/FileError.h"
#include "split/SystemErrorText.h"

namespace varnopel::cli {

namespace {

// Writes all of `size` bytes; false with errno set when it cannot.
bool WriteAll(int fd, const char* data, size_t size) {
  // A short write advances data and shrinks size, so the loop writes the remainder. EINTR retries,
  // and a zero-byte write counts as failure so the loop cannot spin.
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

StandardInput::StandardInput(const std::string& given, std::string_view first, int input, const std::string& name) {
  const std::string folder = given.empty() ? TempFile::DefaultFolder() : given;
  const auto cannotKeep = [&](int error) {
    return StandardInputError("cannot keep " + name + " in a temporary file in " + folder + ": " +
                              SystemErrorText(error) + " (--temp-dir chooses the folder)");
  };
  try {
    file_ = std::make_unique<TempFile>(folder);
  } catch (const FileError& e) {
    throw cannotKeep(e.error());
  }
  const int fd = file_->fd();
  // The path names this process's descriptor, so it reopens the file only while file_ keeps that
  // descriptor open.
  path_ = "/proc/self/fd/" + std::to_string(fd);
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) {
    const int error = errno;
    throw StandardInputError("cannot reach the temporary file of " + name + " as " + path_ + ": " +
                             SystemErrorText(error));
  }
  // first must be written before the loop, because the bytes still waiting in input come after it.
  if (!WriteAll(fd, first.data(), first.size())) throw cannotKeep(errno);
  // From a pipe the kernel moves the bytes itself; from anything else they
  // pass through here.
  bool spliced = true;
  std::vector<char> buffer;
  for (;;) {
    ssize_t got = 0;
    if (spliced) {
      // splice moves up to 1 MiB per call without a user buffer. EINVAL means it cannot serve this
      // pair of descriptors, so the code switches to read and write for the rest of the copy.
      got = ::splice(input, nullptr, fd, nullptr, size_t{1} << 20, SPLICE_F_MOVE);
      if (got < 0 && errno == EINVAL) {
        spliced = false;
        continue;
      }
    } else {
      buffer.resize(size_t{1} << 20);
      got = ::read(input, buffer.data(), buffer.size());
      if (got > 0 && !WriteAll(fd, buffer.data(), static_cast<size_t>(got))) {
        throw cannotKeep(errno);
      }
    }
    if (got == 0) break;
    // errno is consulted only when got is negative. A positive count, or EINTR, simply goes round
    // again.
    if (got > 0 || errno == EINTR) continue;
    const int error = errno;
    // splice says nothing of which side failed: a full disk is ours to tell.
    if (error == ENOSPC || error == EFBIG || error == EDQUOT) throw cannotKeep(error);
    throw StandardInputError("cannot read " + name + ": " + SystemErrorText(error));
  }
}

StandardInput::~StandardInput() = default;

}  // namespace varnopel::cli

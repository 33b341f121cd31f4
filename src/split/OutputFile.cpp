#include "split/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <algorithm>
#include <cstdio>
#include <random>

#include "split/OutputCommand.h"
#include "split/OutputFilter.h"

namespace varnopel {

namespace {

const FileSystemCalls& Calls() { return CurrentFileSystemCalls(); }

// Mode of the file being replaced, or what a newly created file would get.
// A symbolic link is replaced, not followed: its target's mode stays out.
mode_t TargetMode(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The longest file name the folder takes.
size_t NameMax(const std::string& folder) {
  const long max = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return max > 0 ? static_cast<size_t>(max) : NAME_MAX;
}

// What of `name` goes into the temporary name so that the whole of it takes
// no more than `room` bytes; cut before a UTF-8 character, never inside one.
std::string TemporaryStem(const std::string& name, size_t room) {
  if (name.size() <= room) return name;
  size_t cut = room;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut);
}

}  // namespace

bool OutputExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  if (const OutputFilter* filter = CurrentOutputFilter()) {
    command_ = std::make_unique<OutputCommand>(*filter, path_);
    return;
  }
  const size_t slash = path_.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  // Said now rather than after the whole file has been written.
  const size_t nameMax = NameMax(folder);
  if (name.size() > nameMax) fail(FileError::Kind::Create, ENAMETOOLONG);
  // "." + stem + ".XXXXXXXX.part" must fit wherever the final name fits.
  constexpr size_t kAdded = 15;
  const std::string stem = TemporaryStem(name, nameMax > kAdded ? nameMax - kAdded : 0);
  const mode_t mode = TargetMode(path_);
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
    temp_ = folder + "." + stem + "." + suffix + ".part";
    fd_ = Calls().open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd_ >= 0 || errno != EEXIST) break;
  }
  if (fd_ < 0) {
    const int error = errno;
    temp_.clear();
    fail(FileError::Kind::Create, error);
  }
  ::fchmod(fd_, mode);  // the umask may have taken bits that the replaced file had
}

OutputFile::OutputFile(std::string path, const std::string& staged) : path_(std::move(path)) {
  if (const OutputFilter* filter = CurrentOutputFilter()) {
    command_ = std::make_unique<OutputCommand>(*filter, path_);
    return;
  }
  fd_ = Calls().open(staged.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC, 0);
  if (fd_ < 0) fail(FileError::Kind::Create, errno);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) Calls().close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

void OutputFile::fail(FileError::Kind kind, int error) const { throw FileError(kind, path_, error); }

void OutputFile::write(const char* data, size_t size) {
  if (command_) return command_->write(data, size);
  while (size > 0) {
    const long done = Calls().write(fd_, data, size);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) fail(FileError::Kind::Write, done < 0 ? errno : 0);
    data += done;
    size -= static_cast<size_t>(done);
  }
}

void OutputFile::copyFrom(int fd, int64_t offset, int64_t size) {
  // The kernel copies without the bytes passing through here; a test that
  // puts its own write in place sees every byte through the fallback. A
  // command's pipe takes them through memory.
  bool kernel = Calls().write == RealFileSystemCalls().write && !command_;
  off_t at = static_cast<off_t>(offset);
  while (size > 0 && kernel) {
    const ssize_t done = ::copy_file_range(fd, &at, fd_, nullptr, static_cast<size_t>(size), 0);
    if (done > 0) {
      size -= done;
      continue;
    }
    if (done < 0 && errno == EINTR) continue;
    if (done == 0) throw InputChangedError({});  // it ended early
    // Not between these two files (another file system, an old kernel):
    // copy through memory. A full disk is a write error as any other.
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EBADF) {
      fail(FileError::Kind::Write, errno);
    }
    kernel = false;
  }
  std::string buffer;
  while (size > 0 && !(command_ && command_->closed())) {
    buffer.resize(static_cast<size_t>(std::min<int64_t>(size, int64_t{1} << 20)));
    const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw FileError(FileError::Kind::Read, {}, errno);
    if (got == 0) throw InputChangedError({});  // it ended early
    write(buffer.data(), static_cast<size_t>(got));
    at += got;
    size -= got;
  }
}

void OutputFile::commit() {
  if (command_) {
    command_->finish();
    command_.reset();
    return;
  }
  const int fd = fd_;
  fd_ = -1;
  // Delayed write errors (NFS, a full disk on some file systems) come here.
  if (Calls().close(fd) != 0) fail(FileError::Kind::Write, errno);
  if (Calls().rename(temp_.c_str(), path_.c_str()) != 0) fail(FileError::Kind::Create, errno);
  temp_.clear();
}

void OutputFile::close() {
  if (command_) return commit();
  const int fd = fd_;
  fd_ = -1;
  if (Calls().close(fd) != 0) fail(FileError::Kind::Write, errno);
}

void OutputFile::Place(const std::string& staged, const std::string& path) {
  ::chmod(staged.c_str(), TargetMode(path));
  if (Calls().rename(staged.c_str(), path.c_str()) != 0) throw FileError(FileError::Kind::Create, path, errno);
}

}  // namespace varnopel

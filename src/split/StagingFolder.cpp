/*
 * Keeps a temporary folder made by mkdtemp inside the given folder, or the current one. add
 * creates each named file empty and exclusively, then notes its name in a list file; names gather
 * in held_ and are written in 64 KiB batches. forEach flushes them and reads the list back with
 * pread, visiting names in the order made. The destructor closes the list, unlinks every entry and
 * removes the folder, ignoring failures.
 */
#include "split/StagingFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "decoding/FileSystemCalls.h"

namespace varnopel {

namespace {

// Names made, gathered before they go into the list.
constexpr size_t kHeldBytes = size_t{64} << 10;

}  // namespace

StagingFolder::StagingFolder(const std::string& folder, FileError::Kind kind) : kind_(kind) {
  std::string name = (folder.empty() ? std::string(".") : folder) + "/.varnopel-XXXXXX";
  if (!::mkdtemp(name.data())) fail(folder.empty() ? "." : folder, errno);
  path_ = std::move(name);
  list_ = ::open(path("list").c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (list_ < 0) {
    const int error = errno;
    ::rmdir(path_.c_str());
    fail(folder, error);
  }
}

StagingFolder::~StagingFolder() {
  if (list_ >= 0) ::close(list_);
  if (DIR* dir = ::opendir(path_.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
      }
    }
    ::closedir(dir);
  }
  ::rmdir(path_.c_str());
}

void StagingFolder::fail(const std::string& what, int error) const { throw FileError(kind_, what, error); }

bool StagingFolder::has(const std::string& name) const {
  struct stat st {};
  return ::lstat(path(name).c_str(), &st) == 0;
}

void StagingFolder::add(const std::string& name) {
  const std::string file = path(name);
  const FileSystemCalls& calls = CurrentFileSystemCalls();
  // O_EXCL makes a name that already exists fail with a FileError instead of reusing the file.
  const int fd = calls.open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) fail(file, errno);
  calls.close(fd);
  held_ += name;
  held_ += '\n';
  if (held_.size() >= kHeldBytes) flush();
}

void StagingFolder::flush() {
  for (size_t at = 0; at < held_.size();) {
    const ssize_t done = ::write(list_, held_.data() + at, held_.size() - at);
    if (done < 0 && errno == EINTR) continue;
    // A write of zero bytes would loop forever, so it is reported as ENOSPC.
    if (done <= 0) fail(path("list"), done < 0 ? errno : ENOSPC);
    at += static_cast<size_t>(done);
  }
  held_.clear();
}

void StagingFolder::forEach(const std::function<void(const std::string&)>& visit) {
  flush();
  std::string buffer(kHeldBytes, '\0');
  std::string name;
  off_t at = 0;
  for (;;) {
    const ssize_t got = ::pread(list_, buffer.data(), buffer.size(), at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail(path("list"), errno);
    if (got == 0) return;
    at += got;
    for (ssize_t k = 0; k < got; ++k) {
      // A name may span two reads, so name keeps its partial text across them.
      if (buffer[static_cast<size_t>(k)] != '\n') {
        name += buffer[static_cast<size_t>(k)];
        continue;
      }
      visit(name);
      name.clear();
    }
  }
}

}  // namespace varnopel

#include "workspace/ReadMemory.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "decoding/CheckCCode.h"

namespace varnopel {

namespace {

// Whether the reader keeps the bytes as the text, judged from the first ones.
bool KeptAsRead(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  unsigned char head[kDetectWindow];
  const ssize_t got = ::pread(fd, head, sizeof head, 0);
  ::close(fd);
  if (got <= 0) return true;
  const int32_t code = DetectCodePage(head, static_cast<int32_t>(got));
  if (code == cp::Ansi) return std::all_of(head, head + got, [](unsigned char c) { return c < 0x80; });
  return code == cp::Utf8 || code == cp::Utf8Bom || code == cp::NotText;
}

}  // namespace

int64_t MegabytesToRead(const std::string& path) {
  struct stat st {};
  const int64_t size = ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
  int64_t bytes = size + size / 2;
  if (!KeptAsRead(path)) bytes += size + size / 2;
  constexpr int64_t kMebibyte = int64_t{1} << 20;
  return std::max<int64_t>(1, (bytes + kMebibyte - 1) / kMebibyte);
}

}  // namespace varnopel

namespace varnopel {

namespace {

constexpr int64_t kMiB = int64_t{1} << 20;

// A number from a file such as /proc/meminfo: the value after `key`, or -1.
int64_t ValueAfter(const std::string& path, const std::string& key) {
  std::ifstream in(path);
  std::string word;
  while (in >> word) {
    if (word == key) {
      int64_t value = -1;
      if (in >> value) return value;
      return -1;
    }
  }
  return -1;
}

int64_t FirstNumber(const std::string& path) {
  std::ifstream in(path);
  int64_t value = -1;
  if (in >> value) return value;
  return -1;
}

// The unified control group of this process, as a folder under /sys/fs/cgroup.
std::string ControlGroupFolder() {
  std::ifstream in("/proc/self/cgroup");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("0::", 0) == 0) return "/sys/fs/cgroup" + line.substr(3);
  }
  return {};
}

void Lower(int64_t& least, int64_t candidate) {
  if (candidate < 0) return;
  if (least < 0 || candidate < least) least = candidate;
}

}  // namespace

int64_t MegabytesAvailable() {
  int64_t least = -1;
  const int64_t kib = ValueAfter("/proc/meminfo", "MemAvailable:");
  if (kib >= 0) Lower(least, kib / 1024);
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    const int64_t pages = FirstNumber("/proc/self/statm");  // the address space in use, in pages
    const int64_t used = pages > 0 ? pages * ::sysconf(_SC_PAGESIZE) : 0;
    Lower(least, std::max<int64_t>(0, static_cast<int64_t>(limit.rlim_cur) - used) / kMiB);
  }
  const std::string group = ControlGroupFolder();
  if (!group.empty()) {
    const int64_t max = FirstNumber(group + "/memory.max");  // "max" reads as no number
    const int64_t current = FirstNumber(group + "/memory.current");
    if (max > 0 && current >= 0) Lower(least, std::max<int64_t>(0, max - current) / kMiB);
  }
  return least;
}

}  // namespace varnopel

#pragma once
// One output file, written under a temporary name in its target folder and
// renamed into place only when complete, so that an existing file is never
// left half-written. The temporary name fits wherever the final name does.
// While an output filter is set (OutputFilter.h) the file goes to its
// command instead, and nothing is made in the folder.
#include <cstdint>
#include <memory>
#include <string>

#include "decoding/FileSystemCalls.h"
#include "split/FileError.h"

namespace varnopel {

// Whether an output at this path would replace something: any entry counts,
// a dangling symbolic link too.
bool OutputExists(const std::string& path);

class OutputCommand;

class OutputFile {
 public:
  // Throws FileError (Create).
  explicit OutputFile(std::string path);
  // A part of a file kept in a staging folder (StagingFolder) until the
  // whole is put in place (Place): appends to `staged`, which exists. The
  // staged file stays on every way out; its folder removes it. Under a
  // filter, as the constructor above: the part is the command's input.
  OutputFile(std::string path, const std::string& staged);
  ~OutputFile();  // an unfinished file is removed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Throws FileError (Write) with the system's error number.
  void write(const char* data, size_t size);
  // Writes `size` bytes of the file `fd` from `offset`, copied by the kernel
  // where it can. Throws FileError: Write, or Read and Changed (when the
  // input cannot be read or ends early) without a path, which the caller
  // knows.
  void copyFrom(int fd, int64_t offset, int64_t size);
  // Closes the file and puts it in place of any entry of the same name; a
  // symbolic link there is replaced, not written through. Throws FileError
  // (Write when closing fails, Create when the rename does). Under a filter:
  // ends the command's input and waits for it (Write when it fails).
  void commit();
  // Ends a part: closes the staged file (Write when that fails); under a
  // filter, as commit().
  void close();
  // Puts the finished file `staged` in place of any entry at `path`, with
  // the mode commit() gives. Throws FileError (Create).
  static void Place(const std::string& staged, const std::string& path);

 private:
  [[noreturn]] void fail(FileError::Kind kind, int error) const;

  std::string path_;
  std::string temp_;  // removed when the file is not finished
  int fd_ = -1;
  std::unique_ptr<OutputCommand> command_;  // in place of the file, under a filter
};

}  // namespace varnopel

#pragma once
// A private folder where a run makes files under their own names, to put
// them in place only when the run has written them whole: a file that may
// grow again later in the run (and be closed in between) is never seen
// half-written under its own name. Whatever is still in the folder when it
// goes, on every way out, goes with it.
#include <functional>
#include <string>

#include "split/FileError.h"

namespace varnopel {

class StagingFolder {
 public:
  // Makes the folder inside `folder`. Failures here and below throw
  // FileError of `kind`, naming `folder` or the file.
  StagingFolder(const std::string& folder, FileError::Kind kind);
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  // Where the file `name` is kept.
  std::string path(const std::string& name) const { return path_ + "/" + name; }
  // Whether `name` has been made here.
  bool has(const std::string& name) const;
  // Makes `name`, empty, and notes it in the order of making. Every name
  // holds a "-" (a split's output names do), so none is the folder's own
  // list of names.
  void add(const std::string& name);
  // Calls `visit` with each name made, in the order made.
  void forEach(const std::function<void(const std::string&)>& visit);

 private:
  void flush();
  [[noreturn]] void fail(const std::string& what, int error) const;

  std::string path_;
  FileError::Kind kind_;
  int list_ = -1;     // the names made, one a line
  std::string held_;  // names still to go into the list
};

}  // namespace varnopel

#pragma once
// One run of the output filter's command: /bin/sh -c COMMAND with FILE in
// its environment, reading from a pipe whose other end is written here; its
// standard output and error are ours. In the foreground of a terminal it
// runs in our process group: Ctrl-C reaches it as it reaches us, and it may
// ask at the terminal (a password). Elsewhere it has a group of its own, so
// that ending it ends whatever its shell started too.
#include <sys/types.h>

#include <string>

#include "split/OutputFilter.h"

namespace varnopel {

class OutputCommand {
 public:
  // Throws FileError (Create) naming `file` when the command cannot start.
  OutputCommand(const OutputFilter& filter, std::string file);
  // A command not finished is ended (SIGTERM, then SIGKILL if it lingers)
  // and waited for: it must not complete a file that was cut short.
  ~OutputCommand();
  OutputCommand(const OutputCommand&) = delete;
  OutputCommand& operator=(const OutputCommand&) = delete;

  // Writes all of `size` bytes. When the command no longer reads (it has
  // closed its input, as `head -1` does), the rest of the file is dropped,
  // and its exit status alone decides. Throws FileError (Write) with the
  // system's error, or when the command has already failed.
  void write(const char* data, size_t size);
  // Whether the command has stopped reading: what is left need not be made.
  bool closed() const { return closed_; }
  // Ends the input and waits for the command. Throws FileError (Write) when
  // it exits with another status than 0 or is ended by a signal.
  void finish();

 private:
  // Throws the failure of the command that ended with `status` (waitpid's).
  void checkStatus(int status) const;
  void interrupted() const;

  const OutputFilter& filter_;
  std::string file_;
  pid_t pid_ = -1;     // until it is waited for
  pid_t target_ = -1;  // what a signal to end it goes to: its pid, or its group
  int status_ = 0;     // waitpid's, once it has been waited for
  int fd_ = -1;        // the pipe to its standard input
  bool closed_ = false;
};

}  // namespace varnopel

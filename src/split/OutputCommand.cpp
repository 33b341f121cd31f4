/*
 * Runs a shell command for one output file, with /bin/sh -c and FILE set to the file's name, and
 * feeds the file's bytes to the command's standard input through a pipe. write() pushes bytes
 * until the command stops reading. finish() closes the pipe, waits for the command and turns a
 * nonzero exit or a signal into a FileError. When the command is not in the terminal's foreground
 * it gets its own process group, and signals go to the whole group. The destructor ends a command
 * that is still running, first with SIGTERM, then with SIGKILL.
 */
#include "split/OutputCommand.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "split/FileError.h"
#include "split/SystemErrorText.h"

extern char** environ;

namespace varnopel {

namespace {

// Our environment with FILE set to `file`.
std::vector<std::string> Environment(const std::string& file) {
  // Any FILE entries already set are dropped, so the command sees only the one added below.
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    if (std::strncmp(*e, "FILE=", 5) != 0) env.emplace_back(*e);
  }
  env.push_back("FILE=" + file);
  return env;
}

// Whether we are in the foreground of our terminal.
bool InTheForeground() {
  // Without a terminal we count as not in the foreground, and the command gets its own group.
  const int tty = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return false;
  const bool foreground = ::tcgetpgrp(tty) == ::getpgrp();
  ::close(tty);
  return foreground;
}

}  // namespace

OutputCommand::OutputCommand(const OutputFilter& filter, std::string file) : filter_(filter), file_(std::move(file)) {
  const auto cannotRun = [&](int error) {
    return FileError(FileError::Kind::Create, file_, error,
                     "cannot run the command for " + file_ + ": " + SystemErrorText(error));
  };
  int ends[2];
  // Both ends are close-on-exec, so they do not leak into other children. The copy dup2 makes on
  // standard input does not carry the flag.
  if (::pipe2(ends, O_CLOEXEC) != 0) throw cannotRun(errno);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  // What we ignore (SIGPIPE while commands run, SIGXFSZ) the command must
  // not: `yes | head` in it would never end.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // Process group 0 makes a new group led by the command. The flag is set only when ownGroup is
  // true, so kill(-pid) then reaches every process of it.
  const bool ownGroup = !InTheForeground();
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           static_cast<short>(POSIX_SPAWN_SETSIGDEF | (ownGroup ? POSIX_SPAWN_SETPGROUP : 0)));

  std::vector<std::string> env = Environment(file_);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // Copies are made because argv needs writable char pointers.
  std::string sh = "sh", c = "-c", command = filter.command;
  char* argv[] = {sh.data(), c.data(), command.data(), nullptr};
  const int error = ::posix_spawn(&pid_, "/bin/sh", &actions, &attributes, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(ends[0]);
  // posix_spawn returns its error number rather than setting errno.
  if (error != 0) {
    pid_ = -1;
    ::close(ends[1]);
    throw cannotRun(error);
  }
  fd_ = ends[1];
  // A negative target sends signals to the whole process group.
  target_ = ownGroup ? -pid_ : pid_;
}

OutputCommand::~OutputCommand() {
  // Ended before its input is: it must not take a cut input for the whole.
  if (pid_ > 0) ::kill(target_, SIGTERM);
  if (fd_ >= 0) ::close(fd_);
  if (pid_ <= 0) return;
  // The command gets up to 200 × 10 ms, about 2 s, to end after SIGTERM. After SIGKILL a blocking
  // wait reaps it.
  for (int waited = 0; waited < 200; ++waited) {
    if (::waitpid(pid_, nullptr, WNOHANG) != 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(target_, SIGKILL);
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

void OutputCommand::interrupted() const {
  if (filter_.interrupted) filter_.interrupted();
}

void OutputCommand::checkStatus(int status) const {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  const std::string what = WIFEXITED(status) ? "exited with status " + std::to_string(WEXITSTATUS(status))
                                             : "was ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
                                                   strsignal(WTERMSIG(status)) + ")";
  throw FileError(FileError::Kind::Write, file_, 0, "the command for " + file_ + " " + what);
}

// Partial writes go on from where they stopped. On EINTR the hook runs and the write is tried
// again. After EPIPE the rest of the bytes are dropped without an error.
void OutputCommand::write(const char* data, size_t size) {
  while (size > 0 && !closed_) {
    const ssize_t done = ::write(fd_, data, size);
    if (done > 0) {
      data += done;
      size -= static_cast<size_t>(done);
    } else if (done < 0 && errno == EINTR) {
      interrupted();
    } else if (done < 0 && errno == EPIPE) {
      // It reads no more. One that has already failed is said now, rather
      // than after the rest of its file has been made.
      closed_ = true;
      int status = 0;
      // A command that is still running is left for finish() to wait for.
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        status_ = status;
        checkStatus(status);
      }
    } else {
      throw FileError(FileError::Kind::Write, file_, done < 0 ? errno : 0);
    }
  }
}

// Closing the pipe ends the command's input. A status already taken in write() leaves pid_ at -1,
// so that status is checked without waiting again.
void OutputCommand::finish() {
  ::close(fd_);
  fd_ = -1;
  while (pid_ > 0) {
    int status = 0;
    if (::waitpid(pid_, &status, 0) == pid_) {
      pid_ = -1;
      status_ = status;
    } else if (errno == EINTR) {
      interrupted();
    } else {
      throw FileError(FileError::Kind::Write, file_, errno);
    }
  }
  checkStatus(status_);
}

}  // namespace varnopel

#pragma once
// What the split run asks of its caller: the decisions and the names. The
// window answers from its controls, the command line from its options.
#include <cstdint>
#include <string>

namespace varnopel {

enum class OverwriteAnswer { Yes, No, Cancel, YesToAll };

class SplitOptions {
 public:
  virtual ~SplitOptions() = default;

  // False leaves file k out of the run.
  virtual bool isChecked(int64_t /*k*/) { return true; }
  // Read once, at the start: deal the lines out, or take blocks.
  virtual bool dealOut() = 0;
  // The output path of file k. May throw InvalidPathError.
  virtual std::string pathFor(int64_t k) = 0;
  // An existing file is replaced without a question.
  virtual bool overwriteWithoutAsking() = 0;
  virtual OverwriteAnswer askOverwrite(const std::string& path) = 0;
  // "Yes to all" was answered: later files are replaced without a question.
  virtual void overwriteAll() {}
  // The line break to write, read for every file of blocks (once when the
  // lines are dealt out). Empty: every line keeps the break it was read with.
  virtual std::string lineBreak() = 0;
  // While lines keep their own breaks: what follows a line read without one
  // (the last of an input) when another line comes after it in its file.
  virtual std::string missingBreak() { return "\n"; }
};

}  // namespace varnopel

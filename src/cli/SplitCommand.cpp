#include "cli/SplitCommand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <iostream>
#include <iterator>
#include <limits>
#include <new>
#include <optional>
#include <random>
#include <string_view>

#include "cli/StandardInput.h"
#include "decoding/CsvRecords.h"
#include "decoding/TextBlockReader.h"
#include "decoding/TextFileError.h"
#include "session/SplitSession.h"
#include "split/FileError.h"
#include "split/OutputFile.h"
#include "split/OutputFileName.h"
#include "split/OutputFilter.h"
#include "split/StagingFolder.h"
#include "split/StreamSplit.h"
#include "split/SystemErrorText.h"
#include "workspace/ExternalReorder.h"
#include "workspace/KeyFields.h"

namespace varnopel::cli {

namespace {

volatile std::sig_atomic_t gSignal = 0;
extern "C" void OnSignal(int signal) { gSignal = signal; }

// Stops the run between lines; unwinding removes the file in hand.
struct Interrupted {};

// Control characters would garble a terminal or a tab-separated listing.
std::string Printable(std::string_view text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      out += "\\x";
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string LineBreakName(std::string_view lb) {
  if (lb == "\r\n") return "CRLF";
  if (lb == "\r") return "CR";
  if (lb == "\n") return "LF";
  return "-";
}

// The path by which standard input is read (kept in a temporary file); the
// user never gave it, and is told "standard input" instead.
std::string gStandardInputPath;
// The same for inputs given by name that can be read only once (a pipe),
// kept so too: the path each is read by, and the name given.
std::vector<std::pair<std::string, std::string>> gKeptPaths;

// `text` with the path `p` replaced by `as`.
void Rename(std::string& text, const std::string& p, const std::string& as) {
  size_t from = 0;
  for (size_t at; (at = text.find(p, from)) != std::string::npos;) {
    const size_t end = at + p.size();
    if (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
      from = end;  // another descriptor: /proc/self/fd/3 in /proc/self/fd/31
      continue;
    }
    text.replace(at, p.size(), as);
    from = at + as.size();
  }
}

// `text` with the path of standard input replaced by `as`, and those of the
// other kept inputs by their names.
std::string Named(std::string text, const std::string& as = "standard input") {
  if (!gStandardInputPath.empty()) Rename(text, gStandardInputPath, as);
  for (const auto& [path, name] : gKeptPaths) Rename(text, path, name);
  return text;
}

// Whether the input at `path` can be read only once: anything but a file
// (or a folder, which the reading refuses).
bool ReadOnlyOnce(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

void Fail(const std::string& message) { std::cerr << "varnopel-split: " << Named(message) << "\n"; }

// One status line on a terminal, redrawn at most every 100 ms.
class Progress {
 public:
  explicit Progress(bool on) : on_(on) {}
  bool on() const { return on_; }

  void show(const std::string& text, bool now = false) {
    if (!on_) return;
    const auto t = std::chrono::steady_clock::now();
    if (!now && shown_ && t - last_ < std::chrono::milliseconds(100)) return;
    last_ = t;
    shown_ = true;
    std::cerr << "\r\033[K" << text << std::flush;
  }
  void clear() {
    if (on_ && shown_) std::cerr << "\r\033[K" << std::flush;
    shown_ = false;
  }

 private:
  bool on_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point last_{};
};

// Tells of each input as it is read; with `detect`, prints one line per file
// and goes on past a file that fails, otherwise stops there.
class LoadReport : public LoadEvents {
 public:
  LoadReport(bool detect, bool csv, Progress& progress) : detect_(detect), csv_(csv), progress_(progress) {}
  bool failed = false;

  void fileStarting(size_t index, size_t count, const std::string& path) override {
    progress_.show("varnopel-split: reading " + std::to_string(index) + "/" + std::to_string(count) + " " +
                   Named(Printable(path)));
  }
  void fileLoaded(size_t, size_t, const InputFile& file) override {
    if (!file.notText.empty()) {
      // Listed with no lines in the window; here it ends the run, as a file
      // that cannot be read does.
      progress_.clear();
      Fail(Printable(file.path) + " is not text: " + file.notText + (detect_ ? "" : "; nothing was written"));
      failed = true;
      return;
    }
    if (!detect_) return;
    progress_.clear();
    std::cout << Named(Printable(file.path), kStandardInput) << '\t' << CodePageName(file.codePage) << '\t'
              << file.codePage << '\t' << (file.codePage > 0 ? LineBreakName(file.lineBreak) : "-") << '\t'
              << file.lines;
    if (csv_) std::cout << '\t' << file.records;
    std::cout << '\n';
  }
  void keepAlive() override {
    if (gSignal) throw Interrupted{};
  }
  bool fileFailed(size_t, size_t, const std::string& path, const ReadFailure& failure) override {
    progress_.clear();
    Fail("cannot read " + Printable(path) + ": " + failure.reason);
    failed = true;
    return detect_;
  }

 private:
  bool detect_;
  bool csv_;
  Progress& progress_;
};

// `key`: the fields --sort and --dedup compare, or none for whole lines.
void Reorder(const Options& o, SplitSession& session, const std::optional<KeyFields>& key, Progress& progress) {
  std::mt19937_64 random;
  if (o.seed) {
    random.seed(*o.seed);
  } else {
    std::random_device device;
    std::seed_seq seq{device(), device(), device(), device()};
    random.seed(seq);
  }
  if (!session.textHeld()) {
    // Past memory: through temporary files, which go on every way out.
    for (const Step step : o.steps) {
      using D = SplitSession::DiskStep;
      const D disk = step == Step::Reverse          ? D::Reverse
                     : step == Step::Shuffle        ? D::Shuffle
                     : step == Step::SortAscending  ? D::SortAscending
                     : step == Step::SortDescending ? D::SortDescending
                                                    : D::DedupKeepingOrder;
      const std::string name = step == Step::Reverse   ? "reversing"
                               : step == Step::Shuffle ? "shuffling"
                               : step == Step::Dedup   ? "removing duplicates"
                                                       : "sorting";
      try {
        session.reorderOnDisk(
            disk, o.lineOrder, random,
            [&](int64_t done, int64_t total) {
              progress.show("varnopel-split: " + name + " on disk " + std::to_string(done * 100 / total) + "%");
              return gSignal != 0;
            },
            key ? &*key : nullptr);
      } catch (const ReorderCanceled&) {
        throw Interrupted{};
      }
    }
    progress.clear();
    return;
  }
  for (const Step step : o.steps) {
    switch (step) {
      case Step::Reverse: session.reverse(); break;
      case Step::Shuffle: session.shuffle(random); break;
      case Step::SortAscending:
      case Step::SortDescending: {
        const bool descending = step == Step::SortDescending;
        if (key) session.sortByKey(*key, o.lineOrder, descending);
        else session.sort(o.lineOrder, descending);
        break;
      }
      case Step::Dedup:
        if (key) {  // keeps input order itself
          session.removeDuplicatesByKey(*key);
          break;
        }
        // The removal hands the kept lines back in reverse, as the window
        // shows them; a shell user expects them in input order.
        session.removeDuplicates({});
        session.reverse();
        break;
    }
  }
}

// The output folder cannot take new files.
struct FolderError {
  std::string folder;
  int error;
};

// The path of output k. Throws InvalidPathError naming the offending path
// alone; the name maker's own error is the window's text.
std::string OutputPath(const std::string& folder, const std::string& input, int64_t k, int digits) {
  for (const std::string* p : {&input, &folder}) {
    if (std::any_of(p->begin(), p->end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
      throw InvalidPathError(*p);
    }
  }
  return OutputFileName(folder, input, k, digits);
}

// What a failure needs to be told: the file in hand and the files done.
struct RunState {
  std::string current;  // the output path in hand
  int64_t written = 0;
};

class Callbacks : public SplitCallbacks {
 public:
  Callbacks(const Options& o, std::string folder, std::string input, int digits, std::string lineBreak, int64_t lines,
            Progress& progress, RunState& state)
      : o_(o),
        folder_(std::move(folder)),
        input_(std::move(input)),
        digits_(digits),
        lineBreak_(std::move(lineBreak)),
        lines_(lines),
        progress_(progress),
        state_(state) {}

  std::vector<std::string> appeared;  // existing files found only during the run

  std::string path(int64_t k) const { return OutputPath(folder_, input_, k, digits_); }
  bool selected(int64_t k) const {
    if (o_.only.empty()) return true;
    return std::any_of(o_.only.begin(), o_.only.end(), [k](const auto& r) { return r.first <= k && k <= r.second; });
  }

  void fileStarted(int64_t k, int64_t files) override {
    file_ = k;
    files_ = files;
    report(true);
  }
  bool isChecked(int64_t k) override { return selected(k); }
  bool dealOut() override { return o_.deal; }
  std::string pathFor(int64_t k) override { return state_.current = path(k); }
  // A --filter command decides what to write.
  bool overwriteWithoutAsking() override { return o_.force || !o_.filter.empty(); }
  OverwriteAnswer askOverwrite(const std::string& path) override {
    // Created by someone else after the check before the run.
    appeared.push_back(path);
    return OverwriteAnswer::Cancel;
  }
  std::string lineBreak() override { return lineBreak_; }
  void progress(int64_t value) override {
    value_ = value;
    if ((value & 4095) == 0) report(false);
    if (gSignal) throw Interrupted{};
  }
  void keepResponsive() override {
    report(false);
    if (gSignal) throw Interrupted{};
  }
  void bytesRead(int64_t done, int64_t total) override {
    bytesDone_ = done;
    bytesTotal_ = total;
    report(false);
  }
  void fileWritten(int64_t, const std::string&, int64_t) override { ++state_.written; }
  // --by-column: the files are counted as they are made; there is no plan.
  void fileWriting(int64_t k) override { file_ = k; }

 private:
  void report(bool now) {
    if (!progress_.on()) return;
    std::string text = o_.byColumn > 0
                           ? "varnopel-split: " + std::to_string(file_) + (file_ == 1 ? " file  " : " files  ")
                           : "varnopel-split: file " + std::to_string(file_) + "/" + std::to_string(files_) + "  ";
    if (bytesTotal_ > 0) {
      // Read from the files as it is written: bytes tell the progress.
      constexpr int64_t kMiB = int64_t{1} << 20;
      text += std::to_string(bytesDone_ / kMiB) + "/" + std::to_string((bytesTotal_ + kMiB - 1) / kMiB) + " MiB read";
    } else {
      text += std::to_string(lines_ > 0 ? std::min<int64_t>(100, value_ * 100 / lines_) : 100) + "%";
    }
    progress_.show(text, now);
  }

  const Options& o_;
  const std::string folder_;
  const std::string input_;
  const int digits_;
  const std::string lineBreak_;
  const int64_t lines_;
  Progress& progress_;
  RunState& state_;
  int64_t file_ = 0;
  int64_t files_ = 0;
  int64_t value_ = 0;
  int64_t bytesDone_ = 0;
  int64_t bytesTotal_ = 0;
};

// The mode's number checked against the lines to split, as the window's
// number boxes bound it.
int64_t PlanValue(const Options& o, int64_t n) {
  const std::string count = std::to_string(n);
  switch (o.mode) {
    case SplitMode::Files: {
      const int64_t f = o.value.value_or(1);
      if (f < 1 || f > n) throw UsageError("--files must be from 1 to " + count + ", the lines to split");
      return f;
    }
    case SplitMode::Lines: {
      const int64_t l = o.value.value_or(n);
      if (l < 1) throw UsageError("--lines must be 1 or more");
      return std::min(l, n);
    }
    case SplitMode::Half: {
      const int64_t h = o.value.value_or(0);
      if (h > n) throw UsageError("--head must be from 0 to " + count + ", the lines to split");
      return h;
    }
    case SplitMode::Size: return o.value.value_or(1);
  }
  return 1;
}

// Files of at most --size bytes: the lines are measured (read again when
// streamed), and lines that pass the size alone are named.
SplitPlan PlanBySize(const Options& o, const SplitSession& session, const std::string& lineBreak,
                     const std::vector<std::string_view>& header, Progress& progress) {
  const std::string unit = o.csv ? "record" : "line";
  progress.show("varnopel-split: measuring the " + unit + "s for --size", true);
  const SizePlan sized = session.planBySize(*o.value, lineBreak, header, [] {
    if (gSignal) throw Interrupted{};
  });
  progress.clear();
  const std::string limit = std::to_string(*o.value);
  if (sized.headerBytes >= *o.value) {
    Fail("warning: the header " + unit + "s take " + std::to_string(sized.headerBytes) +
         " bytes, leaving nothing of --size " + limit + "; each file holds one " + unit + " besides them");
  }
  for (const SizePlan::Oversized& line : sized.oversized) {
    Fail("warning: " + unit + " " + std::to_string(o.header + line.line + 1) + " makes a file of " +
         std::to_string(line.bytes) + " bytes, more than --size " + limit + "; it is written to a file of its own");
  }
  if (sized.oversizedCount > static_cast<int64_t>(sized.oversized.size())) {
    Fail("warning: " + std::to_string(sized.oversizedCount - static_cast<int64_t>(sized.oversized.size())) + " more " +
         unit + "s are longer than --size " + limit);
  }
  return sized.plan;
}

// Stops at a signal: the files finished stay, then the signal ends the program.
int Interrupt(Progress& progress, int64_t written) {
  progress.clear();
  std::cerr << "varnopel-split: interrupted; " << written << (written == 1 ? " file" : " files") << " written\n"
            << std::flush;
  signal(gSignal, SIG_DFL);
  raise(gSignal);
  return 128 + gSignal;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Runs `split` with every output file going to a command (--filter).
void RunThroughFilter(const std::string& command, const std::function<void()>& split) {
  // A command that stops reading is told by EPIPE, not by a signal that
  // would end us without a word; commands are waited for, so none may be
  // reaped behind our back.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGCHLD, SIG_DFL);
  const OutputFilter filter{command, [] {
                              if (gSignal) throw Interrupted{};
                            }};
  struct Scope {
    explicit Scope(const OutputFilter& f) { SetOutputFilter(&f); }
    ~Scope() { SetOutputFilter(nullptr); }
  } scope(filter);
  split();
}

// The exit status of a file that failed: an output that cannot be made or
// written is 5, an input that cannot be read again (or changed) is 1.
int ExitStatus(FileError::Kind kind) {
  switch (kind) {
    case FileError::Kind::Create:
    case FileError::Kind::Write:
    case FileError::Kind::Temporary: return kExitWrite;
    case FileError::Kind::Read:
    case FileError::Kind::Changed: break;
  }
  return kExitUnreadable;
}

// The folder must take new files: said before anything is written.
void CheckFolder(const std::string& folder) {
  const std::string f = folder.empty() ? "." : folder;
  struct stat st {};
  int error = 0;
  if (::stat(f.c_str(), &st) != 0) error = errno;
  else if (!S_ISDIR(st.st_mode)) error = ENOTDIR;
  else if (::access(f.c_str(), W_OK | X_OK) != 0) error = errno;
  if (error != 0) throw FolderError(f, error);
}

// Says what stopped the command and gives its exit status: the one place
// where failures become statuses. Called from a catch block.
int Failed(Progress& progress, const RunState& state) {
  progress.clear();
  // What a signal broke on its way (a --filter command ended by the same
  // Ctrl-C, say) is the interruption.
  if (gSignal) return Interrupt(progress, state.written);
  try {
    throw;
  } catch (const Interrupted&) {
    return Interrupt(progress, state.written);
  } catch (const UsageError& e) {
    Fail(e.what());
    return kExitUsage;
  } catch (const InvalidPathError& e) {
    Fail(std::string("invalid path, it holds a control character: ") + Printable(e.what()));
    return kExitInvalidPath;
  } catch (const FolderError& e) {
    Fail("cannot write into " + Printable(e.folder) + ": " + SystemErrorText(e.error));
    return ExitStatus(FileError::Kind::Create);
  } catch (const InputChangedError& e) {
    Fail(Printable(e.what()) + "; run again");
    return ExitStatus(e.kind());
  } catch (const FileError& e) {
    Fail(Printable(e.what()));
    return ExitStatus(e.kind());
  } catch (const TextFileError& e) {
    Fail("cannot read again: " + Printable(e.what()));
    return kExitUnreadable;
  } catch (const StandardInputError& e) {
    Fail(Printable(e.what()) + "; nothing was written");
    return kExitUnreadable;
  } catch (const std::bad_alloc&) {
    Fail("not memory enough" + (state.current.empty() ? std::string() : " to write " + Printable(state.current)));
    return kExitUnreadable;
  } catch (const std::exception& e) {  // an encoder without a converter, say
    if (state.current.empty()) {
      Fail(Printable(e.what()));
      return kExitUnreadable;
    }
    Fail("cannot write " + Printable(state.current) + ": " + Printable(e.what()));
    return kExitWrite;
  }
}

// The last word on a terminal: what was written, from what.
void Summary(const Options& o, int64_t written, int64_t n, size_t inputs, int32_t codePage, int32_t outputCodePage) {
  std::cerr << "varnopel-split: " << written << (written == 1 ? " file" : " files")
            << (o.deal ? " dealt out" : " written") << ", " << n << " lines from " << inputs
            << (inputs == 1 ? " file" : " files") << " (" << CodePageName(codePage);
  if (outputCodePage != codePage) std::cerr << " written as " << CodePageName(outputCodePage);
  std::cerr << ")\n";
}

// Says how the run ended, once every file is written.
int Finished(const Options& o, const SplitSession& session, const Callbacks& callbacks, const RunState& state,
             int64_t n, const Progress& progress) {
  if (!callbacks.appeared.empty()) {
    Fail("stopped: this file appeared during the run (--force replaces it):");
    std::cerr << "  " << Printable(callbacks.appeared.front()) << "\n";
    return kExitExists;
  }
  if (progress.on())
    Summary(o, state.written, n, session.inputs().size(), session.codePage(), session.outputCodePage());
  return kExitOk;
}

// Outputs that exist: nothing is written.
int Refused(const std::vector<std::string>& existing) {
  Fail("these files exist already; nothing was written (--force replaces them):");
  for (const std::string& path : existing) std::cerr << "  " << Printable(path) << "\n";
  return kExitExists;
}

void CatchSignals() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
}

// Whether standard input, the only input, can be split as it comes: --lines
// with its bytes as they are, and nothing that needs the whole input first
// (a count, a reordering, conversion, CSV records, a plan).
bool StreamsStandardInput(const Options& o) {
  return o.files.size() == 1 && o.mode == SplitMode::Lines && !o.deal && o.steps.empty() && !o.csv && o.byColumn == 0 &&
         !o.plan && !o.detect && o.filter.empty() && o.only.empty() && o.eol == LineBreakChoice::Keep &&
         o.encoding == SplitSession::kInputCodePage && o.mark != SplitSession::Mark::With;
}

// --lines from standard input as it comes (StreamSplit): the files wait in
// a staging folder until the count gives their names. An existing output,
// a failure or a signal leaves none of them.
int SplitStream(const Options& o, TextBlockReader& reader, Progress& progress, RunState& state) {
  const int64_t perFile = o.value.value_or(std::numeric_limits<int64_t>::max());
  if (perFile < 1) throw UsageError("--lines must be 1 or more");
  const std::string input = o.name.empty() ? "stdin" : o.name;
  const std::string& folder = o.outFolder;
  OutputPath(folder, input, 1, 1);  // a bad path stops the run before anything is read
  CheckFolder(folder);
  CatchSignals();
  StagingFolder staging(folder, FileError::Kind::Create);
  StreamSplit how;
  how.linesPerFile = perFile;
  how.headerLines = o.header;
  how.path = [&](int64_t k) { return OutputPath(folder, input, k, o.digits.value_or(1)); };
  how.progress = [&](int64_t files, int64_t bytes) {
    if (gSignal) throw Interrupted{};
    progress.show("varnopel-split: file " + std::to_string(files) + "  " + std::to_string(bytes >> 20) + " MiB read");
  };
  StreamedFiles done;
  try {
    done = RunStreamSplit(reader, "standard input", staging, how);
  } catch (const TextFileError& e) {
    progress.clear();
    Fail("cannot read standard input: " + Printable(e.what()) + "; nothing was written");
    return kExitUnreadable;
  }
  progress.clear();
  const TextSurvey& survey = done.survey;
  if (!survey.notText.empty()) {
    Fail("standard input is not text: " + survey.notText + "; nothing was written");
    return kExitUnreadable;
  }
  if (o.header > done.header) {
    throw UsageError("--header " + std::to_string(o.header) + " is more than the " + std::to_string(survey.lines) +
                     " lines read");
  }
  if (done.lines == 0) {
    if (!o.quiet) Fail("no lines to split; nothing written");
    return kExitOk;
  }
  // Numbers as wide as the file count's, now that it is known.
  const int digits = o.digits.value_or(static_cast<int>(std::to_string(done.files).size()));
  std::vector<std::string> paths, existing;
  for (int64_t k = 1; k <= done.files; ++k) {
    paths.push_back(OutputPath(folder, input, k, digits));
    if (!o.force && OutputExists(paths.back())) existing.push_back(paths.back());
  }
  if (!existing.empty()) return Refused(existing);
  for (int64_t k = 1; k <= done.files; ++k) {
    if (gSignal) throw Interrupted{};
    state.current = paths[static_cast<size_t>(k - 1)];
    OutputFile::Place(staging.path(StagedPiece(k)), state.current);
    ++state.written;
  }
  if (progress.on()) Summary(o, state.written, done.lines, 1, survey.codePage, survey.codePage);
  return kExitOk;
}

// Where the files of a run go, and what they are named and written with.
struct Target {
  std::string folder;
  std::string input;  // whose NAME and EXT they take
  std::string lineBreak;
  int64_t lines;  // to split
};

// --by-column: one file per value, listed (--plan) or written. Existing
// files are found as the run makes them; then nothing is written.
int SplitByColumn(const Options& o, SplitSession& session, const std::vector<std::string_view>& header, char delimiter,
                  const Target& target, Progress& progress, RunState& state) {
  ColumnSplit how;
  how.field = o.byColumn;
  how.delimiter = delimiter;
  how.folder = target.folder;
  how.name = target.input;
  how.only = o.onlyValues;
  how.tempFolder = session.tempFolder();
  how.clash = [&progress](std::string_view value, std::string_view other, const std::string& path) {
    progress.clear();
    Fail("warning: \"" + Printable(value) + "\" and \"" + Printable(other) + "\" make the same name; the file of \"" +
         Printable(value) + "\" is " + Printable(path));
  };
  Callbacks callbacks(o, target.folder, target.input, 1, target.lineBreak, target.lines, progress, state);
  ColumnResult result;
  if (o.plan) {
    result = session.planByColumn(
        how, callbacks,
        [](const std::string& path, int64_t lines) { std::cout << Printable(path) << '\t' << lines << '\n'; }, header);
  } else if (o.filter.empty()) {
    CheckFolder(target.folder);
    result = session.runByColumn(how, callbacks, header);
  } else {
    RunThroughFilter(o.filter, [&] { result = session.runByColumn(how, callbacks, header); });
  }
  progress.clear();
  for (const std::string& value : result.unseen)
    Fail("warning: no line has the value \"" + Printable(value) + "\" (--only)");
  if (result.existingCount > 0) {
    Refused(result.existing);
    const int64_t more = result.existingCount - static_cast<int64_t>(result.existing.size());
    if (more > 0) std::cerr << "  and " << more << " more\n";
    return kExitExists;
  }
  if (o.plan) return kExitOk;
  return Finished(o, session, callbacks, state, target.lines, progress);
}

int Split(const Options& o, Progress& progress, RunState& state) {
  std::vector<std::string> names;
  std::copy_if(o.files.begin(), o.files.end(), std::back_inserter(names),
               [](const std::string& f) { return f != kStandardInput; });
  SplitSession::SortNames(names, o.nameOrder);
  // Standard input comes after the files: a header file given with it comes first.
  const bool fromStandardInput = names.size() < o.files.size();
  std::optional<StandardInput> standardInput;
  if (fromStandardInput) {
    // Read as it comes where it can be; otherwise kept whole first, with
    // what was read of it to find out.
    std::unique_ptr<TextBlockReader> reader;
    if (StreamsStandardInput(o)) {
      try {
        reader = std::make_unique<TextBlockReader>("/dev/stdin");
      } catch (const TextFileError&) {  // a socket, say: read through descriptor 0
      }
    }
    if (reader && CutsAsBytes(reader->head(static_cast<size_t>(kDetectWindow) + 1)))
      return SplitStream(o, *reader, progress, state);
    if (reader) standardInput.emplace(o.tempDir, reader->buffered(), reader->fd());
    else standardInput.emplace(o.tempDir);
    gStandardInputPath = standardInput->path();
    names.push_back(gStandardInputPath);
  }
  // A pipe given by name (/dev/stdin, <(...)) is read twice like a file
  // would be: it is kept whole first, as standard input is, and its
  // outputs go to the working folder.
  std::vector<std::unique_ptr<StandardInput>> kept;
  std::string lastGiven = names.empty() ? std::string() : names.back();
  for (std::string& name : names) {
    if (name == gStandardInputPath || !ReadOnlyOnce(name)) continue;
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;  // the reading says why
    std::unique_ptr<StandardInput> file;
    try {
      file = std::make_unique<StandardInput>(o.tempDir, std::string_view(), fd, Printable(name));
    } catch (...) {
      ::close(fd);
      throw;
    }
    ::close(fd);
    gKeptPaths.emplace_back(file->path(), name);
    name = file->path();
    kept.push_back(std::move(file));
  }

  SplitSession session;
  // The lines are read from the files as they are written, in memory that
  // does not grow with them; a reordering holds them in memory when they
  // fit the budget, and goes through temporary files when not.
  session.setStreaming(true);
  session.setCsv(o.csv, o.delimiter);
  session.setOutputEncoding(o.encoding, o.mark);
  session.setReorderMemory(o.memory.value_or(0));
  session.setTempFolder(o.tempDir);
  // A signal stops the reading, reordering and measuring, too.
  CatchSignals();

  LoadReport report(o.detect, o.csv, progress);
  session.load(names, report);
  progress.clear();
  if (report.failed) return kExitUnreadable;
  if (o.detect) return kExitOk;
  // A reverse alone reads the inputs backwards where they lie, which is
  // faster than holding them, in any size.
  const bool backwards = o.steps.size() == 1 && o.steps.front() == Step::Reverse;
  if (!o.steps.empty() && !backwards && session.reordersInMemory()) {
    // Bytes as they are, undecoded, unless an order of the text is needed.
    const bool textOrder = !o.keyFields.empty() || std::any_of(o.steps.begin(), o.steps.end(), [](Step s) {
      return s == Step::SortAscending || s == Step::SortDescending;
    });
    if (!session.holdText(report, !textOrder || session.bytesAreText())) return kExitUnreadable;
    progress.clear();
  }

  // The header is the input's first lines as read: no reordering moves
  // them, and duplicate removal does not see them.
  if (o.header > session.lineCount()) {
    throw UsageError("--header " + std::to_string(o.header) + " is more than the " +
                     std::to_string(session.lineCount()) + " lines read");
  }
  // Without --delimiter that of the fields of --key and --by-column is
  // sniffed where --csv sniffs it, from the first record, a heading
  // included; one for all the inputs.
  char delimiter = o.delimiter;
  if (delimiter == 0 && (!o.keyFields.empty() || o.byColumn > 0)) {
    const std::string first = session.firstLine();
    delimiter = first.empty() ? ',' : CsvRecords::SniffDelimiter(first);
  }
  std::optional<KeyFields> key;
  if (!o.keyFields.empty()) key.emplace(o.keyFields, delimiter);
  const std::vector<std::string_view> header = session.takeHeader(static_cast<size_t>(o.header));
  Reorder(o, session, key, progress);

  const int64_t n = session.lineCount();
  if (n == 0) {
    if (!o.quiet && !o.plan) Fail("no lines to split; nothing written");
    return kExitOk;
  }
  const std::string lineBreak = session.outputLineBreak(o.eol);

  const SplitPlan plan = o.byColumn > 0              ? SplitPlan{}
                         : o.mode == SplitMode::Size ? PlanBySize(o, session, lineBreak, header, progress)
                                                     : session.plan(o.mode, PlanValue(o, n));
  for (const auto& [lo, hi] : o.only) {
    if (hi > plan.files) throw UsageError("--only: there are " + std::to_string(plan.files) + " files");
  }

  // Never a silent substitution: what the output cannot hold is named
  // before anything is written.
  if (!o.replace) {
    const UnwritableText bad = session.findUnwritable(header, [] {
      if (gSignal) throw Interrupted{};
    });
    if (bad.count > 0) {
      progress.clear();
      const std::string whose =
          o.encoding == SplitSession::kInputCodePage ? "that of the last input" : "given by --encoding";
      Fail(std::to_string(bad.count) + (bad.count == 1 ? " character" : " characters") + " cannot be written in " +
           CodePageName(session.outputCodePage()) + ", the code page of the output (" + whose + "): the first is " +
           DescribeCharacter(bad.character, bad.inputCodePage) + " on line " + std::to_string(bad.line) + " of " +
           Printable(bad.path) + "; nothing was written (--replace writes them as substitution characters)");
      return kExitUnreadable;
    }
  }

  // The outputs are named after the last input, beside it; standard input
  // has neither name nor folder of its own.
  const bool lastKept = !fromStandardInput && !kept.empty() && names.back() == kept.back()->path();
  const std::string input = !o.name.empty()     ? o.name
                            : fromStandardInput ? "stdin"
                            : lastKept          ? lastGiven
                                                : names.back();
  const std::string folder = !o.outFolder.empty()            ? o.outFolder
                             : fromStandardInput || lastKept ? ""
                                                             : FolderOf(names.back());
  if (o.byColumn > 0)
    return SplitByColumn(o, session, header, delimiter, {folder, input, lineBreak, n}, progress, state);
  // Numbers as wide as the file count's, so that the shell's name order is
  // the files' order.
  const int digits = o.digits.value_or(static_cast<int>(std::to_string(plan.files).size()));
  Callbacks callbacks(o, folder, input, digits, lineBreak, n, progress, state);

  // Every name first: a bad path or an existing file stops the run before
  // anything is written.
  std::vector<std::string> existing;
  int64_t start = 0;
  for (int64_t k = 1; k <= plan.files; ++k) {
    const bool selected = callbacks.selected(k);
    const int64_t lines = PlannedLineCount(plan, n, k, o.deal, selected, start);
    if (!selected) continue;
    const std::string path = callbacks.path(k);
    if (o.plan) {
      std::cout << Printable(path) << '\t' << lines << '\n';
    } else if (!o.force && o.filter.empty()) {
      // Any entry counts, a dangling symbolic link too: the run would replace it.
      if (OutputExists(path)) existing.push_back(path);
    }
  }
  if (gSignal) throw Interrupted{};
  if (o.plan) return kExitOk;
  if (!existing.empty()) return Refused(existing);
  if (o.filter.empty()) {
    CheckFolder(folder);
    session.run(plan, callbacks, header);
  } else {
    RunThroughFilter(o.filter, [&] { session.run(plan, callbacks, header); });
  }
  progress.clear();
  return Finished(o, session, callbacks, state, n, progress);
}

}  // namespace

int RunCommand(const Options& o) {
  Progress progress(!o.quiet && !o.detect && !o.plan && ::isatty(STDERR_FILENO));
  RunState state;
  try {
    return Split(o, progress, state);
  } catch (...) {
    return Failed(progress, state);
  }
}

}  // namespace varnopel::cli

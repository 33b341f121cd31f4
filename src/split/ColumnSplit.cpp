#include "split/ColumnSplit.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "decoding/CodePage.h"
#include "split/HeaderLines.h"
#include "split/LineWriter.h"
#include "split/OutputFile.h"
#include "split/OutputFileName.h"
#include "split/OutputFilter.h"
#include "split/SplitRun.h"
#include "split/StagingFolder.h"
#include "split/ValueNames.h"
#include "workspace/KeyFields.h"

namespace varnopel {

namespace {

// Open files beyond this gain nothing (the target is about a hundred
// values), and each holds a buffer.
constexpr size_t kMostOpen = 200;
// Gathered for each open file before a write.
constexpr size_t kFlushBytes = size_t{64} << 10;

// The files a run may hold open: what the limit of open files leaves after
// those open now (standard streams, inputs) and a margin for what the run
// opens besides (the next input, a command's pipe, the staging folder).
size_t FilesOpenAtOnce() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kMostOpen;
  size_t inUse = 16;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    inUse = 0;
    while (::readdir(dir)) ++inUse;
    ::closedir(dir);
  }
  constexpr size_t kMargin = 16;
  const auto most = static_cast<size_t>(limit.rlim_cur);
  return std::clamp<size_t>(most > inUse + kMargin ? most - inUse - kMargin : 1, 1, kMostOpen);
}

// A line kept with its break, without it: what the fields are cut from.
std::string_view WithoutBreak(std::string_view line) {
  if (line.ends_with("\r\n")) return line.substr(0, line.size() - 2);
  if (line.ends_with('\n') || line.ends_with('\r')) return line.substr(0, line.size() - 1);
  return line;
}

struct ValueHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using ValueSet = std::unordered_set<std::string, ValueHash, std::equal_to<>>;

// A plan's note of a file closed in between: the lines it had so far.
void AddToNote(const std::string& path, int64_t lines) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  int64_t count = 0;
  const bool ok = fd >= 0 && ::pread(fd, &count, sizeof count, 0) >= 0 &&
                  (count += lines, ::pwrite(fd, &count, sizeof count, 0) == sizeof count);
  const int error = errno;
  if (fd >= 0) ::close(fd);
  if (!ok) throw FileError(FileError::Kind::Temporary, path, error);
}

int64_t ReadNote(const std::string& path) {
  int64_t count = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const bool ok = fd >= 0 && ::pread(fd, &count, sizeof count, 0) >= 0;
  const int error = errno;
  if (fd >= 0) ::close(fd);
  if (!ok) throw FileError(FileError::Kind::Temporary, path, error);
  return count;
}

// What goes before a file's name in its path.
std::string FolderPart(const ColumnSplit& how) {
  const std::string path = OutputFileName(how.folder, how.name, std::string_view());
  return path.substr(0, path.rfind('/') + 1);
}

// The bytes a value's part may take: a name takes NAME_MAX at most, and
// NAME-.EXT is in every one.
size_t RoomForPart(const ColumnSplit& how) {
  const size_t rest = OutputFileName({}, how.name, std::string_view()).size();
  return rest < NAME_MAX ? NAME_MAX - rest : 0;
}

class ColumnRun {
 public:
  enum class Mode {
    Write,  // the files, staged
    Plan,   // the names and counts, noted
    Count,  // how many files, all open at once: more fail
  };

  ColumnRun(Mode mode, const WorkingLines& lines, const ColumnSplit& how, int64_t headerLines,
            SplitCallbacks& callbacks, OutputEncoding encoding = OutputEncoding(cp::Utf8))
      : mode_(mode),
        lines_(lines),
        how_(how),
        headerLines_(headerLines),
        callbacks_(callbacks),
        encoder_(encoding, lines.mayHoldEscapes()),
        filter_(mode == Mode::Write && CurrentOutputFilter() != nullptr),
        most_(std::max<size_t>(how.openFiles, 1)),
        only_(how.only.begin(), how.only.end()),
        names_(RoomForPart(how)),
        folder_(FolderPart(how)) {
    if (mode == Mode::Plan) staging_ = std::make_unique<StagingFolder>(how.tempFolder, FileError::Kind::Temporary);
    if (mode == Mode::Write && !filter_) staging_ = std::make_unique<StagingFolder>(how.folder, FileError::Kind::Create);
  }

  ColumnResult run(const std::function<void(const std::string&, int64_t)>& visit = {});

 private:
  struct Slot {
    std::string value;
    std::string part;  // of its name
    std::string name;  // the file's name, without its folder
    int64_t number = 0;  // in the order of first lines
    uint64_t used = 0;   // when last written to
    int64_t lines = 0;   // since it was opened
    std::unique_ptr<OutputFile> file;
    std::unique_ptr<LineWriter> writer;
  };

  bool writing() const { return mode_ == Mode::Write && !looking_; }
  bool made(const std::string& part) const;
  Slot& slotFor(std::string_view value);
  void open(Slot& slot, bool fresh);
  void close(Slot& slot);
  // An output exists: nothing is to be written, and the rest of the pass
  // only looks for more.
  void exists(const std::string& path);
  void pass();
  void finish(ColumnResult& result, const std::function<void(const std::string&, int64_t)>& visit);

  const Mode mode_;
  const WorkingLines& lines_;
  const ColumnSplit& how_;
  const int64_t headerLines_;
  SplitCallbacks& callbacks_;
  OutputEncoder encoder_;
  const bool filter_;
  const size_t most_;
  const ValueSet only_;
  ValueSet seen_;  // of only_
  ValueNames names_;
  std::string folder_;  // what goes before a file's name in its path
  std::string lineBreak_;
  HeaderLines header_;
  std::unique_ptr<StagingFolder> staging_;  // before the slots: it outlives their files
  std::unordered_map<std::string, std::unique_ptr<Slot>, ValueHash, std::equal_to<>> open_;
  Slot* last_ = nullptr;
  // Closed files whose last line still lacks its break: the last line of
  // an input, so there are few.
  std::set<std::string> lineOpen_;
  uint64_t clock_ = 0;
  int64_t files_ = 0;
  int64_t progress_ = 0;
  bool canceled_ = false;
  bool looking_ = false;  // for existing outputs, without writing
  std::vector<std::string> existing_;
  int64_t existingCount_ = 0;
};

bool ColumnRun::made(const std::string& part) const {
  if (staging_) return staging_->has(OutputFileName({}, how_.name, part));
  return std::any_of(open_.begin(), open_.end(), [&](const auto& s) { return s.second->part == part; });
}

void ColumnRun::exists(const std::string& path) {
  if (existing_.size() < kExistingNamed) existing_.push_back(path);
  ++existingCount_;
  if (looking_) return;
  looking_ = true;
  for (auto& [value, slot] : open_) {  // their staged parts go with the folder
    slot->writer.reset();
    slot->file.reset();
  }
}

void ColumnRun::open(Slot& slot, bool fresh) {
  const std::string path = folder_ + slot.name;
  if (fresh) {
    if (staging_) staging_->add(slot.name);
    if (mode_ == Mode::Write && !filter_ && !callbacks_.overwriteWithoutAsking() && OutputExists(path)) exists(path);
    if (writing()) callbacks_.fileWriting(slot.number);
  }
  if (!writing()) return;
  slot.file = filter_ ? std::make_unique<OutputFile>(path) : std::make_unique<OutputFile>(path, staging_->path(slot.name));
  std::optional<LineWriter::Continuation> continuation;
  if (!fresh) continuation = LineWriter::Continuation{lineOpen_.erase(slot.name) > 0};
  slot.writer =
      std::make_unique<LineWriter>(*slot.file, encoder_, lineBreak_, callbacks_, kFlushBytes, continuation);
  if (fresh) header_.write(*slot.writer, lineBreak_);
}

void ColumnRun::close(Slot& slot) {
  if (slot.writer) {
    slot.writer->finish();
    if (slot.writer->lineOpen()) lineOpen_.insert(slot.name);
    slot.writer.reset();
    slot.file->close();
    slot.file.reset();
  }
  if (mode_ == Mode::Plan) AddToNote(staging_->path(slot.name), slot.lines);
  slot.lines = 0;
}

ColumnRun::Slot& ColumnRun::slotFor(std::string_view value) {
  if (last_ && last_->value == value) return *last_;
  if (const auto it = open_.find(value); it != open_.end()) return *(last_ = it->second.get());
  if (open_.size() >= most_) {
    if (!staging_) {
      throw FileError(FileError::Kind::Create, {}, 0,
                      "more than " + std::to_string(most_) + " values: a command for each runs until the end, " +
                          "and the limit of open files leaves room for " + std::to_string(most_) + " at once");
    }
    const auto oldest = std::min_element(open_.begin(), open_.end(),
                                         [](const auto& a, const auto& b) { return a.second->used < b.second->used; });
    last_ = nullptr;
    close(*oldest->second);
    open_.erase(oldest);
  }
  ValueNames::Named named = names_.name(value, [this](const std::string& part) { return made(part); });
  auto slot = std::make_unique<Slot>();
  slot->value = value;
  slot->name = OutputFileName({}, how_.name, named.part);
  slot->part = std::move(named.part);
  if (!named.made) slot->number = ++files_;
  if (!named.clashesWith.empty() && how_.clash) how_.clash(value, named.clashesWith, folder_ + slot->name);
  open(*slot, !named.made);
  last_ = slot.get();
  open_.emplace(slot->value, std::move(slot));
  return *last_;
}

void ColumnRun::pass() {
  // Working text throughout: the fields are read as UTF-8, and the writer
  // encodes the lines into the output's code page.
  const bool ownBreaks = mode_ == Mode::Write && lineBreak_.empty();
  const std::unique_ptr<LineSource> source =
      lines_.open(cp::NotText, mode_ == Mode::Write ? std::string_view(lineBreak_) : "\n", ownBreaks);
  header_.read(*source, headerLines_, mode_ == Mode::Write ? std::string_view(lineBreak_) : "\n", true);
  const KeyFields field({how_.field}, how_.delimiter);
  std::vector<char> key;
  int64_t reported = -1;
  while (source->ready()) {
    if (source->bytesDone() >= 0 && source->bytesDone() != reported) {
      reported = source->bytesDone();
      callbacks_.bytesRead(reported, source->bytesTotal());
    }
    bool raw = false;
    for (const std::string_view line : source->take(source->left(), raw)) {
      key.clear();
      field.appendKey(ownBreaks ? WithoutBreak(line) : line, key);
      const std::string_view value = KeyFields::FirstValue(key.data());
      callbacks_.progress(++progress_);
      if (!only_.empty()) {
        if (!only_.contains(value)) continue;
        if (!seen_.contains(value)) seen_.emplace(value);
      }
      Slot& slot = slotFor(value);
      slot.used = ++clock_;
      ++slot.lines;
      if (slot.writer) slot.writer->line(line);
    }
    // The lines live in the source's batch until the next is read.
    for (auto& [value, slot] : open_) {
      if (slot->writer) slot->writer->release();
    }
    if (callbacks_.canceled()) {
      canceled_ = true;
      return;
    }
  }
}

ColumnResult ColumnRun::run(const std::function<void(const std::string&, int64_t)>& visit) {
  if (mode_ == Mode::Write) lineBreak_ = callbacks_.lineBreak();
  ColumnResult result;
  pass();
  result.canceled = canceled_;
  if (!canceled_) finish(result, visit);
  for (const std::string& value : how_.only) {
    if (!seen_.contains(value)) result.unseen.push_back(value);
  }
  return result;
}

void ColumnRun::finish(ColumnResult& result, const std::function<void(const std::string&, int64_t)>& visit) {
  // In the order of first lines: under a filter the commands end so.
  std::vector<Slot*> slots;
  for (auto& [value, slot] : open_) slots.push_back(slot.get());
  std::sort(slots.begin(), slots.end(), [](const Slot* a, const Slot* b) { return a->number < b->number; });
  for (Slot* slot : slots) {
    const int64_t lines = slot->lines;
    close(*slot);
    if (filter_) {
      ++result.files;
      callbacks_.fileWritten(slot->number, folder_ + slot->name, lines);
    }
  }
  result.existing = existing_;
  result.existingCount = existingCount_;
  if (mode_ == Mode::Count || filter_ || looking_) {
    if (mode_ == Mode::Count) result.files = files_;
    return;
  }
  SplitResult asked;
  int64_t number = 0;
  staging_->forEach([&](const std::string& name) {
    ++number;
    const std::string path = folder_ + name;
    if (mode_ == Mode::Plan) {
      ++result.files;
      visit(path, ReadNote(staging_->path(name)));
      return;
    }
    if (asked.canceled || !MayWrite(path, callbacks_, asked)) return;
    OutputFile::Place(staging_->path(name), path);
    ++result.files;
    callbacks_.fileWritten(number, path, -1);
  });
  result.canceled = asked.canceled;
}

}  // namespace

ColumnResult RunColumnSplit(const WorkingLines& lines, OutputEncoding encoding, const ColumnSplit& how,
                            int64_t headerLines, SplitCallbacks& callbacks) {
  ColumnSplit limited = how;
  if (limited.openFiles == 0) limited.openFiles = FilesOpenAtOnce();
  if (CurrentOutputFilter()) {
    // No command starts unless all of them can run to the end.
    const ColumnResult counted = ColumnRun(ColumnRun::Mode::Count, lines, limited, headerLines, callbacks).run();
    if (counted.canceled) return counted;
  }
  return ColumnRun(ColumnRun::Mode::Write, lines, limited, headerLines, callbacks, encoding).run();
}

ColumnResult PlanColumnSplit(const WorkingLines& lines, const ColumnSplit& how, int64_t headerLines,
                             SplitCallbacks& callbacks,
                             const std::function<void(const std::string& path, int64_t lines)>& visit) {
  ColumnSplit limited = how;
  if (limited.openFiles == 0) limited.openFiles = FilesOpenAtOnce();
  return ColumnRun(ColumnRun::Mode::Plan, lines, limited, headerLines, callbacks).run(visit);
}

}  // namespace varnopel

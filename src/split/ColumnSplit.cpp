#include "split/ColumnSplit.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>

#include "decoding/CodePage.h"
#include "decoding/CsvRecords.h"
#include "decoding/PieceDecoder.h"
#include "decoding/TextSurvey.h"
#include "split/HeaderLines.h"
#include "split/LineWriter.h"
#include "split/OutputFile.h"
#include "split/OutputFileName.h"
#include "split/OutputFilter.h"
#include "split/SplitRun.h"
#include "split/StagingFolder.h"
#include "split/ValueIndex.h"
#include "split/ValueNames.h"
#include "workspace/KeyFields.h"

namespace varnopel {

namespace {

// Open files beyond this gain nothing (the target is about a hundred
// values), and each holds a buffer.
constexpr size_t kMostOpen = 200;
// Gathered by a file's writer before a write (the header, lines that are
// not copied as they are).
constexpr size_t kFlushBytes = size_t{32} << 10;
// Lines copied as they are, gathered for the open files together before
// their writes: large writes, in bounded memory.
constexpr size_t kGatherBudget = size_t{24} << 20;
// Raw values that --only leaves out, remembered so as not to be decoded
// again; past this many they are forgotten.
constexpr size_t kMostSkipped = 4096;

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
inline std::string_view WithoutBreak(std::string_view line) {
  if (line.ends_with("\r\n")) return line.substr(0, line.size() - 2);
  if (line.ends_with('\n') || line.ends_with('\r')) return line.substr(0, line.size() - 1);
  return line;
}

// Where `delimiter` is in [p, end), or end; `bits` gathers the bytes looked
// at (whole words: some after the delimiter too). Eight bytes at a time:
// this runs over every line.
inline const char* FindDelimiter(const char* p, const char* end, char delimiter, uint64_t& bits) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHigh = 0x8080808080808080u;
  const uint64_t pattern = kOnes * static_cast<unsigned char>(delimiter);
  for (; end - p >= 8; p += 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    bits |= w;
    const uint64_t x = w ^ pattern;
    // The lowest byte that is the delimiter sets the lowest bit.
    if (const uint64_t hit = (x - kOnes) & ~x & kHigh) return p + __builtin_ctzll(hit) / 8;
  }
  for (; p < end; ++p) {
    if (*p == delimiter) return p;
    bits |= static_cast<unsigned char>(*p);
  }
  return end;
}

// Field n (from 1) of `record` as it lies there, found by a plain look at
// the bytes: false when a quote opens a field on the way, which the CSV
// rules must read. `ascii`: the bytes up to the field's end are all ASCII.
inline bool PlainField(std::string_view record, int n, char delimiter, std::string_view& field, bool& ascii) {
  const char* p = record.data();
  const char* const end = p + record.size();
  uint64_t bits = 0;
  for (int k = 1;; ++k) {
    if (p < end && *p == '"') return false;
    const char* e = FindDelimiter(p, end, delimiter, bits);
    if (k == n || e == end) {  // a field the record lacks is empty
      field = k == n ? std::string_view(p, static_cast<size_t>(e - p)) : std::string_view();
      ascii = (bits & 0x8080808080808080u) == 0;
      return true;
    }
    p = e + 1;
  }
}

// Code pages where ASCII bytes are ASCII characters wherever they stand,
// and stand for no more: a field found among them is its own text.
bool KeepsAscii(int32_t codePage) { return codePage == cp::Ansi || codePage == cp::ShiftJis || codePage == cp::EucJp; }

// Whether a line's fields can be cut on its bytes in this code page, each
// value being the bytes between two delimiters: no byte of a character is a
// delimiter or a quote (a Shift_JIS second byte can be '|', not ',').
bool FieldsInBytes(int32_t codePage, char delimiter) {
  if (cp::IsUtf8(codePage)) return true;
  return KeepsAscii(codePage) &&
         CsvRecords::SameCuts(CsvRecords::UnitsOf(codePage), CsvRecords::Units::Bytes, delimiter);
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
        codePage_(encoding.codePage),
        encoder_(encoding, lines.mayHoldEscapes()),
        filter_(mode == Mode::Write && CurrentOutputFilter() != nullptr),
        most_(std::max<size_t>(how.openFiles, 1)),
        only_(how.only.begin(), how.only.end()),
        names_(RoomForPart(how)),
        folder_(FolderPart(how)),
        field_({how.field}, how.delimiter),
        gatherBytes_(std::clamp(kGatherBudget / most_, kFlushBytes, size_t{1} << 20)),
        index_(most_),
        byBytes_(most_) {
    if (mode == Mode::Plan) staging_ = std::make_unique<StagingFolder>(how.tempFolder, FileError::Kind::Temporary);
    if (mode == Mode::Write && !filter_)
      staging_ = std::make_unique<StagingFolder>(how.folder, FileError::Kind::Create);
  }

  ColumnResult run(const std::function<void(const std::string&, int64_t)>& visit = {});

 private:
  struct alignas(64) Slot {
    // What every line touches first, in one cache line.
    uint64_t used = 0;  // when last written to
    int64_t lines = 0;  // since it was opened
    // Raw lines as they are, gathered for the writer.
    std::unique_ptr<char[]> gathered;
    size_t gatheredSize = 0;
    std::string value;
    std::string part;    // of its name
    std::string name;    // the file's name, without its folder
    int64_t number = 0;  // in the order of first lines
    std::string bytes;   // of the value in raw lines, when keyed so (byBytes_)
    bool keyedByBytes = false;
    std::unique_ptr<OutputFile> file;
    std::unique_ptr<LineWriter> writer;
  };

  bool writing() const { return mode_ == Mode::Write && !looking_; }
  bool made(const std::string& part) const;
  // Opens a file for a value that has none open, closing the least
  // recently used if need be.
  Slot& openFor(std::string_view value);
  void open(Slot& slot, bool fresh);
  void close(Slot& slot);
  // An output exists: nothing is to be written, and the rest of the pass
  // only looks for more.
  void exists(const std::string& path);
  // The value of the field in `line`, whose bytes are in the input's code
  // page when `raw` (else UTF-8 text); valid until the next line's.
  // `withBreak`: the line ends in the break it was read with.
  std::string_view valueOf(std::string_view line, bool raw, int32_t codePage, bool withBreak);
  // The text of a raw line; valid until the next.
  std::string_view decode(std::string_view line, int32_t codePage);
  // The open file of the line's value, null when the value is not wanted.
  Slot* slotFor(std::string_view value);
  // The same for a value given as its bytes in `codePage`, that of raw lines
  // (not UTF-8): a value is decoded only when it has no open file.
  Slot* slotForBytes(std::string_view bytes, int32_t codePage);
  Slot* openForBytes(std::string_view bytes, int32_t codePage);
  // Gives the writer the lines gathered for it.
  void flushGathered(Slot& slot);
  void pass();
  void finish(ColumnResult& result, const std::function<void(const std::string&, int64_t)>& visit);

  const Mode mode_;
  const WorkingLines& lines_;
  const ColumnSplit& how_;
  const int64_t headerLines_;
  SplitCallbacks& callbacks_;
  const int32_t codePage_;  // of the output
  OutputEncoder encoder_;
  const bool filter_;
  const size_t most_;
  const ValueSet only_;
  ValueSet seen_;  // of only_
  ValueNames names_;
  std::string folder_;  // what goes before a file's name in its path
  std::string lineBreak_;
  HeaderLines header_;
  KeyFields field_;
  const size_t gatherBytes_;  // for each open file
  // Buffers of files closed in between, for the next opened: a value that
  // comes back often takes no memory afresh.
  std::vector<std::unique_ptr<char[]>> spare_;
  std::vector<char> key_;
  std::map<int32_t, std::unique_ptr<PieceDecoder>> decoders_;  // of raw lines, by code page
  std::unique_ptr<StagingFolder> staging_;                     // before the slots: it outlives their files
  std::vector<std::unique_ptr<Slot>> open_;
  ValueIndex<Slot> index_;    // of open_, by value
  ValueIndex<Slot> byBytes_;  // of open_, by the bytes of the value in raw lines
  ValueSet skipped_;          // bytes of values that --only leaves out
  // Closed files whose last line still lacks its break: the last line of
  // an input, so there are few.
  std::set<std::string> lineOpen_;
  uint64_t clock_ = 0;
  int64_t files_ = 0;
  int64_t progress_ = 0;
  bool canceled_ = false;
  bool raw_ = false;      // the lines at hand are bytes of the output's code page
  bool looking_ = false;  // for existing outputs, without writing
  std::vector<std::string> existing_;
  int64_t existingCount_ = 0;
};

bool ColumnRun::made(const std::string& part) const {
  if (staging_) return staging_->has(OutputFileName({}, how_.name, part));
  return std::any_of(open_.begin(), open_.end(), [&](const auto& slot) { return slot->part == part; });
}

void ColumnRun::exists(const std::string& path) {
  if (existing_.size() < kExistingNamed) existing_.push_back(path);
  ++existingCount_;
  if (looking_) return;
  looking_ = true;
  for (auto& slot : open_) {  // their staged parts go with the folder
    slot->gathered.reset();
    slot->gatheredSize = 0;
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
  slot.file =
      filter_ ? std::make_unique<OutputFile>(path) : std::make_unique<OutputFile>(path, staging_->path(slot.name));
  std::optional<LineWriter::Continuation> continuation;
  if (!fresh) continuation = LineWriter::Continuation{lineOpen_.erase(slot.name) > 0};
  slot.writer = std::make_unique<LineWriter>(*slot.file, encoder_, lineBreak_, callbacks_.missingBreak(), callbacks_,
                                             kFlushBytes, continuation);
  if (fresh) header_.write(*slot.writer, lineBreak_);
  slot.writer->setRaw(raw_);
  if (spare_.empty()) {
    slot.gathered = std::make_unique_for_overwrite<char[]>(gatherBytes_);
  } else {
    slot.gathered = std::move(spare_.back());
    spare_.pop_back();
  }
}

void ColumnRun::flushGathered(Slot& slot) {
  if (slot.gatheredSize == 0) return;
  slot.writer->bytes({slot.gathered.get(), slot.gatheredSize});
  slot.gatheredSize = 0;
}

void ColumnRun::close(Slot& slot) {
  if (slot.writer) {
    flushGathered(slot);
    spare_.push_back(std::move(slot.gathered));
    slot.writer->finish();
    if (slot.writer->lineOpen()) lineOpen_.insert(slot.name);
    slot.writer.reset();
    slot.file->close();
    slot.file.reset();
  }
  if (mode_ == Mode::Plan) AddToNote(staging_->path(slot.name), slot.lines);
  slot.lines = 0;
}

__attribute__((noinline)) ColumnRun::Slot& ColumnRun::openFor(std::string_view value) {
  if (open_.size() >= most_) {
    if (!staging_) {
      throw FileError(FileError::Kind::Create, {}, 0,
                      "more than " + std::to_string(most_) + " values: a command for each runs until the end, " +
                          "and the limit of open files leaves room for " + std::to_string(most_) + " at once");
    }
    const auto oldest =
        std::min_element(open_.begin(), open_.end(), [](const auto& a, const auto& b) { return a->used < b->used; });
    close(**oldest);
    index_.erase((*oldest)->value);
    if ((*oldest)->keyedByBytes) byBytes_.erase((*oldest)->bytes);
    std::swap(*oldest, open_.back());
    open_.pop_back();
  }
  ValueNames::Named named = names_.name(value, [this](const std::string& part) { return made(part); });
  if (!only_.empty()) seen_.emplace(value);
  auto slot = std::make_unique<Slot>();
  slot->value = value;
  slot->name = OutputFileName({}, how_.name, named.part);
  slot->part = std::move(named.part);
  if (!named.made) slot->number = ++files_;
  if (!named.clashesWith.empty() && how_.clash) how_.clash(value, named.clashesWith, folder_ + slot->name);
  open(*slot, !named.made);
  Slot& opened = *slot;
  index_.insert(opened.value, &opened);
  open_.push_back(std::move(slot));
  return opened;
}

inline std::string_view ColumnRun::valueOf(std::string_view line, bool raw, int32_t codePage, bool withBreak) {
  std::string_view field;
  bool ascii = false;
  if (raw && !cp::IsUtf8(codePage)) {
    if (KeepsAscii(codePage) &&
        PlainField(withBreak ? WithoutBreak(line) : line, how_.field, how_.delimiter, field, ascii) && ascii) {
      return field;
    }
    line = decode(line, codePage);
  }
  const std::string_view record = withBreak ? WithoutBreak(line) : line;
  if (PlainField(record, how_.field, how_.delimiter, field, ascii)) return field;
  key_.clear();
  field_.appendKey(record, key_);
  return KeyFields::FirstValue(key_.data());
}

__attribute__((noinline)) std::string_view ColumnRun::decode(std::string_view line, int32_t codePage) {
  std::unique_ptr<PieceDecoder>& decoder = decoders_[codePage];
  if (!decoder) decoder = std::make_unique<PieceDecoder>(codePage);
  return decoder->decode(line);  // a line with its break is a piece of its own
}

inline ColumnRun::Slot* ColumnRun::slotFor(std::string_view value) {
  if (!only_.empty() && !only_.contains(value)) return nullptr;
  Slot* slot = index_.find(value);
  if (!slot) slot = &openFor(value);
  slot->used = ++clock_;
  ++slot->lines;
  return slot;
}

inline ColumnRun::Slot* ColumnRun::slotForBytes(std::string_view bytes, int32_t codePage) {
  Slot* slot = byBytes_.find(bytes);
  if (!slot && !(slot = openForBytes(bytes, codePage))) return nullptr;
  slot->used = ++clock_;
  ++slot->lines;
  return slot;
}

__attribute__((noinline)) ColumnRun::Slot* ColumnRun::openForBytes(std::string_view bytes, int32_t codePage) {
  if (!skipped_.empty() && skipped_.contains(bytes)) return nullptr;
  const std::string_view value = decode(bytes, codePage);  // between delimiters: a piece of its own
  if (!only_.empty() && !only_.contains(value)) {
    if (skipped_.size() >= kMostSkipped) skipped_.clear();
    skipped_.emplace(bytes);
    return nullptr;
  }
  Slot* slot = index_.find(value);
  if (!slot) slot = &openFor(value);
  // Other bytes of the same text (a character with two codes) find the
  // file through its text, each time.
  if (!slot->keyedByBytes) {
    slot->bytes = bytes;
    slot->keyedByBytes = true;
    byBytes_.insert(slot->bytes, slot);
  }
  return slot;
}

void ColumnRun::pass() {
  // Lines that the output takes as they were read come raw, and are
  // written so; their fields are read as text.
  const std::string_view lineBreak = mode_ == Mode::Write ? std::string_view(lineBreak_) : "\n";
  const bool ownBreaks = lineBreak.empty();
  const std::unique_ptr<LineSource> source = lines_.open(codePage_, lineBreak, ownBreaks);
  header_.read(*source, headerLines_, lineBreak);
  int64_t reported = -1;
  while (source->ready()) {
    if (source->bytesDone() >= 0 && source->bytesDone() != reported) {
      reported = source->bytesDone();
      callbacks_.bytesRead(reported, source->bytesTotal());
    }
    const int64_t count = source->left();
    // What ends every line of a block whose bytes the output takes as they
    // are, breaks and all, when they all end alike.
    const uint8_t ends = source->copyable() && !source->records() ? source->blockEnds() : line_ends::Cr;
    const char endOfLine = !lineBreak.empty()            ? lineBreak.back()
                           : (ends & line_ends::Cr) == 0 ? '\n'
                           : ends == line_ends::Cr       ? '\r'
                                                         : 0;
    if (source->copyable() && !source->records() && endOfLine != 0) {
      // Each line is cut straight from the block and goes with its break;
      // its value is looked up by its bytes, decoded once for its name.
      const int32_t codePage = source->inputCodePage();
      const bool fieldsInBytes = FieldsInBytes(codePage, how_.delimiter);
      const bool text = cp::IsUtf8(codePage);
      const std::string_view bytes = source->takeBlock();
      const char* p = bytes.data();
      const char* const end = p + bytes.size();
      for (int64_t j = 0; j < count; ++j) {
        const auto* e = static_cast<const char*>(std::memchr(p, endOfLine, static_cast<size_t>(end - p)));
        if (!e) source->changed();
        const std::string_view line(p, static_cast<size_t>(e + 1 - p));
        p = e + 1;
        std::string_view field;
        bool ascii = false;
        Slot* slot = nullptr;
        if (fieldsInBytes && PlainField(WithoutBreak(line), how_.field, how_.delimiter, field, ascii)) {
          slot = text ? slotFor(field) : slotForBytes(field, codePage);
        } else {
          slot = slotFor(valueOf(line, true, codePage, true));
        }
        if (!slot || !slot->gathered) continue;
        if (slot->gatheredSize + line.size() > gatherBytes_) {
          flushGathered(*slot);
          if (line.size() > gatherBytes_) {
            slot->writer->bytes(line);
            continue;
          }
        }
        std::memcpy(slot->gathered.get() + slot->gatheredSize, line.data(), line.size());
        slot->gatheredSize += line.size();
      }
    } else {
      // Written line by line: what was gathered goes first.
      for (auto& slot : open_) {
        if (slot->writer) flushGathered(*slot);
      }
      bool raw = false;
      const auto lines = source->take(count, raw);
      const int32_t codePage = raw ? source->inputCodePage() : cp::Utf8;
      if (raw != raw_) {
        raw_ = raw;
        for (auto& slot : open_) {
          if (slot->writer) slot->writer->setRaw(raw);
        }
      }
      for (const std::string_view line : lines) {
        Slot* slot = slotFor(valueOf(line, raw, codePage, ownBreaks));
        if (slot && slot->writer) slot->writer->line(line);
      }
      // The lines live in the source's batch until the next is read.
      for (auto& slot : open_) {
        if (slot->writer) slot->writer->release();
      }
    }
    callbacks_.progress(progress_ += count);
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
  for (auto& slot : open_) slots.push_back(slot.get());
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
    const ColumnResult counted =
        ColumnRun(ColumnRun::Mode::Count, lines, limited, headerLines, callbacks, encoding).run();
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

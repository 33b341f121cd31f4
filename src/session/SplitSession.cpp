/*
 * Loads input files into a session in one of two forms: decoded whole into a line list, or only
 * surveyed, with the surveys kept so later passes can read the files block by block. readOne is
 * the single path through which both load and holdText read a file, and it reports each result to
 * LoadEvents. The session state is lines_, inputs_, surveys_, spool_, reversedAfter_ and
 * headerLines_. withWorkingLines chooses which of them serves as the lines, so a reorder on disk,
 * a reverse in place, a held text and a plain survey all feed the same split, plan and column
 * functions. takeHeader and reorderOnDisk must agree on how header lines are counted in whichever
 * form is current.
 */
#include "session/SplitSession.h"

#include <algorithm>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "decoding/CheckCCode.h"
#include "decoding/CsvRecords.h"
#include "decoding/FileSystemCalls.h"
#include "decoding/TextFileError.h"
#include "workspace/Compare.h"
#include "split/LineStream.h"
#include "split/HeldLines.h"
#include "split/ReversedLines.h"
#include "split/SurveyedLines.h"
#include "workspace/ExternalReorder.h"
#include "workspace/ReadMemory.h"
#include "workspace/TempFile.h"

namespace varnopel {

namespace {

// Passes everything on, and notes in the session when a file is written.
class SessionCallbacks : public SplitCallbacks {
 public:
  // `markAdded`: UTF-8 read without a mark is written with one.
  SessionCallbacks(SplitOptions& options, SplitObserver& observer, int32_t& codePage, bool markAdded,
                   std::string missingBreak)
      : options_(options),
        observer_(observer),
        codePage_(codePage),
        markAdded_(markAdded),
        missingBreak_(std::move(missingBreak)) {}

  void fileStarted(int64_t k, int64_t files) override { observer_.fileStarted(k, files); }
  bool isChecked(int64_t k) override { return options_.isChecked(k); }
  void fileSkipped(int64_t k) override { observer_.fileSkipped(k); }
  bool dealOut() override { return options_.dealOut(); }
  std::string pathFor(int64_t k) override { return options_.pathFor(k); }
  bool overwriteWithoutAsking() override { return options_.overwriteWithoutAsking(); }
  OverwriteAnswer askOverwrite(const std::string& path) override { return options_.askOverwrite(path); }
  void overwriteAll() override { options_.overwriteAll(); }
  // codePage_ is a reference to the session's own code page, so the change outlives the split. For
  // example, with UTF-8 input without a mark and output that adds one, the first write turns the
  // code page into Utf8Bom, and a later Mark::Keep then keeps the mark.
  void fileWriting(int64_t k) override {
    // Once a file has the mark the input lacked, the input's code page
    // reads as UTF-8 with a mark.
    if (markAdded_ && codePage_ == cp::Utf8) codePage_ = cp::Utf8Bom;
    observer_.fileWriting(k);
  }
  std::string lineBreak() override { return options_.lineBreak(); }
  std::string missingBreak() override { return missingBreak_; }
  void progress(int64_t value) override { observer_.progress(value); }
  void bytesRead(int64_t done, int64_t total) override { observer_.bytesRead(done, total); }
  bool canceled() override { return observer_.canceled(); }
  void keepResponsive() override { observer_.keepResponsive(); }
  void fileWritten(int64_t k, const std::string& path, int64_t lines) override {
    observer_.fileWritten(k, path, lines);
  }

 private:
  // Held by reference, so the objects must outlive these callbacks; in runByColumn both refer to
  // the same callbacks object.
  SplitOptions& options_;
  SplitObserver& observer_;
  int32_t& codePage_;
  bool markAdded_;
  std::string missingBreak_;
};

// Why a file the reader gave up on cannot be opened or read, as the system
// says it: the reader's error carries words only. 0 when the file opens and
// its first byte reads, so that the text itself was at fault.
int SystemErrorOf(const std::string& path) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer.
  const FileSystemCalls& calls = CurrentFileSystemCalls();
  const int fd = calls.open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
  // A failed open gives its errno directly, so a missing file or a permission error is reported as
  // such.
  if (fd < 0) return errno;
  int error = 0;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;
  } else if (S_ISREG(st.st_mode)) {
    // Only a regular file gets the one-byte read; other kinds, such as a FIFO or a device, report
    // 0 unless fstat itself failed.
    char byte = 0;
    if (calls.read(fd, &byte, 1) < 0) error = errno;
  }
  calls.close(fd);
  return error;
}

}  // namespace

// The sort is stable, so names that compare equal keep the order they were given in; compare
// returns a negative value when a sorts before b.
void SplitSession::SortNames(std::vector<std::string>& names, SortOrder order) {
  const auto compare = order == SortOrder::Numeric ? CompareLogical : CompareOrdinal;
  std::stable_sort(names.begin(), names.end(),
                   [compare](const std::string& a, const std::string& b) { return compare(a, b) < 0; });
}

// Resets every form of held lines together; reversedAfter_ at -1 means the surveyed inputs are not
// read backwards.
void SplitSession::clear() {
  lines_.clear();
  heldAsBytes_ = false;
  spool_.reset();
  inputs_.clear();
  surveys_.clear();
  held_ = false;
  headerLines_ = 0;
  reversedAfter_ = -1;
}

// Reads or surveys one file and appends it; false when it failed, with
// `stop` set when loading is to end there.
bool SplitSession::readOne(const std::string& path, LoadEvents& events, size_t index, size_t count, bool& stop) {
  // keepAlive is handed to the reader and the survey, which run it after every block.
  const std::function<void()> keepAlive = [&events] { events.keepAlive(); };
  ReadFailure failure;
  try {
    InputFile input;
    input.path = path;
    // When the text is held, the file is decoded whole into lines_; otherwise only its survey is
    // kept, in surveys_.
    if (textHeld()) {
      DecodedFile file = ReadTextFile(path, codePage_, lineBreak_, keepAlive);
      const std::string_view text = file.text ? file.text->view() : std::string_view();
      // Copied before the next lines may overwrite file.lineBreak, so that the text lines are
      // still counted by the file's own break.
      const std::string fileBreak = file.lineBreak;
      // 0 outside CSV; otherwise the given delimiter, or one sniffed from the decoded text.
      const char delimiter = !csv_ ? 0 : delimiter_ != 0 ? delimiter_ : CsvRecords::SniffDelimiter(text);
      // When the code page is above 0, the break that RecordBreak finds between records replaces
      // the detected one, in both the session and the file entry.
      if (csv_ && file.codePage > 0) {
        lineBreak_ = file.lineBreak = CsvRecords::RecordBreak(text, file.lineBreak, delimiter);
      }
      input.codePage = file.codePage;
      input.lineBreak = file.lineBreak;
      input.notText = file.notText;
      input.lines = lines_.appendText(std::move(file.text), lineBreak_, keepAlive, csv_, delimiter);
      if (csv_) {
        // Lines as the file's own line break cuts them, not the records' break.
        input.records = input.lines;
        input.lines = 0;
        ForEachLine(text, fileBreak, [&input](size_t, size_t) { ++input.lines; });
      }
    } else {
      TextSurvey survey = SurveyTextFile(path, codePage_, lineBreak_, keepAlive, csv_, delimiter_);
      input.codePage = survey.codePage;
      input.lineBreak = survey.lineBreak;
      input.notText = survey.notText;
      // textLines counts lines by the file's break even for CSV; survey.lines counts the entries,
      // which are the records.
      input.lines = static_cast<size_t>(survey.textLines);
      if (csv_) input.records = static_cast<size_t>(survey.lines);
      surveys_.push_back(std::move(survey));
    }
    inputs_.push_back(input);
    events.fileLoaded(index, count, inputs_.back());
    return true;
  } catch (const std::bad_alloc&) {
    failure.megabytesNeeded = MegabytesToRead(path);
    failure.reason =
        "it needs about " + std::to_string(failure.megabytesNeeded) + " MB of memory, and that much is not available";
  } catch (const std::exception& e) {  // TextFileError, a line of 4 GiB
    failure.reason = e.what();
    // The file is reopened to tell whether the system or the text caused the failure.
    failure.error = SystemErrorOf(path);
  }
  // readOne returns false either way; the handler's answer only decides whether loading goes on.
  stop = !events.fileFailed(index, count, path, failure);
  return false;
}

size_t SplitSession::load(const std::vector<std::string>& paths, LoadEvents& events, bool freshEncoding) {
  size_t loaded = 0;
  for (size_t i = 0; i < paths.size(); ++i) {
    events.fileStarting(i + 1, paths.size(), paths[i]);
    // The detection of each file then starts from Shift_JIS and CRLF instead of the result of the
    // file before it, because codePage_ and lineBreak_ go in and out of the readers by reference.
    if (freshEncoding) {
      codePage_ = cp::ShiftJis;
      lineBreak_ = "\r\n";
    }
    bool stop = false;
    // Counts successes only; a failed file that does not stop loading is left out of both the
    // count and inputs_.
    if (readOne(paths[i], events, i + 1, paths.size(), stop)) ++loaded;
    if (stop) break;
  }
  return loaded;
}

void SplitSession::reread(const std::vector<std::string>& order, LoadEvents& events) {
  clear();
  load(order, events);
}

// Adds MegabytesToRead over all the paths and compares the total with what the system reports as
// available.
SplitSession::MemoryNeed SplitSession::MemoryToHold(const std::vector<std::string>& paths) {
  MemoryNeed need;
  for (const std::string& path : paths) need.neededMegabytes += MegabytesToRead(path);
  need.availableMegabytes = MegabytesAvailable();
  return need;
}

SplitSession::MemoryNeed SplitSession::memoryToHold() const {
  // Text already held needs nothing more, so the need is all zeros.
  if (textHeld()) return {};
  std::vector<std::string> paths;
  for (const InputFile& input : inputs_) paths.push_back(input.path);
  return MemoryToHold(paths);
}

namespace {

// The bytes of a file from `from` on, as they are.
ByteBuffer ReadBytes(const TextSurvey& survey, size_t& size) {
  const int fd = ::open(survey.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw TextFileError(std::string("cannot open: ") + std::strerror(errno));
  // The byte-order mark is skipped: reading starts at textStart and ends at the size recorded by
  // the survey. For example, a 1003-byte file with a UTF-8 mark gives 1000 bytes.
  size = static_cast<size_t>(survey.size - survey.textStart);
  // At least one byte is allocated, so an empty text still gets a buffer.
  ByteBuffer bytes = AllocateBytes(std::max<size_t>(size, 1));
  size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, bytes.get() + done, size - done, survey.textStart + static_cast<int64_t>(done));
    if (got < 0 && errno == EINTR) continue;
    // A read of 0 before size is reached means the file became shorter than the survey found; it
    // is reported as changed rather than as a system error.
    if (got <= 0) {
      const int error = got < 0 ? errno : 0;
      ::close(fd);
      throw TextFileError(error ? std::string("cannot read: ") + std::strerror(error) : "changed since it was read");
    }
    done += static_cast<size_t>(got);
  }
  ::close(fd);
  return bytes;
}

}  // namespace

bool SplitSession::holdText(LoadEvents& events, bool asBytes) {
  if (textHeld()) return true;
  const int32_t code = surveys_.empty() ? 0 : surveys_.front().codePage;
  // Bytes are moved only when every survey has the first survey's code page, MovesAsBytes allows
  // it for the output code page, and the file is unchanged since it was surveyed; otherwise the
  // files are decoded again.
  asBytes = asBytes && !surveys_.empty() && std::all_of(surveys_.begin(), surveys_.end(), [&](const TextSurvey& s) {
              return s.codePage == code && MovesAsBytes(s, outputCodePage()) && SurveyStillHolds(s);
            });
  if (asBytes) {
    // Line ends are the same bytes in every such code page, so the bytes
    // cut into the lines the decoded text would give.
    LineList lines;
    for (size_t i = 0; i < surveys_.size(); ++i) {
      events.fileStarting(i + 1, surveys_.size(), surveys_[i].path);
      try {
        size_t size = 0;
        ByteBuffer bytes = ReadBytes(surveys_[i], size);
        // Each file's bytes are cut by that file's own surveyed line break.
        lines.appendText(std::make_shared<TextChunk>(std::move(bytes), 0, size), surveys_[i].lineBreak,
                         [&events] { events.keepAlive(); });
      } catch (const std::exception& e) {
        ReadFailure failure;
        failure.reason = e.what();
        events.fileFailed(i + 1, surveys_.size(), surveys_[i].path, failure);
        // Returning here leaves lines_, held_ and heldAsBytes_ as they were, so the session stays
        // in its surveyed form.
        return false;
      }
    }
    lines_ = std::move(lines);
    held_ = true;
    heldAsBytes_ = true;
    return true;
  }
  // Read into a session of its own, so that a failure changes nothing here.
  SplitSession held;
  held.csv_ = csv_;
  held.delimiter_ = delimiter_;
  held.codePage_ = codePage_;
  held.lineBreak_ = lineBreak_;
  for (size_t i = 0; i < inputs_.size(); ++i) {
    events.fileStarting(i + 1, inputs_.size(), inputs_[i].path);
    bool stop = false;
    // The first failure ends holding, whatever fileFailed answers, and nothing is moved into this
    // session.
    if (!held.readOne(inputs_[i].path, events, i + 1, inputs_.size(), stop)) return false;
  }
  lines_ = std::move(held.lines_);
  inputs_ = std::move(held.inputs_);
  codePage_ = held.codePage_;
  lineBreak_ = held.lineBreak_;
  held_ = true;
  return true;
}

// False for a session with no surveys, even when it holds text.
bool SplitSession::bytesAreText() const {
  return !surveys_.empty() &&
         std::all_of(surveys_.begin(), surveys_.end(), [](const TextSurvey& s) { return cp::IsUtf8(s.codePage); });
}

int64_t SplitSession::reorderMemory() const {
  // A budget set explicitly wins. Otherwise it is half the available megabytes, with a floor of 16
  // MiB, or 1 GiB when availability is unknown (negative). For example, 3000 MB available gives
  // 1500 MiB, and 20 MB gives 16 MiB.
  if (reorderMemory_ > 0) return reorderMemory_;
  const int64_t available = MegabytesAvailable();
  constexpr int64_t kMiB = int64_t{1} << 20;
  return available < 0 ? int64_t{1} << 30 : std::max<int64_t>(16, available / 2) * kMiB;
}

std::string SplitSession::tempFolder() const { return tempFolder_.empty() ? TempFile::DefaultFolder() : tempFolder_; }

bool SplitSession::reordersInMemory() const {
  if (textHeld()) return true;
  // Lines reordered past memory stay there: holding would read them afresh.
  if (spool_ || reversedAfter_ >= 0) return false;
  // The megabytes needed are turned into bytes before they are compared with the byte budget.
  return memoryToHold().neededMegabytes * (int64_t{1} << 20) <= reorderMemory();
}

template <class Run>
auto SplitSession::withWorkingLines(const std::vector<std::string_view>& header, Run&& run) const {
  // The spool comes first because, after a reorder on disk, it stands in for the inputs. The
  // header count comes from the spool's own header, from headerLines_ for surveys, or from the
  // given header for held lines.
  if (spool_) return run(*spool_, static_cast<int64_t>(spool_->header().size()));
  if (!textHeld() && reversedAfter_ >= 0) return run(ReversedLines(surveys_, reversedAfter_), headerLines_);
  if (!textHeld()) return run(SurveyedLines(surveys_), headerLines_);
  return run(HeldLines(lines_, header, heldAsBytes_), static_cast<int64_t>(header.size()));
}

int64_t SplitSession::reorderOnDisk(DiskStep step, SortOrder order, std::mt19937_64& random,
                                    const std::function<bool(int64_t, int64_t)>& poll, const KeyFields* key) {
  // A first reverse without a spool only sets reversedAfter_, keeping the header lines in front.
  // Any later reverse finds reversedAfter_ at 0 or above and goes to disk through ReversedLines.
  if (step == DiskStep::Reverse && !spool_ && reversedAfter_ < 0) {
    // The inputs are read backwards where they lie: no temporary file.
    reversedAfter_ = headerLines_;
    return 0;
  }
  return withWorkingLines({}, [&](const WorkingLines& from, int64_t headerCount) {
    return reorderOnDisk(from, headerCount, step, order, random, poll, key);
  });
}

int64_t SplitSession::reorderOnDisk(const WorkingLines& from, int64_t headerCount, DiskStep step, SortOrder order,
                                    std::mt19937_64& random, const std::function<bool(int64_t, int64_t)>& poll,
                                    const KeyFields* key) {
  const int64_t n = from.count() - headerCount;
  // Reverse, shuffle and removal move the input's own bytes where the
  // output is in its code page (see MovesAsBytes); sorts and keys need the
  // text, as do bytes of several code pages: the working text then, which
  // the split writes back in the output's code page.
  int32_t code = cp::NotText;
  const bool textNeeded = key || step == DiskStep::SortAscending || step == DiskStep::SortDescending;
  if (!textNeeded && spool_) {
    code = spool_->codePage();
  } else if (!textNeeded && !surveys_.empty() &&
             std::all_of(surveys_.begin(), surveys_.end(), [&](const TextSurvey& s) {
               return s.codePage == surveys_.front().codePage && MovesAsBytes(s, outputCodePage());
             })) {
    code = surveys_.front().codePage;
  }
  std::vector<std::string> header;
  // A source of the lines after the header; the first one read gives it.
  const auto open = [&] {
    std::unique_ptr<LineSource> source = from.open(code, {}, true);
    const bool first = header.empty();
    for (int64_t left = headerCount; left > 0 && source->ready();) {
      bool raw = false;
      const auto lines = source->take(left, raw);
      if (first) header.insert(header.end(), lines.begin(), lines.end());
      left -= static_cast<int64_t>(lines.size());
    }
    return source;
  };
  const std::unique_ptr<LineSource> in = open();
  int64_t bytes = 0;
  if (spool_) {
    for (const auto& part : spool_->parts()) bytes += part->bytes();
  } else {
    // Decoded text may take twice the bytes of a double-byte code page.
    for (const TextSurvey& survey : surveys_)
      bytes += survey.size * (code != cp::NotText || cp::IsUtf8(survey.codePage) ? 1 : 2);
  }
  const ReorderBudget budget{reorderMemory(), tempFolder(), poll};
  int64_t removed = 0;
  LineParts parts;
  switch (step) {
    case DiskStep::Reverse: parts = ReverseExternally(*in, n, budget); break;
    case DiskStep::Shuffle: parts = ShuffleExternally(*in, n, bytes, random, budget); break;
    case DiskStep::SortAscending: parts = SortExternally(*in, n, order, false, budget, key); break;
    case DiskStep::SortDescending: parts = SortExternally(*in, n, order, true, budget, key); break;
    case DiskStep::Dedup:
    case DiskStep::DedupKeepingOrder: {
      // Dedup reads the lines twice, from in and from a fresh source, each past the header.
      parts = DedupExternally(*in, *open(), n, bytes, budget, removed, key);
      if (step == DiskStep::Dedup) {
        // As the removal in memory leaves them: the reverse of first occurrence.
        const SpooledLines kept({}, std::move(parts), false, code);
        const std::unique_ptr<LineSource> again = kept.open(code, {}, true);
        parts = ReverseExternally(*again, n - removed, budget);
      }
      break;
    }
  }
  const bool escapes = from.mayHoldEscapes();
  // The spool replaces whatever served as the lines before; reversedAfter_ is reset because the
  // spool now carries the order.
  spool_ = std::make_unique<SpooledLines>(std::move(header), std::move(parts), escapes, code);
  reversedAfter_ = -1;
  return removed;
}

std::string SplitSession::firstLine() const {
  if (textHeld()) return lines_.empty() ? std::string() : std::string(lines_[0]);
  return withWorkingLines({}, [](const WorkingLines& lines, int64_t) {
    // NotText with "\n" gives the line decoded.
    const std::unique_ptr<LineSource> source = lines.open(cp::NotText, "\n", false);
    if (!source->ready()) return std::string();
    bool raw = false;
    return std::string(source->take(1, raw).front());
  });
}

int64_t SplitSession::lineCount() const {
  if (textHeld()) return static_cast<int64_t>(lines_.count());
  // The spool's header lines are not counted as lines.
  if (spool_) return spool_->count() - static_cast<int64_t>(spool_->header().size());
  int64_t n = 0;
  for (const TextSurvey& s : surveys_) n += s.lines;
  // Header lines taken from surveyed inputs are only counted here; they stay in the files.
  return n - headerLines_;
}

void SplitSession::forEachLine(const std::function<void(std::string_view)>& visit) const {
  if (textHeld()) {
    for (size_t i = 0; i < lines_.count(); ++i) visit(lines_[i]);
    return;
  }
  // Output in UTF-8 without a mark: every line comes decoded.
  withWorkingLines({}, [&](const WorkingLines& lines, int64_t skip) {
    const std::unique_ptr<LineSource> source = lines.open(cp::NotText, "\n", false);
    while (source->ready()) {
      bool raw = false;
      // take can return fewer lines than left(), so the loop repeats while the source is ready.
      // The first skip lines are the header and are not visited.
      for (const std::string_view line : source->take(source->left(), raw)) {
        if (skip > 0) --skip;
        else visit(line);
      }
    }
  });
}

std::vector<std::string> SplitSession::changedInputs() const {
  std::vector<std::string> changed;
  if (spool_) return changed;  // the lines are no longer read from the inputs
  for (const TextSurvey& s : surveys_) {
    if (!SurveyStillHolds(s)) changed.push_back(s.path);
  }
  return changed;
}

std::vector<std::string_view> SplitSession::takeHeader(size_t k) {
  if (spool_) {
    spool_->takeHeader(static_cast<int64_t>(k));
    return {};
  }
  if (!textHeld()) {
    // lineCount already subtracts the earlier header lines, so the total never passes the line
    // count. For example, with 10 lines, taking 4 and then 8 gives headerLines_ 4 and then 10.
    headerLines_ += std::min<int64_t>(static_cast<int64_t>(k), lineCount());
    return {};
  }
  k = std::min(k, lines_.count());
  std::vector<std::string_view> header;
  for (size_t i = 0; i < k; ++i) header.push_back(lines_[i]);
  // The lines taken as header leave lines_ here, so the count of held lines excludes them.
  lines_.lines().erase(lines_.lines().begin(), lines_.lines().begin() + static_cast<std::ptrdiff_t>(k));
  return header;
}

std::string SplitSession::outputLineBreak(LineBreakChoice choice) const {
  switch (choice) {
    // With no detected line break, Same falls back to CRLF; Keep gives "" instead.
    case LineBreakChoice::Same: return lineBreak_.empty() ? "\r\n" : lineBreak_;
    case LineBreakChoice::Cr: return "\r";
    case LineBreakChoice::Lf: return "\n";
    case LineBreakChoice::Keep: return "";
    case LineBreakChoice::CrLf: break;
  }
  return "\r\n";
}

OutputEncoding SplitSession::outputEncoding() const {
  const int32_t codePage = outputCodePage();
  switch (outputMark_) {
    case Mark::Default: break;
    case Mark::Keep:
      // Keep writes a mark only when the input was UTF-8 with a mark or either UTF-16.
      return {codePage, codePage_ == cp::Utf8Bom || codePage_ == cp::Utf16LE || codePage_ == cp::Utf16BE};
    case Mark::With: return {codePage, true};
    case Mark::Without: return {codePage, false};
  }
  return OutputEncoding(codePage);
}

SizePlan SplitSession::planBySize(int64_t limit, std::string_view lineBreak,
                                  const std::vector<std::string_view>& header, const KeepAlive& keepAlive) const {
  // The break to add after a last line that has none.
  const std::string missing = outputLineBreak(LineBreakChoice::Same);
  return withWorkingLines(header, [&](const WorkingLines& lines, int64_t headerLines) {
    return PlanBySize(lines, headerLines, outputEncoding(), lineBreak, missing, limit, keepAlive);
  });
}

UnwritableText SplitSession::findUnwritable(const std::vector<std::string_view>& header,
                                            const KeepAlive& keepAlive) const {
  // Surveyed text, and text held only as bytes, are checked from the files; decoded held text is
  // checked in lines_.
  if (!textHeld() || heldAsBytes_) return FindUnwritable(surveys_, outputCodePage(), keepAlive);
  return FindUnwritable(lines_, inputs_, csv_, header, outputCodePage(), keepAlive);
}

SplitResult SplitSession::run(const SplitPlan& plan, SplitOptions& options, SplitObserver& observer,
                              const std::vector<std::string_view>& header) {
  const OutputEncoding encoding = outputEncoding();
  // A mark counts as added only when the output keeps the input code page, the input was UTF-8
  // without a mark, and the encoding writes one.
  const bool markAdded = outputCodePage_ == kInputCodePage && codePage_ == cp::Utf8 && encoding.mark;
  SessionCallbacks session(options, observer, codePage_, markAdded, outputLineBreak(LineBreakChoice::Same));
  return withWorkingLines(header, [&](const WorkingLines& lines, int64_t headerLines) {
    return RunSplit(lines, encoding, plan, headerLines, session);
  });
}

ColumnResult SplitSession::runByColumn(const ColumnSplit& how, SplitCallbacks& callbacks,
                                       const std::vector<std::string_view>& header) {
  const OutputEncoding encoding = outputEncoding();
  const bool markAdded = outputCodePage_ == kInputCodePage && codePage_ == cp::Utf8 && encoding.mark;
  // The same callbacks object serves as both the options and the observer.
  SessionCallbacks session(callbacks, callbacks, codePage_, markAdded, outputLineBreak(LineBreakChoice::Same));
  return withWorkingLines(header, [&](const WorkingLines& lines, int64_t headerLines) {
    return RunColumnSplit(lines, encoding, how, headerLines, session);
  });
}

ColumnResult SplitSession::planByColumn(const ColumnSplit& how, SplitCallbacks& callbacks,
                                        const std::function<void(const std::string& path, int64_t lines)>& visit,
                                        const std::vector<std::string_view>& header) const {
  // Plans only: no SessionCallbacks wraps the callbacks, so the session's code page is never
  // changed here.
  return withWorkingLines(header, [&](const WorkingLines& lines, int64_t headerLines) {
    return PlanColumnSplit(lines, how, headerLines, callbacks, visit);
  });
}

}  // namespace varnopel

#include "split/SplitRun.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "decoding/CodePage.h"
#include "split/HeaderLines.h"
#include "split/HeldLines.h"
#include "split/LineWriter.h"
#include "split/OutputEncoder.h"
#include "split/OutputFile.h"

namespace varnopel {

namespace {

// At most this many files are open at once when dealing; more are dealt in
// several passes over the input.
constexpr int64_t kOpenFiles = 256;

class Run {
 public:
  Run(const WorkingLines& lines, OutputEncoding encoding, const SplitPlan& plan, int64_t n, SplitOptions& options,
      SplitObserver& observer)
      : lines_(lines),
        codePage_(encoding.codePage),
        plan_(plan),
        n_(n),
        options_(options),
        observer_(observer),
        encoder_(encoding, lines.mayHoldEscapes()) {}

  SplitResult blocks(int64_t headerLines);
  SplitResult dealt(int64_t headerLines);

 private:
  std::unique_ptr<LineSource> stream() {
    // An empty break: each line keeps the one it was read with.
    auto s = lines_.open(codePage_, lineBreak_, lineBreak_.empty());
    reported_ = -1;
    return s;
  }
  bool ready(LineSource& s) {
    if (!s.ready()) return false;
    if (s.bytesDone() >= 0 && s.bytesDone() != reported_) {
      reported_ = s.bytesDone();
      observer_.bytesRead(s.bytesDone(), s.bytesTotal());
    }
    return true;
  }
  void readHeader(LineSource& s, int64_t count) { header_.read(s, count, lineBreak_); }
  void writeHeader(LineWriter& w) { header_.write(w, lineBreak_); }
  // Passes over `count` lines.
  void skip(LineSource& s, int64_t count);
  // Writes `count` lines, polling for a cancel after each; returns those written.
  int64_t copy(LineSource& s, LineWriter& w, int64_t count);

  const WorkingLines& lines_;
  int32_t codePage_;
  const SplitPlan& plan_;
  int64_t n_;
  SplitOptions& options_;
  SplitObserver& observer_;
  OutputEncoder encoder_;
  std::string lineBreak_;
  HeaderLines header_;
  int64_t progress_ = 0;
  int64_t reported_ = -1;
};

void Run::skip(LineSource& s, int64_t count) {
  while (count > 0 && ready(s)) {
    if (s.left() <= count) {
      count -= s.left();
      s.pass();
    } else {
      bool raw = false;
      count -= static_cast<int64_t>(s.take(count, raw).size());
    }
  }
}

int64_t Run::copy(LineSource& s, LineWriter& w, int64_t count) {
  int64_t written = 0;
  while (written < count && ready(s)) {
    if (s.left() <= count - written && s.copyable()) {
      const int64_t lines = s.left();
      s.copyTo(w);
      written += lines;
      observer_.progress(progress_ += lines);
      if (observer_.canceled()) return written;
      continue;
    }
    bool raw = false;
    const auto lines = s.take(count - written, raw);
    w.setRaw(raw);
    // Cancel is heard after every line, the line at hand kept; the lines
    // up to there go to the writer at once, so that it can gather lines a
    // reordering scattered. They live in the source's batch until the next
    // is read.
    size_t taken = 0;
    bool canceled = false;
    while (taken < lines.size() && !canceled) {
      ++taken;
      observer_.progress(++progress_);
      canceled = observer_.canceled();
    }
    w.lines(lines.first(taken));
    w.release();
    written += static_cast<int64_t>(taken);
    if (canceled) return written;
  }
  return written;
}

SplitResult Run::blocks(int64_t headerLines) {
  SplitResult result;
  const int64_t F = plan_.files;
  std::unique_ptr<LineSource> s;
  int64_t start = 0;
  int64_t k = 0;
  do {
    ++k;
    observer_.fileStarted(k, F);
    // The line break is read for every file: the window's menu may change
    // it while the run goes on, and the next file takes the new one.
    if (!s) {
      lineBreak_ = options_.lineBreak();
      s = stream();
      readHeader(*s, headerLines);
    } else if (std::string now = options_.lineBreak(); now != lineBreak_) {
      lineBreak_ = std::move(now);
      s->setBreak(lineBreak_, lineBreak_.empty());
    }
    const bool written = options_.isChecked(k);
    int64_t planned = start;
    const int64_t wanted = PlannedLineCount(plan_, n_, k, false, written, planned);
    if (!written) {
      observer_.fileSkipped(k);
      skip(*s, std::min(planned, n_) - std::min(start, n_));
      progress_ += planned - start;
      start = planned;
      observer_.progress(progress_);
      continue;
    }
    const std::string path = options_.pathFor(k);
    if (!MayWrite(path, options_, result)) {
      if (result.canceled) return result;
      skip(*s, wanted);
      progress_ += wanted;
      observer_.progress(progress_);
      start += wanted;
    } else {
      observer_.fileWriting(k);
      OutputFile file(path);
      LineWriter writer(file, encoder_, lineBreak_, options_.missingBreak(), observer_);
      writeHeader(writer);
      const int64_t count = copy(*s, writer, wanted);
      writer.finish();
      file.commit();
      ++result.filesWritten;
      observer_.fileWritten(k, path, count);
      start += count;
    }
    if (observer_.canceled()) {
      result.canceled = true;
      return result;
    }
  } while (k < F);
  return result;
}

SplitResult Run::dealt(int64_t headerLines) {
  SplitResult result;
  const int64_t F = plan_.files;
  // Every question first: the files are written side by side.
  std::vector<std::string> paths(static_cast<size_t>(F));
  for (int64_t k = 1; k <= F; ++k) {
    observer_.fileStarted(k, F);
    if (!options_.isChecked(k)) {
      observer_.fileSkipped(k);
      continue;
    }
    std::string path = options_.pathFor(k);
    if (MayWrite(path, options_, result)) paths[static_cast<size_t>(k - 1)] = std::move(path);
    if (result.canceled) return result;
  }
  lineBreak_ = options_.lineBreak();
  for (int64_t first = 0; first < F; first += kOpenFiles) {
    const int64_t last = std::min(F, first + kOpenFiles);
    const int64_t open = last - first;
    const size_t flush = std::clamp<size_t>((size_t{32} << 20) / static_cast<size_t>(open), 64 << 10, 1 << 20);
    std::vector<std::unique_ptr<OutputFile>> files(static_cast<size_t>(open));
    std::vector<std::unique_ptr<LineWriter>> writers(static_cast<size_t>(open));
    std::vector<int64_t> counts(static_cast<size_t>(open), 0);
    bool any = false;
    for (int64_t k = first; k < last; ++k) {
      const std::string& path = paths[static_cast<size_t>(k)];
      if (path.empty()) continue;
      observer_.fileWriting(k + 1);
      const size_t at = static_cast<size_t>(k - first);
      files[at] = std::make_unique<OutputFile>(path);
      writers[at] =
          std::make_unique<LineWriter>(*files[at], encoder_, lineBreak_, options_.missingBreak(), observer_, flush);
      any = true;
    }
    if (!any) continue;
    std::unique_ptr<LineSource> s = stream();
    readHeader(*s, headerLines);
    for (auto& w : writers) {
      if (w) writeHeader(*w);
    }
    // Each pass reads all the lines again; progress counts them once.
    progress_ = 0;
    int64_t i = 0;
    const bool half = plan_.mode == SplitMode::Half;
    // The output's break ends every line of a block that could be copied;
    // kept as read, the block's own breaks, when they all end alike.
    const auto lastOfBreak = [&]() -> char {
      if (!lineBreak_.empty()) return lineBreak_.back();
      const uint8_t ends = s->blockEnds();
      return (ends & line_ends::Cr) == 0 ? '\n' : ends == line_ends::Cr ? '\r' : 0;
    };
    while (i < n_ && ready(*s)) {
      // The file of line i, counted on rather than divided for every line.
      int64_t to = (half ? DealtTo(plan_, n_, i) : i % F) - first;
      const auto dealt = [&](int64_t j) {
        if (half) {
          to = DealtTo(plan_, n_, i + j + 1) - first;
        } else if (++to == F - first) {
          to = -first;
        }
      };
      // The writer of line i + j, counted on, if this pass writes its file.
      const auto target = [&]() -> LineWriter* {
        if (to < 0 || to >= open || !writers[static_cast<size_t>(to)]) return nullptr;
        ++counts[static_cast<size_t>(to)];
        return writers[static_cast<size_t>(to)].get();
      };
      int64_t got = 0;
      const char endOfLine = s->copyable() && !s->records() ? lastOfBreak() : 0;
      if (endOfLine != 0 && s->left() <= n_ - i) {
        // Bytes that stay as they are: each line goes with its break, cut
        // straight from the block.
        got = s->left();
        const std::string_view bytes = s->takeBlock();
        const char* p = bytes.data();
        const char* const end = p + bytes.size();
        for (int64_t j = 0; j < got; ++j) {
          const auto* e = static_cast<const char*>(std::memchr(p, endOfLine, static_cast<size_t>(end - p)));
          if (!e) s->changed();
          if (LineWriter* w = target()) w->bytes({p, static_cast<size_t>(e + 1 - p)});
          p = e + 1;
          dealt(j);
        }
      } else {
        bool raw = false;
        const auto lines = s->take(std::min(s->left(), n_ - i), raw);
        got = static_cast<int64_t>(lines.size());
        for (auto& w : writers) {
          if (w) w->setRaw(raw);
        }
        for (int64_t j = 0; j < got; ++j) {
          if (LineWriter* w = target()) w->line(lines[static_cast<size_t>(j)]);
          dealt(j);
        }
      }
      i += got;
      // The lines live in the stream's block until the next is read.
      for (auto& w : writers) {
        if (w) w->release();
      }
      observer_.progress(progress_ += got);
      if (observer_.canceled()) {
        // Every file is still partial: none is kept.
        result.canceled = true;
        return result;
      }
    }
    for (int64_t at = 0; at < open; ++at) {
      if (!writers[static_cast<size_t>(at)]) continue;
      writers[static_cast<size_t>(at)]->finish();
      files[static_cast<size_t>(at)]->commit();
      ++result.filesWritten;
      observer_.fileWritten(first + at + 1, paths[static_cast<size_t>(first + at)], counts[static_cast<size_t>(at)]);
    }
  }
  return result;
}

}  // namespace

bool MayWrite(const std::string& path, SplitOptions& options, SplitResult& result) {
  bool write = true;
  if (OutputExists(path) && !options.overwriteWithoutAsking()) {
    switch (options.askOverwrite(path)) {
      case OverwriteAnswer::Yes: break;
      case OverwriteAnswer::No: write = false; break;
      case OverwriteAnswer::YesToAll: options.overwriteAll(); break;
      case OverwriteAnswer::Cancel:
        result.canceled = true;
        result.lastDeclined = true;
        return false;
    }
  }
  result.lastDeclined = !write;
  return write;
}

int64_t PlannedLineCount(const SplitPlan& plan, int64_t n, int64_t k, bool deal, bool written, int64_t& start) {
  const int64_t F = plan.files;
  const int64_t L = plan.linesPerFile;
  const bool half = plan.mode == SplitMode::Half;
  const int64_t share = plan.mode == SplitMode::Size ? plan.counts[static_cast<size_t>(k - 1)]
                        : half && k == 2             ? n - L
                                                     : L;
  if (!written) {
    start += share;
    return 0;
  }
  if (deal) {
    if (half) return k == 1 ? std::clamp<int64_t>(L, 0, n) : n - std::clamp<int64_t>(L, 0, n);
    return k - 1 >= n ? 0 : std::min(L, (n - (k - 1) + F - 1) / F);
  }
  const int64_t count = std::clamp<int64_t>(n - start, 0, share);
  start += count;
  return count;
}

SplitResult RunSplit(const WorkingLines& lines, OutputEncoding encoding, const SplitPlan& plan, int64_t headerLines,
                     SplitOptions& options, SplitObserver& observer) {
  const int64_t n = lines.count() - headerLines;
  Run run(lines, encoding, plan, n, options, observer);
  const bool deal = options.dealOut() && plan.mode != SplitMode::Size;
  return deal ? run.dealt(headerLines) : run.blocks(headerLines);
}

SplitResult RunSplit(const WorkingLines& lines, OutputEncoding encoding, const SplitPlan& plan, int64_t headerLines,
                     SplitCallbacks& callbacks) {
  return RunSplit(lines, encoding, plan, headerLines, callbacks, callbacks);
}

SplitResult RunSplit(const LineList& lines, OutputEncoding encoding, const SplitPlan& plan, SplitCallbacks& callbacks,
                     const std::vector<std::string_view>& header) {
  return RunSplit(HeldLines(lines, header), encoding, plan, static_cast<int64_t>(header.size()), callbacks);
}

}  // namespace varnopel

#include "split/StreamSplit.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "decoding/TextBlockReader.h"
#include "split/OutputFile.h"

namespace varnopel {

namespace {

// Where the line that starts at p ends, after its break. Only the last
// block can end without one; a CR is never cut from its LF.
const char* LineEnd(const char* p, const char* end, bool cr) {
  if (!cr) {
    const auto* e = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    return e ? e + 1 : end;
  }
  for (; p < end; ++p) {
    if (*p == '\n') return p + 1;
    if (*p == '\r') return p + 1 < end && p[1] == '\n' ? p + 2 : p + 1;
  }
  return end;
}

class Pieces {
 public:
  Pieces(StagingFolder& staging, const StreamSplit& how) : staging_(staging), how_(how) {}

  void block(std::string_view bytes, const SurveyBlock& b);
  // The lines the survey counts beyond the bytes: an empty line after them.
  void finish(const TextSurvey& survey);
  StreamedFiles result;

 private:
  // A line of `size` bytes from p, the last of the text when it has no break.
  void line(const char* p, size_t size);
  void next();

  StagingFolder& staging_;
  const StreamSplit& how_;
  std::string header_;
  std::unique_ptr<OutputFile> file_;
  int64_t inFile_ = 0;
};

void Pieces::next() {
  if (file_) file_->close();
  const int64_t k = ++result.files;
  staging_.add(StagedPiece(k));
  file_ = std::make_unique<OutputFile>(how_.path(k), staging_.path(StagedPiece(k)));
  file_->write(header_.data(), header_.size());
  inFile_ = 0;
}

void Pieces::line(const char* p, size_t size) {
  if (result.header < how_.headerLines) {
    header_.append(p, size);
    ++result.header;
    return;
  }
  if (!file_ || inFile_ == how_.linesPerFile) next();
  file_->write(p, size);
  ++inFile_;
  ++result.lines;
}

void Pieces::block(std::string_view bytes, const SurveyBlock& b) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  const bool cr = (b.ends & (line_ends::Cr | line_ends::CrLf)) != 0;
  int64_t ends = b.lines;  // line ends left in the block
  while (ends > 0 && result.header < how_.headerLines) {
    const char* e = LineEnd(p, end, cr);
    line(p, static_cast<size_t>(e - p));
    p = e;
    --ends;
  }
  while (ends > 0) {
    if (!file_ || inFile_ == how_.linesPerFile) next();
    // As many lines as the file takes, in one write.
    const int64_t take = std::min(ends, how_.linesPerFile - inFile_);
    const char* e = p;
    if (take == ends && b.endsLine) {
      e = end;
    } else {
      for (int64_t j = 0; j < take; ++j) e = LineEnd(e, end, cr);
    }
    file_->write(p, static_cast<size_t>(e - p));
    p = e;
    ends -= take;
    inFile_ += take;
    result.lines += take;
  }
  if (p < end) line(p, static_cast<size_t>(end - p));
}

void Pieces::finish(const TextSurvey& survey) {
  if (!survey.blocks.empty() && survey.blocks.back().emptyLineAfter) line("", 0);
  if (file_) file_->close();
  file_.reset();
}

}  // namespace

std::string StagedPiece(int64_t k) { return "piece-" + std::to_string(k); }

StreamedFiles RunStreamSplit(TextBlockReader& reader, const std::string& name, StagingFolder& staging,
                             const StreamSplit& how) {
  Pieces pieces(staging, how);
  int64_t bytes = 0;
  int32_t codePage = 0;
  std::string lineBreak;
  const TextSurvey survey =
      SurveyTextStream(reader, name, codePage, lineBreak, [&](std::string_view block, const SurveyBlock& b) {
        pieces.block(block, b);
        bytes += static_cast<int64_t>(block.size());
        if (how.progress) how.progress(pieces.result.files, bytes);
      });
  pieces.finish(survey);
  pieces.result.survey = survey;
  return std::move(pieces.result);
}

}  // namespace varnopel

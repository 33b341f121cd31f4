#pragma once
// The split by line count of a text that can be read only once (standard
// input), as it comes: its bytes go, as they are, into files of so many
// lines each while the survey reads it, so that nothing holds the whole
// text. The files are made in a staging folder (StagingFolder) as piece-1,
// piece-2 ...: only at the end, when the count is known, can they be named
// (the width of their numbers is that of the count), looked for among the
// existing files and put in place, by the caller.
#include <cstdint>
#include <functional>
#include <string>

#include "decoding/TextSurvey.h"
#include "split/StagingFolder.h"

namespace varnopel {

class TextBlockReader;

struct StreamSplit {
  int64_t linesPerFile = 0;
  int64_t headerLines = 0;  // the first lines, on top of every file
  // The path a file would have, for the messages of a failed write.
  std::function<std::string(int64_t file)> path;
  // After each block: the files begun and the bytes read so far. Throws
  // to stop.
  std::function<void(int64_t files, int64_t bytes)> progress;
};

struct StreamedFiles {
  TextSurvey survey;   // of the whole text; notText says why it is not text
  int64_t files = 0;   // in the staging folder, piece-1 to piece-N
  int64_t lines = 0;   // split, below the header
  int64_t header = 0;  // header lines read: fewer than asked when the text has fewer
};

// The staged name of file k.
std::string StagedPiece(int64_t k);

// Splits the text `reader` gives, whose head passes CutsAsBytes, into
// `staging`. `name` stands for the text in messages. Throws TextFileError
// (the text cannot be read or decoded), FileError (a file cannot be made or
// written), and what how.progress throws; the staging folder then takes
// what was made with it.
StreamedFiles RunStreamSplit(TextBlockReader& reader, const std::string& name, StagingFolder& staging,
                             const StreamSplit& how);

}  // namespace varnopel

// Failing disks and changing files, injected through the file-call seam under
// the real reader and the real split run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "TestFiles.h"
#include "decoding/CheckCCode.h"
#include "split/OutputFile.h"
#include "split/OutputFileName.h"
#include "split/SplitRun.h"

using namespace varnopel;
using varnopel::test::ReadAll;
using varnopel::test::TempDir;

namespace {

// What the injected calls do; reset for each case.
struct Injection {
  int opensForWriting = 0;  // output files created so far
  int failOpenFor = 0;      // the output file whose create fails, with openError
  int openError = 0;
  int limitFile = 0;  // the output file whose writes stop after budget bytes
  long budget = 0;
  int closeError = 0;  // every close of an output file fails with it
  // Fires at the first write made after the second output file was created, and is cleared before
  // it runs so that it fires once.
  std::function<void()> onFirstWriteOfFile2;
  // Runs at the start of the first read, before any bytes are taken, so a case can change the
  // input under the reader.
  std::function<void()> onFirstRead;
  int readError = 0;      // the second read fails with it
  int readOpenError = 0;  // opening an input fails with it
  // Counts every read call, failed ones included, which is how the first and second reads are told
  // apart.
  int reads = 0;
  bool eintrOnce = false;
  // Descriptors returned by creating opens, which close uses to tell output files from inputs.
  std::vector<int> outputFds;
} injection;

// Starts from the real calls and replaces open, write, close and read with lambdas that capture
// nothing. Each reads the shared injection and hands the real work to RealFileSystemCalls.
FileSystemCalls InjectedCalls() {
  FileSystemCalls calls = RealFileSystemCalls();
  calls.open = [](const char* path, int flags, unsigned mode) {
    // An open with O_CREAT counts as an output file. The pre-increment numbers the first create 1,
    // so a failOpenFor of 0 never matches.
    if (flags & O_CREAT) {
      if (++injection.opensForWriting == injection.failOpenFor) {
        errno = injection.openError;
        return -1;
      }
      const int fd = RealFileSystemCalls().open(path, flags, mode);
      injection.outputFds.push_back(fd);
      return fd;
    }
    if (injection.readOpenError != 0) {
      errno = injection.readOpenError;
      return -1;
    }
    return RealFileSystemCalls().open(path, flags, mode);
  };
  calls.write = [](int fd, const void* data, unsigned long size) -> long {
    if (injection.opensForWriting == 2 && injection.onFirstWriteOfFile2) {
      auto hook = std::move(injection.onFirstWriteOfFile2);
      injection.onFirstWriteOfFile2 = nullptr;
      hook();
    }
    // Writes are charged to the file most recently created. With a budget of 3, a 4-byte write is
    // cut to 3 bytes and leaves 0, and the next write fails with ENOSPC.
    if (injection.opensForWriting == injection.limitFile) {
      if (injection.budget == 0) {
        errno = ENOSPC;
        return -1;
      }
      size = std::min<unsigned long>(size, static_cast<unsigned long>(injection.budget));
      injection.budget -= static_cast<long>(size);
    }
    return RealFileSystemCalls().write(fd, data, size);
  };
  calls.close = [](int fd) {
    // The real close runs first, so the descriptor is released even when a failure is reported for
    // it.
    const int result = RealFileSystemCalls().close(fd);
    const bool output =
        std::find(injection.outputFds.begin(), injection.outputFds.end(), fd) != injection.outputFds.end();
    if (output && injection.closeError != 0) {
      errno = injection.closeError;
      return -1;
    }
    return result;
  };
  calls.read = [](int fd, void* data, unsigned long size) -> long {
    ++injection.reads;
    if (injection.reads == 1 && injection.onFirstRead) injection.onFirstRead();
    // The first read can run the hook and then still fail with EINTR. readError hits the second
    // call because reads counts each call.
    if (injection.reads == 1 && injection.eintrOnce) {
      errno = EINTR;
      return -1;
    }
    if (injection.reads == 2 && injection.readError != 0) {
      errno = injection.readError;
      return -1;
    }
    return RealFileSystemCalls().read(fd, data, size);
  };
  return calls;
}

// Installs the injected calls for one case.
class Injected {
 public:
  // Resets the shared injection to its defaults before installing the calls, and the destructor
  // removes them, so a case's settings last only as long as this object. calls_ must outlive the
  // installed pointer.
  Injected() : calls_(InjectedCalls()) {
    injection = Injection{};
    SetFileSystemCallsForTesting(&calls_);
  }
  ~Injected() { SetFileSystemCallsForTesting(nullptr); }

 private:
  FileSystemCalls calls_;
};

// Copies the text into a byte buffer and decodes it, which fills codePage and lineBreak, then
// splits the decoded text into lines by that break.
LineList Lines(const std::string& text, int32_t& codePage, std::string& lineBreak) {
  ByteBuffer bytes = AllocateBytes(text.size());
  std::memcpy(bytes.get(), text.data(), text.size());
  DecodedFile file = DecodeText(std::move(bytes), text.size(), codePage, lineBreak);
  LineList list;
  list.appendText(file.text, lineBreak);
  return list;
}

class Writer : public SplitCallbacks {
 public:
  explicit Writer(std::filesystem::path folder) : folder_(std::move(folder)) {}
  bool dealOut() override { return false; }
  std::string pathFor(int64_t k) override { return OutputFileName(folder_.string(), "/in/list.txt", k); }
  // Existing outputs are written over without a question, so the planted list-2.txt does not stop
  // the run.
  bool overwriteWithoutAsking() override { return true; }
  OverwriteAnswer askOverwrite(const std::string&) override { return OverwriteAnswer::Cancel; }
  std::string lineBreak() override { return "\n"; }

 private:
  std::filesystem::path folder_;
};

std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code overload gives an empty list instead of throwing when the folder is gone, as in
  // the case where it vanishes. The names are sorted to match the expected lists.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(Faults, FailingDisksEndTheRunWithoutHalfWrittenFiles) {
  const std::string ten = "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\n";
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> inject;
    FileError::Kind kind;
    const char* file;  // what the error names, in the folder
    int error;         // and the system's reason it keeps
    std::vector<std::string> left;
    std::string first;   // list-1.txt afterwards
    std::string second;  // list-2.txt afterwards
  } cases[] = {
      {"disk full part-way through the second file",
       [](const std::filesystem::path&) { injection.limitFile = 2, injection.budget = 3; },
       FileError::Kind::Write,
       "list-2.txt",
       ENOSPC,
       {"list-1.txt", "list-2.txt"},
       "a\nb\nc\nd\ne\n",
       "precious"},
      {"permission denied on create",
       [](const std::filesystem::path&) { injection.failOpenFor = 1, injection.openError = EACCES; },
       FileError::Kind::Create,
       "list-1.txt",
       EACCES,
       {"list-2.txt"},
       "<none>",
       "precious"},
      {"the folder vanishes during the run",
       [](const std::filesystem::path& folder) {
         injection.onFirstWriteOfFile2 = [folder] { std::filesystem::remove_all(folder); };
       },
       FileError::Kind::Create,
       "list-2.txt",
       ENOENT,
       {},
       "<none>",
       "<none>"},
      {"closing fails (a full disk seen only at close)",
       [](const std::filesystem::path&) { injection.closeError = EIO; },
       FileError::Kind::Write,
       "list-1.txt",
       EIO,
       {"list-2.txt"},
       "<none>",
       "precious"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::filesystem::path folder = dir.path() / "out";
    std::filesystem::create_directory(folder);
    // Planting list-2.txt before the run shows whether a failure leaves an existing file's
    // contents as they were.
    std::ofstream(folder / "list-2.txt") << "precious";
    int32_t codePage = 0;
    std::string lineBreak;
    const LineList lines = Lines(ten, codePage, lineBreak);
    Writer writer(folder);
    {
      Injected injected;
      c.inject(folder);
      try {
        // Ten lines into two files gives five lines each, so list-1.txt would hold a to e. The run
        // must throw FileError, and reaching the next line means a failure went unreported.
        RunSplit(lines, codePage, MakeSplitPlan(SplitMode::Files, 10, 2), writer);
        ADD_FAILURE() << c.name << ": the failure passed as success";
      } catch (const FileError& e) {
        EXPECT_EQ(e.kind(), c.kind) << c.name;
        EXPECT_EQ(e.path(), (folder / c.file).string()) << c.name;
        EXPECT_EQ(e.error(), c.error) << c.name << ": " << e.what();
      }
    }
    // A file finished before the failure stays, as list-1.txt does in the disk-full case. No file
    // the failure touched is left half-written or put in place of the planted one.
    EXPECT_EQ(Names(folder), c.left) << c.name;
    auto content = [&](const char* name) {
      return std::filesystem::exists(folder / name) ? ReadAll((folder / name).string()) : std::string("<none>");
    };
    EXPECT_EQ(content("list-1.txt"), c.first) << c.name;
    EXPECT_EQ(content("list-2.txt"), c.second) << c.name;
  }
}

TEST(Faults, ShortWritesStillWriteEveryByte) {
  TempDir dir;
  int32_t codePage = 0;
  std::string lineBreak;
  const LineList lines = Lines("one\ntwo\nthree\n", codePage, lineBreak);
  Writer writer(dir.path());
  {
    Injected injected;
    // The system may take fewer bytes than asked: every write here takes at most 2.
    FileSystemCalls calls = InjectedCalls();
    calls.write = [](int fd, const void* data, unsigned long size) {
      return RealFileSystemCalls().write(fd, data, std::min(size, 2ul));
    };
    SetFileSystemCallsForTesting(&calls);
    // The 14 bytes of three lines need at least seven calls that take two bytes each, so the file
    // is whole only if every short write is followed by another for the rest.
    RunSplit(lines, codePage, MakeSplitPlan(SplitMode::Files, 3, 1), writer);
  }
  EXPECT_EQ(ReadAll((dir.path() / "list-1.txt").string()), "one\ntwo\nthree\n");
}

TEST(Faults, InputsThatChangeOrFailWhileRead) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> inject;
    std::string lines;  // the lines read, joined with "|", or the error
  } cases[] = {
      {"grows while read",
       [](const std::string& path) {
         // The line appended after the first read is expected among the lines, so the reader does
         // not stop at the size the file had when opened.
         injection.onFirstRead = [path] { std::ofstream(path, std::ios::app) << "late\n"; };
       },
       "one|two|late"},
      {"shrinks while read",
       [](const std::string& path) { injection.onFirstRead = [path] { ::truncate(path.c_str(), 4); }; }, "one"},
      {"interrupted read is repeated", [](const std::string&) { injection.eintrOnce = true; }, "one|two"},
      {"read error", [](const std::string&) { injection.readError = EIO; }, "cannot read: Input/output error"},
      {"permission denied", [](const std::string&) { injection.readOpenError = EACCES; },
       "cannot open: Permission denied"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // The first read takes it all; a second one is asked for to see the end.
    const std::string path = dir.write("in.txt", "one\ntwo\n");
    // Neither -1 nor "unset" can come from a read, so after a failure they show that the reader
    // left both outputs untouched.
    int32_t codePage = -1;
    std::string lineBreak = "unset";
    std::string got;
    {
      Injected injected;
      c.inject(path);
      try {
        DecodedFile file = ReadTextFile(path, codePage, lineBreak);
        LineList list;
        list.appendText(file.text, lineBreak);
        for (size_t i = 0; i < list.count(); ++i) got += (i ? "|" : "") + std::string(list[i]);
      } catch (const TextFileError& e) {
        got = e.what();
        EXPECT_EQ(codePage, -1) << c.name << ": a failed read must not change the detected code page";
        EXPECT_EQ(lineBreak, "unset") << c.name;
      }
    }
    EXPECT_EQ(got, c.lines) << c.name;
  }
}

TEST(Faults, HostileContents) {
  const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC\n";  // UTF-8, decided inside the first 512 bytes
  struct Case {
    const char* name;
    std::string bytes;
    int32_t codePage;
    size_t lines;       // lines in the list
    std::string error;  // or the reader's complaint
  } cases[] = {
      {"0 bytes", "", cp::NotText, 0, ""},
      {"binary",
       std::string("\x7F"
                   "ELF\x02\x01\x01\0\0\0",
                   10),
       cp::NotText, 0, ""},
      {"invalid UTF-8 after byte 512", japanese + std::string(600, 'x') + "\xC3\x28\n", cp::Utf8, 0, "invalid UTF-8"},
      // Kept as a byte of its own, after the last unit.
      {"a lone byte after a UTF-16 mark", "\xFF\xFE\x41", cp::Utf16LE, 1, ""},
      {"an odd final byte in UTF-16 is kept",
       std::string("\xFF\xFE"
                   "a\0\n\0b",
                   7),
       cp::Utf16LE, 2, ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.write("in.txt", c.bytes);
    int32_t codePage = -1;
    std::string lineBreak;
    LineList list;
    std::string error;
    try {
      list.appendText(ReadTextFile(path, codePage, lineBreak).text, lineBreak);
    } catch (const TextFileError& e) {
      error = e.what();
    }
    // Unlike a failed read, a complaint about the contents still reports the detected code page.
    // The invalid UTF-8 case expects cp::Utf8 with its error, while empty and binary input give
    // cp::NotText, no lines and no error.
    EXPECT_EQ(codePage, c.codePage) << c.name;
    EXPECT_EQ(list.count(), c.lines) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

TEST(Faults, OneLineOf100MiBIsReadAndWrittenWhole) {
  TempDir dir;
  std::string line(100u << 20, 'x');
  line[12345] = '\t';
  const std::string path = dir.write("in.txt", line);
  int32_t codePage = 0;
  std::string lineBreak;
  LineList list;
  list.appendText(ReadTextFile(path, codePage, lineBreak).text, lineBreak);
  ASSERT_EQ(list.count(), 1u);
  EXPECT_EQ(list[0].size(), line.size());
  Writer writer(dir.path());
  // One line planned into two files leaves the second created but empty. The first gets the line
  // followed by the Writer's "\n".
  RunSplit(list, codePage, MakeSplitPlan(SplitMode::Files, 1, 2), writer);
  // EXPECT_TRUE on == keeps a failure from printing two 100 MiB strings, as EXPECT_EQ would.
  EXPECT_TRUE(ReadAll((dir.path() / "list-1.txt").string()) == line + "\n");
  EXPECT_EQ(ReadAll((dir.path() / "list-2.txt").string()), "");
}

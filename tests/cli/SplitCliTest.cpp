// Runs the built varnopel-split on small fixtures and checks exit statuses,
// messages and the bytes of the files it writes.
//
// Still to come: the same fixtures through the window's Execute, to show
// that both write the same files byte for byte (blocks and dealt out).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "varnopel-cli-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool has(const std::string& name) const { return fs::exists(fs::symlink_status(path_ / name)); }
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(path_)) out.insert(e.path().filename().string());
    return out;
  }

 private:
  fs::path path_;
};

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

std::string Slurp(int fd) {
  std::string s;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) s.append(buffer, static_cast<size_t>(got));
  return s;
}

// How the program is started.
struct Start {
  bool ttyStderr = false;          // standard error is a pseudo-terminal
  const char* stdoutTo = nullptr;  // standard output goes there instead of into Result::out
  int limit = -1;                  // a resource limit (RLIMIT_*) of the program alone
  rlim_t limitValue = 0;
  const std::string* input = nullptr;  // fed to standard input through a pipe; null: /dev/null
  bool inputOpen = false;              // the pipe is closed only after `meanwhile`: more may come
  // A session of its own: no controlling terminal, or the pseudo-terminal of
  // ttyStderr, in whose foreground it runs.
  bool ownSession = false;
  // Called while the program runs, with its pid and the pseudo-terminal's
  // master side (-1 without one).
  std::function<void(pid_t, int)> meanwhile{};
  int seconds = 30;  // the time it is given
};

// Runs the program in `cwd` within the start's time limit.
Result Invoke(const fs::path& cwd, const std::vector<std::string>& args, const Start& start = {}) {
  const bool ttyStderr = start.ttyStderr;
  const fs::path outFile = cwd / ".." / (cwd.filename().string() + ".out");
  const fs::path errFile = cwd / ".." / (cwd.filename().string() + ".err");
  int master = -1, slave = -1;
  if (ttyStderr && ::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) ADD_FAILURE() << "no pty";
  int pipeEnds[2] = {-1, -1};
  if (start.input && ::pipe(pipeEnds) != 0) ADD_FAILURE() << "no pipe";

  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    if (start.ownSession) {
      ::setsid();
      if (ttyStderr && ::ioctl(slave, TIOCSCTTY, 0) != 0) ::_exit(126);
    }
    const int in = start.input ? pipeEnds[0] : ::open("/dev/null", O_RDONLY);
    if (start.input) ::close(pipeEnds[1]);
    const int out = ::open(start.stdoutTo ? start.stdoutTo : outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ttyStderr ? slave : ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    const rlimit limit{start.limitValue, start.limitValue};
    if (start.limit >= 0 && ::setrlimit(start.limit, &limit) != 0) ::_exit(126);
    std::vector<char*> argv{const_cast<char*>(VARNOPEL_SPLIT)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(VARNOPEL_SPLIT, argv.data());
    ::_exit(127);
  }
  if (start.input) {
    // A program that stops reading early makes the write fail, not the test.
    ::signal(SIGPIPE, SIG_IGN);
    ::close(pipeEnds[0]);
    for (size_t at = 0; at < start.input->size();) {
      const ssize_t done = ::write(pipeEnds[1], start.input->data() + at, start.input->size() - at);
      if (done <= 0) break;
      at += static_cast<size_t>(done);
    }
    if (!start.inputOpen) ::close(pipeEnds[1]);
  }
  if (start.meanwhile) start.meanwhile(pid, master);
  if (start.input && start.inputOpen) ::close(pipeEnds[1]);
  Result r;
  int wstatus = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(start.seconds);
  while (::waitpid(pid, &wstatus, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &wstatus, 0);
      ADD_FAILURE() << "varnopel-split did not finish within " << start.seconds << " s";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  std::ifstream o(outFile, std::ios::binary);
  r.out.assign(std::istreambuf_iterator<char>(o), std::istreambuf_iterator<char>());
  if (ttyStderr) {
    ::fcntl(master, F_SETFL, O_NONBLOCK);  // the slave is still open here: no EOF
    r.err = Slurp(master);
    ::close(master);
    ::close(slave);
  } else {
    std::ifstream e(errFile, std::ios::binary);
    r.err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
  }
  fs::remove(outFile);
  fs::remove(errFile);
  return r;
}

// The program is built as the tests are; with AddressSanitizer its shadow
// memory does not fit under an address-space limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

std::vector<std::string> Args(std::initializer_list<const char*> list) { return {list.begin(), list.end()}; }

// One letter a line, each followed by `lb`.
std::string Lines(const std::string& letters, const std::string& lb = "\r\n") {
  std::string s;
  for (const char c : letters) s += std::string(1, c) + lb;
  return s;
}

const std::string kTen = Lines("abcdefghij");  // detected as ANSI, CR LF

std::string Hex(const std::string& bytes) {
  std::ostringstream s;
  for (const unsigned char c : bytes) s << std::hex << (c < 16 ? "0" : "") << int(c) << ' ';
  return s.str();
}

}  // namespace

// Every mode, blocks and dealt out, with --only and --header; the plan
// printed first must name the same files and line counts as the run writes.
TEST(SplitCli, ModesWriteThePlannedFiles) {
  struct Case {
    std::vector<std::string> args;
    std::vector<const char*> files;  // letters of file k; null: not written
    int header = 0;
  };
  const Case cases[] = {
      {{}, {"abcdefghij"}},
      {Args({"--files", "3"}), {"abcd", "efgh", "ij"}},
      {Args({"--files", "3", "--deal"}), {"adgj", "beh", "cfi"}},
      {Args({"--lines", "4"}), {"abcd", "efgh", "ij"}},
      {Args({"--lines=4", "--deal"}), {"adgj", "beh", "cfi"}},
      {Args({"--lines", "25"}), {"abcdefghij"}},
      {Args({"--lines", "3000000000"}), {"abcdefghij"}},  // counts are not bound to 32 bits
      {Args({"--head", "3"}), {"abc", "defghij"}},
      {Args({"--head", "0"}), {"", "abcdefghij"}},
      {Args({"--head", "3", "--deal"}), {"ace", "bdfghij"}},
      {Args({"--files", "7"}), {"ab", "cd", "ef", "gh", "ij", "", ""}},
      // A left-out file still uses up its block.
      {Args({"--files", "7", "--only", "1,6-7"}), {"ab", nullptr, nullptr, nullptr, nullptr, "", ""}},
      {Args({"--files", "3", "--only", "2"}), {nullptr, "efgh", nullptr}},
      {Args({"--files", "3", "--deal", "--only", "2"}), {nullptr, "beh", nullptr}},
      {Args({"--header", "2", "--files", "2"}), {"abcdef", "abghij"}, 2},
      {Args({"--header", "1", "--files", "3", "--deal"}), {"abeh", "acfi", "adgj"}, 1},
      // The header is the input's first line, whatever the reordering.
      {Args({"--reverse", "--header", "1", "--head", "4"}), {"ajihg", "afedcb"}, 1},
      // Three bytes a line: a file of 9 bytes takes three, one of 8 two.
      {Args({"--size", "9"}), {"abc", "def", "ghi", "j"}},
      {Args({"--size=8"}), {"ab", "cd", "ef", "gh", "ij"}},
      {Args({"--size", "1K"}), {"abcdefghij"}},
      {Args({"--size", "9", "--header", "1"}), {"abc", "ade", "afg", "ahi", "aj"}, 1},
      {Args({"--size", "10", "--reverse", "--only", "2"}), {nullptr, "gfe", nullptr, nullptr}},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const auto& a : c.args) label += a + " ";
    SCOPED_TRACE(label);
    TempDir dir;
    dir.write("list.txt", kTen);
    std::vector<std::string> args = c.args;
    args.push_back("list.txt");

    std::vector<std::string> planArgs = args;
    planArgs.insert(planArgs.begin(), "--plan");
    const Result plan = Invoke(dir.path(), planArgs);
    ASSERT_EQ(plan.status, 0) << plan.err;
    EXPECT_EQ(dir.names(), std::set<std::string>{"list.txt"}) << "--plan wrote files";

    const Result run = Invoke(dir.path(), args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "") << "standard error is not a terminal: no progress";

    std::string expectedPlan;
    std::set<std::string> expectedNames{"list.txt"};
    for (size_t k = 1; k <= c.files.size(); ++k) {
      const std::string name = "list-" + std::to_string(k) + ".txt";
      const char* letters = c.files[k - 1];
      if (!letters) continue;
      expectedNames.insert(name);
      EXPECT_EQ(dir.read(name), Lines(letters)) << name;
      expectedPlan += name + "\t" + std::to_string(std::string(letters).size() - c.header) + "\n";
    }
    EXPECT_EQ(dir.names(), expectedNames);
    EXPECT_EQ(plan.out, expectedPlan);
  }
}

// Reorderings run in the order given, with the chosen comparison.
TEST(SplitCli, ReorderingsApplyInTheOrderGiven) {
  struct Case {
    std::vector<std::string> args;
    const char* input;
    const char* output;
  };
  const std::string sortable = "a10\nb\na2\nA3\na1\n";
  const std::string repeats = "x\ny\nx\nz\ny\n";
  const Case cases[] = {
      {Args({"--sort", "asc"}), sortable.c_str(), "a1\na2\nA3\na10\nb\n"},
      {Args({"--sort", "desc"}), sortable.c_str(), "b\na10\nA3\na2\na1\n"},
      {Args({"--order", "dictionary", "--sort", "asc"}), sortable.c_str(), "A3\na1\na10\na2\nb\n"},
      {Args({"--sort", "asc", "--reverse"}), sortable.c_str(), "b\na10\nA3\na2\na1\n"},
      // Removal keeps first occurrences in input order, as awk '!seen[$0]++'
      // does; --reverse after it gives the window's order.
      {Args({"--dedup"}), repeats.c_str(), "x\ny\nz\n"},
      {Args({"--dedup", "--reverse"}), repeats.c_str(), "z\ny\nx\n"},
      {Args({"--dedup", "--sort", "asc"}), repeats.c_str(), "x\ny\nz\n"},
      {Args({"--sort", "desc", "--dedup"}), repeats.c_str(), "z\ny\nx\n"},
      // A header is taken from the input as read; reorderings and removal
      // see only the lines after it.
      {Args({"--header", "1", "--sort", "asc"}), "id\nb\na\nid\nc\n", "id\na\nb\nc\nid\n"},
      {Args({"--sort", "desc", "--header", "2"}), "h1\nh2\na\nc\nb\n", "h1\nh2\nc\nb\na\n"},
      {Args({"--header", "1", "--dedup"}), repeats.c_str(), "x\ny\nx\nz\n"},
      {Args({"--csv", "--header", "1", "--sort", "asc"}), "\"z\nhead\",v\nb,1\na,2\n", "\"z\nhead\",v\na,2\nb,1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    TempDir dir;
    dir.write("in.txt", c.input);
    std::vector<std::string> args = c.args;
    args.push_back("in.txt");
    const Result r = Invoke(dir.path(), args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.read("in-1.txt"), c.output);
  }
}

TEST(SplitCli, ShuffleWithASeedRepeatsAndKeepsEveryLine) {
  TempDir dir;
  dir.write("list.txt", kTen);
  auto shuffled = [&](const char* seed) {
    const Result r = Invoke(dir.path(), Args({"--shuffle", "--seed", seed, "--force", "list.txt"}));
    EXPECT_EQ(r.status, 0) << r.err;
    return dir.read("list-1.txt");
  };
  const std::string first = shuffled("42");
  EXPECT_EQ(shuffled("42"), first);
  EXPECT_NE(first, kTen);
  std::string sorted = first;
  std::sort(sorted.begin(), sorted.end());
  std::string expected = kTen;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted, expected);
}

// Output bytes: the last input's code page and mark state and each line's
// break, or the ones asked for.
TEST(SplitCli, WritesTheInputsEncodingAndLineBreak) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> args;
    std::vector<std::string> outputs;
  };
  const std::string sjis = "\x82\xa0\r\n\x82\xa2\r\n";  // あ い
  const std::string u16le = std::string(
      "\xff\xfe"
      "a\0\r\0\n\0b\0\r\0\n\0",
      14);
  const std::string u16be = std::string(
      "\xfe\xff"
      "\0a\0\n\0b\0\n",
      10);
  const Case cases[] = {
      {"SJIS", sjis, Args({"--files", "2"}), {"\x82\xa0\r\n", "\x82\xa2\r\n"}},
      {"SJIS to LF", sjis, Args({"--eol", "lf"}), {"\x82\xa0\n\x82\xa2\n"}},
      {"SJIS to CR", sjis, Args({"--eol", "cr"}), {"\x82\xa0\r\x82\xa2\r"}},
      {"UTF-8 without mark stays so",
       "\xe3\x81\x82\n\xe3\x81\x84\n",
       Args({"--files", "2"}),
       {"\xe3\x81\x82\n", "\xe3\x81\x84\n"}},
      {"UTF-8 gains a mark when asked",
       "\xe3\x81\x82\n\xe3\x81\x84\n",
       Args({"--files", "2", "--encoding", "utf8-bom"}),
       {"\xef\xbb\xbf\xe3\x81\x82\n", "\xef\xbb\xbf\xe3\x81\x84\n"}},
      {"UTF-8 loses its mark when asked",
       "\xef\xbb\xbf"
       "a\n",
       Args({"--encoding", "utf8"}),
       {"a\n"}},
      {"UTF-8 with mark, CR",
       "\xef\xbb\xbf"
       "a\rb\r",
       Args({"--files", "2"}),
       {"\xef\xbb\xbf"
        "a\r",
        "\xef\xbb\xbf"
        "b\r"}},
      {"UTF-8 to CRLF",
       "\xef\xbb\xbf"
       "a\nb\n",
       Args({"--eol", "crlf"}),
       {"\xef\xbb\xbf"
        "a\r\nb\r\n"}},
      {"UTF-16LE",
       u16le,
       Args({"--files", "2"}),
       {std::string("\xff\xfe"
                    "a\0\r\0\n\0",
                    8),
        std::string("\xff\xfe"
                    "b\0\r\0\n\0",
                    8)}},
      {"UTF-16LE empty file", u16le, Args({"--head", "0"}), {"\xff\xfe", u16le}},
      {"UTF-16BE",
       u16be,
       Args({"--files", "2"}),
       {std::string("\xfe\xff\0a\0\n", 6), std::string("\xfe\xff\0b\0\n", 6)}},
      {"EUC-JP", "\xa4\xa2\r\n\xa4\xa4\r\n", Args({}), {"\xa4\xa2\r\n\xa4\xa4\r\n"}},
      {"JIS", "\x1b$B$\"\x1b(B\r\n", Args({}), {"\x1b$B$\"\x1b(B\r\n"}},
      {"ANSI", "caf\xe9\r\n", Args({}), {"caf\xe9\r\n"}},
      // EF 76 makes it look like Shift_JIS; the whole of it does not read so.
      {"Latin-1", "na\xefve\r\ncaf\xe9 au lait\r\n", Args({"--files", "2"}), {"na\xefve\r\n", "caf\xe9 au lait\r\n"}},
      // No mark in, no mark out.
      {"UTF-16LE without mark",
       u16le.substr(2),
       Args({"--files", "2"}),
       {std::string("a\0\r\0\n\0", 6), std::string("b\0\r\0\n\0", 6)}},
      {"UTF-16BE without mark",
       u16be.substr(2),
       Args({"--files", "2"}),
       {std::string("\0a\0\n", 4), std::string("\0b\0\n", 4)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("in.txt", c.input);
    std::vector<std::string> args = c.args;
    args.push_back("in.txt");
    const Result r = Invoke(dir.path(), args);
    ASSERT_EQ(r.status, 0) << r.err;
    for (size_t k = 0; k < c.outputs.size(); ++k) {
      EXPECT_EQ(Hex(dir.read("in-" + std::to_string(k + 1) + ".txt")), Hex(c.outputs[k])) << "file " << k + 1;
    }
  }
}

// Inputs join in name order; the last one names the output and decides its
// code page, and with --eol same its line break.
TEST(SplitCli, InputsJoinInNameOrderAndTheLastDecides) {
  TempDir dir;
  dir.write("a10.txt", std::string("\xff\xfe"
                                   "3\0\r\0\n\0",
                                   8));
  dir.write("a2.txt", "\x82\xa0\n");
  dir.write("a1.txt", "1\r\n");

  Result r = Invoke(dir.path(), Args({"--eol", "same", "a2.txt", "a10.txt", "a1.txt"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Hex(dir.read("a10-1.txt")), Hex(std::string("\xff\xfe"
                                                        "1\0\r\0\n\0"
                                                        "\x42\x30\r\0\n\0"
                                                        "3\0\r\0\n\0",
                                                        20)));

  r = Invoke(dir.path(), Args({"--eol", "same", "--name-order", "dictionary", "a2.txt", "a10.txt", "a1.txt"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Hex(dir.read("a2-1.txt")), Hex("1\n3\n\x82\xa0\n"));
}

// Joined inputs of other code pages: what the last one's code page cannot
// hold stops the run before anything is written, unless --replace; what is
// the same JIS character under another mapping is written as that.
TEST(SplitCli, CharactersTheOutputCannotHoldAreNamedFirst) {
  TempDir dir;
  dir.write("a1.txt", "\xE6\x97\xA5\xE6\x9C\xAC\n\xE3\x80\x9C caf\xC3\xA9\n");  // UTF-8: 日本 / 〜 café
  dir.write("a2.txt", "\x82\xa0\n");                                            // Shift_JIS: あ

  Result r = Invoke(dir.path(), Args({"a1.txt", "a2.txt"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("1 character cannot be written in SJIS"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("U+00E9 '\xC3\xA9' on line 2 of a1.txt"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--replace"), std::string::npos) << r.err;
  EXPECT_EQ(dir.names(), (std::set<std::string>{"a1.txt", "a2.txt"}));

  r = Invoke(dir.path(), Args({"--replace", "a1.txt", "a2.txt"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Hex(dir.read("a2-1.txt")), Hex("\x93\xfa\x96\x7b\n\x81\x60 caf\xfc\xfc\n\x82\xa0\n"));

  // An undecodable byte of one code page is no character of another.
  dir.write("b1.txt", "\x82\n\x82\xa0\n");  // Shift_JIS: a lead byte alone, then あ
  dir.write("b2.txt", "x\n");
  r = Invoke(dir.path(), Args({"--eol", "lf", "b1.txt", "b2.txt"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("2 characters cannot be written in ANSI"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the byte 0x82 that SJIS does not decode on line 1 of b1.txt"), std::string::npos) << r.err;
}

TEST(SplitCli, DetectListsEachInputAndWritesNothing) {
  TempDir dir;
  dir.write("a1.txt", "\x82\xa0\r\n\x82\xa2\r\n");
  dir.write("a2.txt", std::string("\xff\xfe"
                                  "a\0\n\0",
                                  6));
  dir.write("a3.txt", "");
  dir.write("a4.txt", "x\ry\rz\r");
  dir.write("a10.txt", "\xef\xbb\xbf\xff\n");  // invalid UTF-8 after the mark
  const std::set<std::string> before = dir.names();

  const Result r = Invoke(dir.path(), Args({"--detect", "a10.txt", "a4.txt", "a3.txt", "a2.txt", "a1.txt"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "a1.txt\tSJIS\t932\tCRLF\t2\n"
            "a2.txt\tUTF16LE\t1200\tLF\t1\n"
            "a3.txt\tUnknown\t0\t-\t0\n"
            "a4.txt\tANSI\t1252\tCR\t3\n");
  EXPECT_EQ(r.err, "varnopel-split: cannot read a10.txt: invalid UTF-8\n");
  EXPECT_EQ(dir.names(), before);
}

// CSV records: line breaks inside quoted fields stay as they are, the break
// between records follows --eol (same: the one after the first record, not
// the CR LF inside it), and reorderings move whole records.
TEST(SplitCli, CsvRecordsAreTheUnit) {
  // An LF file whose first record holds a CR LF.
  const std::string csv = "id,note\n1,\"a\r\nb\"\n2,\"say \"\"hi\"\"\"\n3,\"\"\n4,\"x\ny\"\n";
  const std::string repeats = "\"b\nx\"\n\"a\ny\"\n\"b\nx\"\nc\n";
  // Its first line end is the CR LF inside the first field.
  const std::string crLfFirst = "\"a\r\nb\",1\n2,x\n";
  // Semicolons, sniffed; stray quotes that used to join lines or stay open.
  const std::string strays = "id;size\n1;5\" disk\n2;3\" disk\n3;\"x\ny\"\n";
  const std::string tabs = "a\t\"b;\nc\"\nd\n";
  struct Case {
    std::vector<std::string> args;
    const std::string& input;
    std::vector<std::string> files;
    std::string plan;
  };
  const Case cases[] = {
      {Args({"--header", "1", "--files", "2"}),
       csv,
       {"id,note\n1,\"a\r\nb\"\n2,\"say \"\"hi\"\"\"\n", "id,note\n3,\"\"\n4,\"x\ny\"\n"},
       "in-1.csv\t2\nin-2.csv\t2\n"},
      {Args({"--header", "1", "--files", "2", "--eol", "crlf"}),
       csv,
       {"id,note\r\n1,\"a\r\nb\"\r\n2,\"say \"\"hi\"\"\"\r\n", "id,note\r\n3,\"\"\r\n4,\"x\ny\"\r\n"},
       "in-1.csv\t2\nin-2.csv\t2\n"},
      {Args({"--files", "2", "--deal"}),
       csv,
       {"id,note\n2,\"say \"\"hi\"\"\"\n4,\"x\ny\"\n", "1,\"a\r\nb\"\n3,\"\"\n"},
       "in-1.csv\t3\nin-2.csv\t2\n"},
      {Args({"--dedup", "--sort", "asc"}), repeats, {"\"a\ny\"\n\"b\nx\"\nc\n"}, "in-1.csv\t3\n"},
      {Args({"--files", "2"}), crLfFirst, {"\"a\r\nb\",1\n", "2,x\n"}, "in-1.csv\t1\nin-2.csv\t1\n"},
      {Args({"--sort", "desc"}), crLfFirst, {"2,x\n\"a\r\nb\",1\n"}, "in-1.csv\t2\n"},
      // A quote inside a field is an ordinary character: each line is a record.
      {Args({"--files", "2"}),
       strays,
       {"id;size\n1;5\" disk\n", "2;3\" disk\n3;\"x\ny\"\n"},
       "in-1.csv\t2\nin-2.csv\t2\n"},
      // With a comma the quote before x is not at a field's start either.
      {Args({"--files", "2", "--delimiter", ","}),
       strays,
       {"id;size\n1;5\" disk\n2;3\" disk\n", "3;\"x\ny\"\n"},
       "in-1.csv\t3\nin-2.csv\t2\n"},
      {Args({"--files", "2", "--delimiter", "tab"}), tabs, {"a\t\"b;\nc\"\n", "d\n"}, "in-1.csv\t1\nin-2.csv\t1\n"},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const auto& a : c.args) label += a + " ";
    SCOPED_TRACE(label);
    TempDir dir;
    dir.write("in.csv", c.input);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "--csv");
    args.push_back("in.csv");
    std::vector<std::string> planArgs = args;
    planArgs.insert(planArgs.begin(), "--plan");
    const Result plan = Invoke(dir.path(), planArgs);
    ASSERT_EQ(plan.status, 0) << plan.err;
    EXPECT_EQ(plan.out, c.plan);
    const Result r = Invoke(dir.path(), args);
    ASSERT_EQ(r.status, 0) << r.err;
    for (size_t k = 1; k <= c.files.size(); ++k) {
      EXPECT_EQ(Hex(dir.read("in-" + std::to_string(k) + ".csv")), Hex(c.files[k - 1])) << k;
    }
    EXPECT_EQ(dir.names().size(), c.files.size() + 1);
  }

  TempDir dir;
  dir.write("in.csv", csv);
  const Result detect = Invoke(dir.path(), Args({"--detect", "--csv", "in.csv"}));
  EXPECT_EQ(detect.status, 0) << detect.err;
  EXPECT_EQ(detect.out, "in.csv\tANSI\t1252\tLF\t7\t5\n");
}

// --key compares chosen fields. On plain ASCII the results are those of
// GNU sort with -s (ties in input order) and C collation, as noted per case.
TEST(SplitCli, KeyFieldsDecideSortAndDedup) {
  const std::string t = "b,3,x\na,10,y\nc,2,x\na,2,z\nb,10,w\n";
  const std::string quoted = "\"Sato, K\",Osaka\nIto,\"Tokyo\"\n\"Abe \"\"A\"\"\",Kobe\n";
  const std::string sjis = "1,\x91\xe5\x8d\xe3\n2,\x93\x8c\x8b\x9e\n3,\x91\xe5\x8d\xe3\n";  // 大阪 東京 大阪
  struct Case {
    std::vector<std::string> args;
    const std::string input;
    const char* output;
  };
  const Case cases[] = {
      // sort -s -t, -k2,2
      {Args({"--order", "dictionary", "--sort", "asc", "--key", "2"}), t, "a,10,y\nb,10,w\nc,2,x\na,2,z\nb,3,x\n"},
      // sort -s -t, -k2,2n
      {Args({"--sort", "asc", "--key", "2"}), t, "c,2,x\na,2,z\nb,3,x\na,10,y\nb,10,w\n"},
      // sort -s -t, -k2,2nr: reversed comparison, ties still in input order
      {Args({"--sort", "desc", "--key", "2"}), t, "a,10,y\nb,10,w\nb,3,x\nc,2,x\na,2,z\n"},
      // sort -s -t, -k2,2r
      {Args({"--order", "dictionary", "--sort", "desc", "--key", "2"}), t, "b,3,x\nc,2,x\na,2,z\na,10,y\nb,10,w\n"},
      // sort -s -t, -k3,3 -k1,1
      {Args({"--order", "dictionary", "--sort", "asc", "--key", "3,1"}), t, "b,10,w\nb,3,x\nc,2,x\na,10,y\na,2,z\n"},
      // awk -F, '!seen[$1]++'
      {Args({"--dedup", "--key", "1"}), t, "b,3,x\na,10,y\nc,2,x\n"},
      // sort -s -u -t, -k1,1
      {Args({"--dedup", "--sort", "asc", "--key", "1"}), t, "a,10,y\nb,3,x\nc,2,x\n"},
      // sort -s -f -t, -k1,1: numeric order ignores case, so B and b tie
      {Args({"--sort", "asc", "--key", "1"}), "B,1\nb,0\na,2\n", "a,2\nB,1\nb,0\n"},
      // The heading is never compared.
      {Args({"--header", "1", "--sort", "asc", "--key", "2"}), "name,n\nb,3\na,10\nc,2\n", "name,n\nc,2\nb,3\na,10\n"},
      // Quoted values, delimiters inside them, "" for a quote; lines without --csv.
      {Args({"--order", "dictionary", "--sort", "asc", "--key", "1"}), quoted,
       "\"Abe \"\"A\"\"\",Kobe\nIto,\"Tokyo\"\n\"Sato, K\",Osaka\n"},
      {Args({"--sort", "asc", "--key", "2"}), quoted, "\"Abe \"\"A\"\"\",Kobe\n\"Sato, K\",Osaka\nIto,\"Tokyo\"\n"},
      {Args({"--csv", "--sort", "asc", "--key", "2"}), "\"x\ny\",2\n\"a\",1\n", "\"a\",1\n\"x\ny\",2\n"},
      // Missing fields are empty.
      {Args({"--order", "dictionary", "--sort", "asc", "--key", "3"}), "a,1,z\nb\nc,2\n", "b\nc,2\na,1,z\n"},
      {Args({"--dedup", "--key", "3"}), "a,1,z\nb\nc,2,\n", "a,1,z\nb\n"},
      // The delimiter sniffed from the first record, or given without --csv.
      {Args({"--sort", "asc", "--key", "2"}), "x;2\ny;1\n", "y;1\nx;2\n"},
      {Args({"--sort", "asc", "--key", "2"}), "b\t2,9\na\t10,1\n", "a\t10,1\nb\t2,9\n"},
      {Args({"--delimiter", "tab", "--sort", "asc", "--key", "2"}), "b\t2,9\na\t10,1\n", "b\t2,9\na\t10,1\n"},
      // Shift_JIS stays Shift_JIS.
      {Args({"--sort", "asc", "--key", "2"}), sjis, "1,\x91\xe5\x8d\xe3\n3,\x91\xe5\x8d\xe3\n2,\x93\x8c\x8b\x9e\n"},
      {Args({"--dedup", "--key", "2"}), sjis, "1,\x91\xe5\x8d\xe3\n2,\x93\x8c\x8b\x9e\n"},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const auto& a : c.args) label += a + " ";
    SCOPED_TRACE(label + Hex(c.input.substr(0, 12)));
    TempDir dir;
    dir.write("in.csv", c.input);
    std::vector<std::string> args = c.args;
    args.push_back("in.csv");
    const Result r = Invoke(dir.path(), args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.read("in-1.csv"), c.output);
  }
}

// Japanese text in Shift_JIS, one field a line: keyed on that field, sort
// and removal give the whole-line results (no two lines here rank equal
// without being equal).
TEST(SplitCli, AKeyOnTheOnlyFieldIsTheWholeLineOrder) {
  // 東京 大阪 あい ア ｱ 漢2 漢10 あい １ い ＡＢ ａｃ
  const std::string sjis =
      "\x93\x8c\x8b\x9e\r\n\x91\xe5\x8d\xe3\r\n\x82\xa0\x82\xa2\r\n\x83\x41\r\n\xb1\r\n\x8a\xbf"
      "2\r\n\x8a\xbf"
      "10\r\n\x82\xa0\x82\xa2\r\n\x82\x50\r\n\x82\xa2\r\n\x82\x60\x82\x61\r\n\x82\x81\x82\x83\r\n";
  const std::vector<std::vector<std::string>> reorderings = {
      Args({"--sort", "asc"}),
      Args({"--sort", "desc"}),
      Args({"--order", "dictionary", "--sort", "asc"}),
      Args({"--order", "dictionary", "--sort", "desc"}),
      Args({"--dedup"}),
      Args({"--dedup", "--sort", "desc"}),
  };
  for (const auto& reordering : reorderings) {
    std::string label;
    for (const auto& a : reordering) label += a + " ";
    SCOPED_TRACE(label);
    TempDir dir;
    dir.write("in.txt", sjis);
    std::vector<std::string> args = reordering;
    args.push_back("in.txt");
    Result r = Invoke(dir.path(), args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string whole = dir.read("in-1.txt");
    args.insert(args.begin(), {"--force", "--key", "1"});
    r = Invoke(dir.path(), args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Hex(dir.read("in-1.txt")), Hex(whole));
    EXPECT_NE(whole, sjis);
  }
}

// A quote never closed: status 1, the record's first line named, and nothing
// written, streamed or held in memory for a reordering.
TEST(SplitCli, CsvWithAQuoteNeverClosedWritesNothing) {
  for (const char* reorder : {"--quiet", "--reverse"}) {
    SCOPED_TRACE(reorder);
    TempDir dir;
    dir.write("x.csv", "h\n1,\"x\ny\"\n2,\"open\nz\n");
    const Result r = Invoke(dir.path(), Args({"--csv", reorder, "--files", "2", "x.csv"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "varnopel-split: cannot read x.csv: a quote opened in the record that begins on line 4 is never "
              "closed\n");
    EXPECT_EQ(dir.names(), std::set<std::string>{"x.csv"});
  }
}

// Without an option that changes text, the outputs joined in the shell's
// name order are the input, byte for byte: breaks, a missing final break,
// the mark or its absence (every file starts with the input's mark, if it
// has one), undecodable bytes, records.
TEST(SplitCli, TheOutputsJoinedAreTheInput) {
  struct Input {
    const char* name;
    std::string bytes;
    bool csv = false;
  };
  const auto u16 = [](const std::string& ascii, bool bigEndian, bool mark) {
    std::string out = mark ? (bigEndian ? "\xfe\xff" : "\xff\xfe") : "";
    for (const char c : ascii) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
  };
  const std::string lines = "one\r\ntwo\nthree\rfour\r\nfive";
  const Input inputs[] = {
      {"mixed breaks, no final break", lines},
      {"final break", "a\nb\nc\nd\n"},
      {"UTF-8 with mark", "\xef\xbb\xbf\xe3\x81\x82\n\xe3\x81\x84\r\n\xe3\x81\x86\n\xe3\x81\x88"},
      {"UTF-8 without mark", "\xe3\x81\x82\n\xe3\x81\x84\r\n\xe3\x81\x86\n\xe3\x81\x88"},
      {"UTF-16LE with mark", u16(lines, false, true)},
      {"UTF-16LE without mark", u16(lines, false, false)},
      {"UTF-16BE with mark", u16(lines, true, true)},
      {"UTF-16BE without mark", u16(lines, true, false)},
      {"CSV", "h,v\r\n\"a\nb\",1\r\n\"c\r\nd\",2\r\ne,3\r\nf,4", true},
      {"Shift_JIS with undecodable bytes", "\x82\xa0\x82\xa2\r\n\x85\x40x\r\n\x82\xa4\x82\xa6\r\n\x82\xa8\x82\xa9"},
      {"JIS", "\x1b$B$\"\x1b(B\r\nabc\r\n\x1b$B$$$&\x1b(B\r\nz"},
      {"CR file ending in LF", "a\rb\rc\rd\n"},
  };
  const std::vector<std::string> modes[] = {
      Args({"--files", "3"}),
      Args({"--lines", "1"}),
      Args({"--head", "1"}),
      Args({"--size", "9"}),
      Args({"--files", "3", "--header", "0"}),
  };
  for (const Input& in : inputs) {
    for (const auto& mode : modes) {
      SCOPED_TRACE(std::string(in.name) + " " + mode[0]);
      TempDir dir;
      dir.write("in.txt", in.bytes);
      std::vector<std::string> args = mode;
      if (in.csv) args.push_back("--csv");
      args.push_back("in.txt");
      const Result r = Invoke(dir.path(), args);
      ASSERT_EQ(r.status, 0) << r.err;
      const std::string mark =
          in.bytes.substr(0, in.bytes.rfind("\xef\xbb\xbf", 0) == 0                                     ? 3
                             : in.bytes.rfind("\xff\xfe", 0) == 0 || in.bytes.rfind("\xfe\xff", 0) == 0 ? 2
                                                                                                        : 0);
      std::string joined;
      for (const std::string& name : dir.names()) {  // in name order, as a glob
        if (name == "in.txt") continue;
        const std::string piece = dir.read(name);
        ASSERT_EQ(piece.substr(0, mark.size()), mark) << name;
        joined += joined.empty() ? piece : piece.substr(mark.size());
      }
      EXPECT_EQ(Hex(joined), Hex(in.bytes));
    }
  }
}

// --encoding converts, names what the target cannot hold, and keeps the
// byte-order mark as asked.
TEST(SplitCli, EncodingConverts) {
  TempDir dir;
  dir.write("sjis.txt", "\x82\xa0\x81\x60\r\nabc\r\n");  // あ〜
  Result r = Invoke(dir.path(), Args({"--encoding", "utf8", "sjis.txt"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Hex(dir.read("sjis-1.txt")), Hex("\xe3\x81\x82\xef\xbd\x9e\r\nabc\r\n"));
  r = Invoke(dir.path(), Args({"--force", "--encoding", "utf16be", "--eol", "lf", "sjis.txt"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Hex(dir.read("sjis-1.txt")), Hex(std::string("\xfe\xff\x30\x42\xff\x5e\0\n\0a\0b\0c\0\n", 16)));

  dir.write("u8.txt", "\xe3\x80\x9c caf\xc3\xa9\n");  // 〜 café
  r = Invoke(dir.path(), Args({"--encoding", "sjis", "u8.txt"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("1 character cannot be written in SJIS, the code page of the output (given by --encoding)"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(dir.has("u8-1.txt"));
  r = Invoke(dir.path(), Args({"--encoding", "eucjp", "u8.txt"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Hex(dir.read("u8-1.txt")), Hex("\xa1\xc1 caf\x8f\xab\xb1\n"));

  r = Invoke(dir.path(), Args({"--encoding", "utf7", "u8.txt"}));
  EXPECT_EQ(r.status, 2);
}

// Numbers are as wide as the file count's, so that the shell's order is the
// files' order; --digits sets the width, and the plan, --only and the check
// for existing files use the same names.
TEST(SplitCli, NumbersArePaddedToTheFileCount) {
  TempDir dir;
  std::string twelve;
  for (int k = 1; k <= 12; ++k) twelve += std::to_string(k) + "\n";
  dir.write("list.txt", twelve);
  Result r = Invoke(dir.path(), Args({"--files", "12", "--plan", "--only", "1,10", "list.txt"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "list-01.txt\t1\nlist-10.txt\t1\n");
  dir.write("list-02.txt", "old");
  r = Invoke(dir.path(), Args({"--files", "12", "list.txt"}));
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("  list-02.txt\n"), std::string::npos) << r.err;
  r = Invoke(dir.path(), Args({"--files", "12", "--digits", "1", "list.txt"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.read("list-2.txt"), "2\n");
  EXPECT_EQ(dir.read("list-12.txt"), "12\n");
  r = Invoke(dir.path(), Args({"--files", "2", "--digits", "3", "list.txt"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(dir.has("list-001.txt") && dir.has("list-002.txt"));
  EXPECT_EQ(Invoke(dir.path(), Args({"--digits", "0", "list.txt"})).status, 2);
}

TEST(SplitCli, ExistingFilesStopTheRunUnlessForced) {
  TempDir dir;
  dir.write("list.txt", kTen);
  dir.write("list-2.txt", "old");

  Result r = Invoke(dir.path(), Args({"--files", "3", "list.txt"}));
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("  list-2.txt\n"), std::string::npos) << r.err;
  EXPECT_EQ(dir.names(), (std::set<std::string>{"list.txt", "list-2.txt"}));
  EXPECT_EQ(dir.read("list-2.txt"), "old");

  // Only the files to write are looked at.
  r = Invoke(dir.path(), Args({"--files", "3", "--only", "1,3", "list.txt"}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.read("list-2.txt"), "old");
  EXPECT_EQ(dir.read("list-3.txt"), Lines("ij"));

  r = Invoke(dir.path(), Args({"--files", "3", "--force", "list.txt"}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.read("list-2.txt"), Lines("efgh"));
}

// Each refusal has its status and message, and nothing is written.
TEST(SplitCli, ErrorsHaveTheirStatusAndWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {{}, 2, "no input files"},
      {Args({"--frobnicate", "list.txt"}), 2, "unknown option --frobnicate"},
      {Args({"--files", "0", "list.txt"}), 2, "--files must be from 1 to 10"},
      {Args({"--files", "11", "list.txt"}), 2, "--files must be from 1 to 10"},
      {Args({"--files", "-1", "list.txt"}), 2, "--files expects a whole number"},
      {Args({"--files", "2", "--lines", "3", "list.txt"}), 2, "only one of"},
      {Args({"--head", "11", "list.txt"}), 2, "--head must be from 0 to 10"},
      // Numbers past 32 bits are read as they are, and judged against the lines.
      {Args({"--head", "3000000000", "list.txt"}), 2, "--head must be from 0 to 10"},
      {Args({"--files", "4294967297", "list.txt"}), 2, "--files must be from 1 to 10"},
      {Args({"--header", "3000000000", "list.txt"}), 2, "--header 3000000000 is more than the 10 lines"},
      {Args({"--only", "3000000000", "--files", "3", "list.txt"}), 2, "there are 3 files"},
      {Args({"--header", "4", "--head", "7", "list.txt"}), 2, "--head must be from 0 to 6"},
      {Args({"--sort", "up", "list.txt"}), 2, "--sort expects asc or desc"},
      {Args({"--only", "4", "--files", "3", "list.txt"}), 2, "there are 3 files"},
      {Args({"--only", "2-1", "list.txt"}), 2, "runs backwards"},
      {Args({"--header", "11", "list.txt"}), 2, "more than the 10 lines"},
      {Args({"--files"}), 2, "--files needs a value"},
      {Args({"--size", "9", "--deal", "list.txt"}), 2, "cannot deal them out (--deal)"},
      {Args({"--size", "0", "list.txt"}), 2, "it must be 1 or more"},
      {Args({"--size", "10X", "list.txt"}), 2, "--size expects bytes"},
      {Args({"--size", "9999999999T", "list.txt"}), 2, "\"9999999999T\" is too large"},
      {Args({"--size", "9", "--lines", "2", "list.txt"}), 2, "only one of"},
      {Args({"--csv", "--delimiter", ";;", "list.txt"}), 2, "--delimiter expects one ASCII character"},
      {Args({"--csv", "--delimiter", "\"", "list.txt"}), 2, "--delimiter expects one ASCII character"},
      {Args({"--csv", "--delimiter", "\n", "list.txt"}), 2, "--delimiter expects one ASCII character"},
      {Args({"--csv", "--delimiter", "\xc2\xa7", "list.txt"}), 2, "--delimiter expects one ASCII character"},
      {Args({"--csv", "--delimiter=", "list.txt"}), 2, "--delimiter expects one ASCII character"},
      {Args({"--delimiter", ";", "list.txt"}), 2,
       "--delimiter separates the fields of --csv records, --key or --by-column"},
      {Args({"--key", "0", "--sort", "asc", "list.txt"}), 2, "--key expects field numbers from 1"},
      {Args({"--key", "1,,2", "--sort", "asc", "list.txt"}), 2, "not \"1,,2\""},
      {Args({"--key", "x", "--dedup", "list.txt"}), 2, "--key expects field numbers from 1"},
      {Args({"--key", "2", "--reverse", "list.txt"}), 2, "--key chooses the fields that --sort and --dedup compare"},
      {Args({"missing.txt", "list.txt"}), 1, "cannot read missing.txt: "},
      {Args({"bad.txt"}), 1, "cannot read bad.txt: invalid UTF-8"},
      {Args({"bad\x01name.txt"}), 4, "control character: bad\\x01name.txt"},
      {Args({"--out", "out\x1f", "list.txt"}), 4, "control character: out\\x1F"},
      {Args({"--out", "nowhere", "list.txt"}), 5, "cannot write into nowhere: No such file or directory"},
      {Args({"--out", "list.txt", "list.txt"}), 5, "cannot write into list.txt: Not a directory"},
      {Args({"empty.txt"}), 0, "no lines to split"},
      {Args({"list.txt", "binary.dat"}), 1, "binary.dat is not text: a byte 0x02 at offset 4; nothing was written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TempDir dir;
    dir.write("list.txt", kTen);
    dir.write("bad.txt",
              "\xef\xbb\xbf"
              "a\xc0\n");
    dir.write("bad\x01name.txt", "a\n");
    dir.write("empty.txt", "");
    dir.write("binary.dat", std::string("\x7f"
                                        "ELF\x02\x01\x01\0\0\0\0\0",
                                        12));
    const std::set<std::string> before = dir.names();
    const Result r = Invoke(dir.path(), c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(dir.names(), before);
  }
}

// A file that cannot be put in place ends the run: the files before stay,
// nothing after is written, and no partial file is left behind.
TEST(SplitCli, WriteFailureStopsCleanly) {
  TempDir dir;
  dir.write("list.txt", kTen);
  fs::create_directory(dir.path() / "list-2.txt");
  const Result r = Invoke(dir.path(), Args({"--files", "3", "--force", "list.txt"}));
  EXPECT_EQ(r.status, 5);
  EXPECT_NE(r.err.find("cannot create list-2.txt: Is a directory"), std::string::npos) << r.err;
  EXPECT_EQ(dir.names(), (std::set<std::string>{"list.txt", "list-1.txt", "list-2.txt"}));
  EXPECT_EQ(dir.read("list-1.txt"), Lines("abcd"));
}

// An input whose name has no base part (".profile") still has its files
// written inside the output folder, given with or without its slash.
TEST(SplitCli, AnInputWithoutABaseNameWritesIntoTheOutputFolder) {
  for (const char* out : {"out", "out/"}) {
    SCOPED_TRACE(out);
    TempDir dir;
    dir.write(".profile", "a\nb\nc\n");
    fs::create_directory(dir.path() / "out");
    const Result plan = Invoke(dir.path(), Args({"--files", "2", "--out", out, "--plan", ".profile"}));
    EXPECT_EQ(plan.status, 0) << plan.err;
    EXPECT_EQ(plan.out, "out/-1.profile\t2\nout/-2.profile\t1\n");
    const Result run = Invoke(dir.path(), Args({"--files", "2", "--out", out, ".profile"}));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dir.names(), (std::set<std::string>{".profile", "out"}));
    EXPECT_EQ(dir.read("out/-1.profile"), "a\nb\n");
    EXPECT_EQ(dir.read("out/-2.profile"), "c\n");
  }
}

// Output that cannot be written is a failure with status 5 wherever it
// goes: standard output on a full disk, or a file over the size limit,
// which must not kill the run and leave its temporary file behind.
TEST(SplitCli, OutputThatCannotBeWrittenFailsWithStatus5) {
  std::string many;
  for (int i = 0; i < 2000; ++i) many += "line " + std::to_string(i) + "\n";
  struct Case {
    std::vector<std::string> args;
    Start start;
    const char* message;
    std::set<std::string> left;  // besides the inputs
  };
  const Start full{.stdoutTo = "/dev/full"};
  const Start small{.limit = RLIMIT_FSIZE, .limitValue = 4096};
  const Case cases[] = {
      {Args({"--plan", "--files", "3", "list.txt"}), full, "cannot write standard output: No space left on device", {}},
      // More than a buffer: the failure comes during the writes, not at the end.
      {Args({"--plan", "--lines", "1", "many.txt"}), full, "cannot write standard output", {}},
      {Args({"--detect", "list.txt", "many.txt"}), full, "cannot write standard output: No space left on device", {}},
      {Args({"--help"}), full, "cannot write standard output", {}},
      // The system's reason, in English: copied by the kernel, written from
      // memory, or encoded on the way.
      {Args({"many.txt"}), small, "varnopel-split: cannot write many-1.txt: File too large\n", {}},
      {Args({"--head", "1", "many.txt"}),
       small,
       "varnopel-split: cannot write many-2.txt: File too large\n",
       {"many-1.txt"}},
      {Args({"--reverse", "many.txt"}), small, "varnopel-split: cannot write many-1.txt: File too large\n", {}},
      {Args({"--eol", "crlf", "many.txt"}), small, "varnopel-split: cannot write many-1.txt: File too large\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    TempDir dir;
    dir.write("list.txt", kTen);
    dir.write("many.txt", many);
    const Result r = Invoke(dir.path(), c.args, c.start);
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    std::set<std::string> expected = c.left;
    expected.insert({"list.txt", "many.txt"});
    EXPECT_EQ(dir.names(), expected);
  }
}

// A symbolic link at an output name counts as an existing file, dangling or
// not; --force replaces the link and never writes through it.
TEST(SplitCli, SymbolicLinksAtOutputNamesCountAsExisting) {
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> make;  // list-1.txt and what it points to
  };
  const Case cases[] = {
      {"dangling", [](const TempDir& d) { fs::create_symlink("nowhere.txt", d.path() / "list-1.txt"); }},
      {"to a folder",
       [](const TempDir& d) {
         fs::create_directory(d.path() / "folder");
         fs::create_symlink("folder", d.path() / "list-1.txt");
       }},
      {"to a file",
       [](const TempDir& d) {
         d.write("kept.txt", "kept");
         fs::create_symlink("kept.txt", d.path() / "list-1.txt");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("list.txt", kTen);
    c.make(dir);
    const std::set<std::string> before = dir.names();
    const fs::path target = fs::read_symlink(dir.path() / "list-1.txt");

    Result r = Invoke(dir.path(), Args({"list.txt"}));
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("  list-1.txt\n"), std::string::npos) << r.err;
    EXPECT_EQ(dir.names(), before);
    std::error_code ec;
    EXPECT_EQ(fs::read_symlink(dir.path() / "list-1.txt", ec), target) << "the link was replaced";

    r = Invoke(dir.path(), Args({"--force", "list.txt"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / "list-1.txt")));
    EXPECT_EQ(dir.read("list-1.txt"), kTen);
    EXPECT_EQ(dir.names(), before);
    EXPECT_FALSE(dir.has("nowhere.txt"));
    if (dir.has("kept.txt")) {
      EXPECT_EQ(dir.read("kept.txt"), "kept");
    }
    if (dir.has("folder")) {
      EXPECT_TRUE(fs::is_empty(dir.path() / "folder"));
    }
  }
}

// An input too big for the memory there is: said in words, with the amount,
// and nothing written. The file is sparse, so it costs no disk.
TEST(SplitCli, AnInputTooBigForMemoryIsSaidInWords) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
  TempDir dir;
  dir.write("list.txt", kTen);
  dir.write("big.txt", std::string(kTen.size() * 60, 'x'));
  fs::resize_file(dir.path() / "big.txt", std::uintmax_t{1} << 30);
  const std::set<std::string> before = dir.names();
  const Result r = Invoke(dir.path(), Args({"big.txt", "list.txt"}), {.limit = RLIMIT_AS, .limitValue = 512u << 20});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "varnopel-split: cannot read big.txt: it needs about 1536 MB of memory, and that much is not "
            "available\n");
  EXPECT_EQ(dir.names(), before);
}

// Twice the memory the program may take: a split without a reordering
// reads the input as it writes, and a reordering is refused before
// anything is read.
TEST(SplitCli, AnInputLargerThanMemorySplitsAndReorders) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
  TempDir dir;
  std::string block;
  for (int i = 0; i < 4096; ++i) block += "line " + std::to_string(i) + ", some text to make it longer\n";
  {
    std::ofstream big(dir.path() / "big.txt", std::ios::binary);
    for (int64_t written = 0; written < (int64_t{320} << 20); written += static_cast<int64_t>(block.size()))
      big << block;
  }
  const auto size = fs::file_size(dir.path() / "big.txt");
  const Start limited{.limit = RLIMIT_AS, .limitValue = 160u << 20};
  for (const char* deal : {"--quiet", "--deal"}) {
    const Result r = Invoke(dir.path(), Args({"--quiet", "--force", deal, "--files", "3", "big.txt"}), limited);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fs::file_size(dir.path() / "big-1.txt") + fs::file_size(dir.path() / "big-2.txt") +
                  fs::file_size(dir.path() / "big-3.txt"),
              size);
  }
  // Twice the address space, reordered through temporary files, which are
  // gone afterwards.
  const fs::path temp = dir.path() / "temp";
  fs::create_directory(temp);
  const auto reorder = [&](const char* step, const char* value = nullptr) {
    std::vector<std::string> args = {"--force", "--temp-dir", temp.string(), "--out", "out", step};
    if (value) args.push_back(value);
    args.push_back("big.txt");
    fs::remove_all(dir.path() / "out");
    fs::create_directory(dir.path() / "out");
    Start slow = limited;
    slow.seconds = 180;  // twice the address space, on a busy machine
    const Result r = Invoke(dir.path(), args, slow);
    EXPECT_EQ(r.status, 0) << step << ": " << r.err;
    EXPECT_TRUE(fs::is_empty(temp)) << step;
    return dir.read("out/big-1.txt");
  };
  EXPECT_EQ(reorder("--dedup"), block);
  std::string backwards;  // the block's lines last to first
  for (int i = 4095; i >= 0; --i) backwards += "line " + std::to_string(i) + ", some text to make it longer\n";
  const std::string reversed = reorder("--reverse");
  ASSERT_EQ(reversed.size(), size);
  for (size_t at = 0; at < size; at += backwards.size())
    ASSERT_EQ(reversed.compare(at, backwards.size(), backwards), 0);
  const std::string sorted = reorder("--sort", "asc");
  const std::string first = "line 0, some text to make it longer\n";
  EXPECT_EQ(sorted.size(), size);
  EXPECT_EQ(sorted.substr(0, 2 * first.size()), first + first);
  EXPECT_TRUE(sorted.ends_with("line 4095, some text to make it longer\n"));
  const std::string shuffled = reorder("--shuffle");
  EXPECT_EQ(shuffled.size(), size);
  EXPECT_NE(shuffled.substr(0, block.size()), block);
}

// Past a budget of 1 MiB, Japanese text with bytes no character reads as
// is reordered as the bytes it is: they come back as they were, as the
// reordering in memory gives them.
TEST(SplitCli, ReorderingsPastTheBudgetKeepTheInputsBytes) {
  struct Input {
    const char* name;
    std::string before, after, lineBreak;  // of each line's number
  };
  const Input inputs[] = {
      {"shift_jis", "\x93\xfa\x96\x7b ", " \x85\x40\x82\xa0", "\r\n"},
      {"euc-jp", "\xc6\xfc\xcb\xdc ", " \xa9\xa1\xa4\xa2", "\n"},
  };
  constexpr int kLines = 60000, kDistinct = 5000;
  for (const Input& in : inputs) {
    std::vector<std::string> lines;
    std::string text;
    for (int i = 0; i < kLines; ++i) {
      lines.push_back(in.before + std::to_string(i % kDistinct) + in.after + in.lineBreak);
      text += lines.back();
    }
    const auto join = [](auto begin, auto end) {
      std::string joined;
      for (; begin != end; ++begin) joined += *begin;
      return joined;
    };
    struct Case {
      std::vector<std::string> args;
      std::string expected;  // empty: as in memory
    };
    const Case cases[] = {
        {Args({"--reverse"}), join(lines.rbegin(), lines.rend())},
        {Args({"--header", "1", "--reverse"}), lines[0] + join(lines.rbegin(), lines.rend() - 1)},
        {Args({"--dedup"}), join(lines.begin(), lines.begin() + kDistinct)},
        {Args({"--reverse", "--dedup"}), join(lines.rbegin(), lines.rbegin() + kDistinct)},
        {Args({"--key", "1", "--dedup"}), {}},
        {Args({"--dedup", "--reverse", "--shuffle", "--seed", "1", "--sort", "asc"}), {}},
        {Args({"--order", "dictionary", "--sort", "desc"}), {}},
    };
    for (const Case& c : cases) {
      std::string label = in.name;
      for (const auto& a : c.args) label += " " + a;
      SCOPED_TRACE(label);
      TempDir dir;
      dir.write("in.txt", text);
      fs::create_directory(dir.path() / "temp");
      std::vector<std::string> args = {"--memory", "1M", "--temp-dir", (dir.path() / "temp").string(), "--out", "past"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      args.push_back("in.txt");
      fs::create_directory(dir.path() / "past");
      Result r = Invoke(dir.path(), args);
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(fs::is_empty(dir.path() / "temp"));
      std::string expected = c.expected;
      if (expected.empty()) {
        args = c.args;
        args.push_back("in.txt");
        r = Invoke(dir.path(), args);
        ASSERT_EQ(r.status, 0) << r.err;
        expected = dir.read("in-1.txt");
      }
      EXPECT_TRUE(dir.read("past/in-1.txt") == expected);
    }
  }
}

// A line that passes --size alone gets a file of its own and a warning that
// names it; a header that passes it is named once instead.
TEST(SplitCli, SizeWarnsOfWhatPassesIt) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> files;
    const char* warning;
  };
  const Case cases[] = {
      {Args({"--size", "5"}),
       {"ab\n", "cccccccc\n", "d\ne\n"},
       "warning: line 2 makes a file of 9 bytes, more than --size 5"},
      {Args({"--size", "5", "--header", "1"}),
       {"ab\ncccccccc\n", "ab\nd\n", "ab\ne\n"},
       "warning: line 2 makes a file of 12 bytes, more than --size 5"},
      {Args({"--size", "2", "--header", "1"}),
       {"ab\ncccccccc\n", "ab\nd\n", "ab\ne\n"},
       "warning: the header lines take 3 bytes, leaving nothing of --size 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    TempDir dir;
    dir.write("in.txt", "ab\ncccccccc\nd\ne\n");
    std::vector<std::string> args = c.args;
    args.push_back("in.txt");
    const Result r = Invoke(dir.path(), args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("line 3"), std::string::npos) << r.err;
    for (size_t k = 1; k <= c.files.size(); ++k)
      EXPECT_EQ(dir.read("in-" + std::to_string(k) + ".txt"), c.files[k - 1]);
    EXPECT_FALSE(dir.has("in-" + std::to_string(c.files.size() + 1) + ".txt"));
  }
}

// "-" reads standard input, whole, into a file without a name: every mode
// and a reordering work as on a file, the outputs are named after --name
// (stdin by default) in the working folder, standard input comes after the
// files, and the temporary folder is left empty. So is a pipe by its name.
TEST(SplitCli, StandardInputSplitsAsAFile) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> files;  // name, letters
  };
  const Case cases[] = {
      {Args({"--files", "3", "-"}), {{"stdin-1", "abcd"}, {"stdin-2", "efgh"}, {"stdin-3", "ij"}}},
      {Args({"--lines", "4", "-"}), {{"stdin-1", "abcd"}, {"stdin-2", "efgh"}, {"stdin-3", "ij"}}},
      {Args({"--lines", "4", "--deal", "-"}), {{"stdin-1", "adgj"}, {"stdin-2", "beh"}, {"stdin-3", "cfi"}}},
      {Args({"--head", "3", "-"}), {{"stdin-1", "abc"}, {"stdin-2", "defghij"}}},
      {Args({"--size", "9", "-"}), {{"stdin-1", "abc"}, {"stdin-2", "def"}, {"stdin-3", "ghi"}, {"stdin-4", "j"}}},
      {Args({"--reverse", "--files", "2", "-"}), {{"stdin-1", "jihgf"}, {"stdin-2", "edcba"}}},
      {Args({"--shuffle", "--seed", "1", "--sort", "asc", "--head", "1", "-"}),
       {{"stdin-1", "a"}, {"stdin-2", "bcdefghij"}}},
      {Args({"--name", "data.csv", "--files", "2", "-"}), {{"data-1.csv", "abcde"}, {"data-2.csv", "fghij"}}},
      {Args({"--name", "part", "--out", "out", "-"}), {{"out/part-1", "abcdefghij"}}},
      // After the files, whatever their names; the last input names the outputs.
      {Args({"--header", "1", "--files", "2", "-", "z.txt"}), {{"stdin-1", "zabcde"}, {"stdin-2", "zfghij"}}},
      // A pipe given by name is kept as well: read once, not found changed.
      {Args({"--files", "2", "/dev/stdin"}), {{"stdin-1", "abcde"}, {"stdin-2", "fghij"}}},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const auto& a : c.args) label += a + " ";
    SCOPED_TRACE(label);
    TempDir dir, spool;
    dir.write("z.txt", Lines("z"));
    fs::create_directory(dir.path() / "out");
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--temp-dir", spool.path().string()});
    const Result r = Invoke(dir.path(), args, {.input = &kTen});
    ASSERT_EQ(r.status, 0) << r.err;
    std::set<std::string> expected{"z.txt", "out"};
    for (const auto& [name, letters] : c.files) {
      EXPECT_EQ(dir.read(name), Lines(letters)) << name;
      if (name.rfind("out/", 0) != 0) expected.insert(name);
    }
    EXPECT_EQ(dir.names(), expected);
    EXPECT_TRUE(fs::is_empty(spool.path()));
  }
}

// Standard input is detected as a file is and named "-" or "standard
// input", never by the path it is read by; what cannot be read or kept
// stops the run with status 1, and nothing is left behind.
TEST(SplitCli, StandardInputIsNamedAsSuch) {
  const std::string sjis = "\x82\xa0\r\n\x82\xa2\r\n";
  const std::string badUtf8 =
      "\xef\xbb\xbf"
      "a\xc0\n";
  std::string big;
  for (int i = 0; i < 2000; ++i) big += "line " + std::to_string(i) + "\n";
  struct Case {
    std::vector<std::string> args;
    const std::string& input;
    int status;
    std::string out;
    std::string err;
    Start start = {};
  };
  const Case cases[] = {
      {Args({"--detect", "-"}), sjis, 0, "-\tSJIS\t932\tCRLF\t2\n", ""},
      {Args({"-"}), badUtf8, 1, "", "varnopel-split: cannot read standard input: invalid UTF-8\n"},
      {Args({"--encoding", "ansi", "-"}), sjis, 1, "",
       "cannot be written in ANSI, the code page of the output (given by --encoding): the first is U+3042 "
       "'\xe3\x81\x82' on line 1 of standard input"},
      {Args({"-", "-"}), sjis, 2, "", "- (standard input) can be given only once"},
      {Args({"--name", "a/b", "-"}), sjis, 2, "", "--name expects a file name without a folder"},
      {Args({"--temp-dir", "nowhere", "-"}), sjis, 1, "",
       "varnopel-split: cannot keep standard input in a temporary file in nowhere: No such file or directory "
       "(--temp-dir chooses the folder); nothing was written\n"},
      // A full disk while it is kept, as a file size limit makes it.
      {Args({"-"}),
       big,
       1,
       "",
       "cannot keep standard input in a temporary file in ",
       {.limit = RLIMIT_FSIZE, .limitValue = 4096}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    TempDir dir;
    Start start = c.start;
    start.input = &c.input;
    const Result r = Invoke(dir.path(), c.args, start);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("/proc/"), std::string::npos) << r.err;
    if (c.status != 0) {
      EXPECT_TRUE(dir.names().empty());
    }
  }
}

// --lines reads standard input as it comes (no temporary file: --temp-dir
// names none that exists) and writes the files a file of the same bytes
// gives, their numbers as wide as the count; what needs the whole input
// first (UTF-16, a byte-order mark) is still kept whole.
TEST(SplitCli, LinesFromStandardInputAsFromAFile) {
  std::string many;  // more than the blocks it is read in
  for (int i = 0; i < 300000; ++i) {
    many += "line ";
    many += std::to_string(i);
    many += i % 3 == 0 ? "\r\n" : "\n";
  }
  std::string twelve;
  for (int i = 1; i <= 12; ++i) twelve += std::to_string(i) + "\n";
  twelve.pop_back();  // the last line without a break
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    size_t files;
    bool streams = true;
  };
  const Case cases[] = {
      {"one line a file, the last without a break: two digits", Args({"--lines", "1"}), twelve, 12},
      {"a header on top of each", Args({"--lines", "5", "--header", "1"}), twelve, 3},
      {"the width given", Args({"--lines", "5", "--digits", "3"}), twelve, 3},
      {"fewer lines than a file takes", Args({"--lines", "100"}), twelve, 1},
      {"mixed breaks, a CR LF never cut", Args({"--lines", "2"}), "a\r\nb\nc\rd\r\ne", 3},
      {"CR breaks ending in LF: one more, empty, line", Args({"--lines", "1"}), "a\rb\rc\n", 4},
      {"Shift_JIS as it is", Args({"--lines", "1"}), "\x82\xa0\r\n\x82\xa2\r\n", 2},
      {"cut inside blocks and across them", Args({"--lines", "7001", "--header", "2"}), many, 43},
      {"UTF-16, kept whole first", Args({"--lines", "1"}),
       std::string("\xff\xfe"
                   "a\0\n\0b\0\n\0",
                   10),
       2, false},
      {"a byte-order mark, kept whole first", Args({"--lines", "1"}),
       "\xef\xbb\xbf"
       "a\nb\n",
       2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir, spool;
    dir.write("in.txt", c.input);
    fs::create_directory(dir.path() / "file");
    fs::create_directory(dir.path() / "pipe");
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--name", "in.txt"});
    std::vector<std::string> fromFile = args, fromPipe = args;
    fromFile.insert(fromFile.end(), {"--out", "file", "in.txt"});
    fromPipe.insert(fromPipe.end(),
                    {"--out", "pipe", "--temp-dir", c.streams ? "nowhere" : spool.path().string(), "-"});
    const Result f = Invoke(dir.path(), fromFile);
    ASSERT_EQ(f.status, 0) << f.err;
    const Result p = Invoke(dir.path(), fromPipe, {.input = &c.input});
    ASSERT_EQ(p.status, 0) << p.err;
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path() / "file")) names.insert(e.path().filename().string());
    EXPECT_EQ(names.size(), c.files);
    for (const std::string& name : names) EXPECT_EQ(dir.read("pipe/" + name), dir.read("file/" + name)) << name;
    std::set<std::string> piped;
    for (const auto& e : fs::directory_iterator(dir.path() / "pipe")) piped.insert(e.path().filename().string());
    EXPECT_EQ(piped, names);
    EXPECT_TRUE(fs::is_empty(spool.path()));
  }
}

// Read as it comes, the files are named only at the end: an existing one,
// a write that fails or a signal on the way leaves none of them, and no
// staging folder either.
TEST(SplitCli, LinesFromStandardInputLeaveNothingWhenStopped) {
  std::string big;
  for (int i = 0; i < 100000; ++i) {
    big += "line ";
    big += std::to_string(i);
    big += '\n';
  }
  fs::path watched;  // the output folder of the case at hand
  const auto stopWhenStaged = [&watched](pid_t pid, int) {
    // The first file staged, the rest of the input still to come.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool staged = false;
    while (!staged && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::error_code ec;
      for (const auto& e : fs::recursive_directory_iterator(watched, ec)) staged |= e.path().filename() == "piece-2";
    }
    EXPECT_TRUE(staged);
    ::kill(pid, SIGTERM);
  };
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string err;
    Start start = {};
  };
  const Case cases[] = {
      {"an output exists", Args({"--lines", "1000", "-"}), 3, "these files exist already; nothing was written"},
      {"a write fails", Args({"--lines", "1000", "-"}), 5, "", {.limit = RLIMIT_FSIZE, .limitValue = 4096}},
      {"a signal",
       Args({"--lines", "1000", "-"}),
       128 + SIGTERM,
       "interrupted; 0 files written",
       {.inputOpen = true, .meanwhile = stopWhenStaged}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("stdin-050", "old");
    watched = dir.path();
    Start start = c.start;
    start.input = &big;
    const Result r = Invoke(dir.path(), c.args, start);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(dir.names(), std::set<std::string>{"stdin-050"});
    EXPECT_EQ(dir.read("stdin-050"), "old");
  }
}

// --filter: each file goes to the standard input of sh -c COMMAND with FILE
// set to the path it would have had; nothing is made by the program itself,
// and existing files are not looked for. A command that stops reading early
// and exits with 0 has done its part.
TEST(SplitCli, FilterWritesEachFileThroughItsCommand) {
  std::string many;
  for (int i = 1; i <= 30000; ++i) many += std::to_string(i) + "\n";  // more than a pipe holds
  const std::string record = R"(echo "$FILE" >> names; )";
  struct Case {
    std::vector<std::string> args;
    const char* command;
    std::string names;                                       // the FILEs, in order
    std::vector<std::pair<std::string, std::string>> files;  // made by the commands
    const std::string* input = nullptr;                      // standard input
  };
  const Case cases[] = {
      {Args({"--files", "3", "list.txt"}),
       R"(cat > "$FILE.x")",
       "list-1.txt\nlist-2.txt\nlist-3.txt\n",
       {{"list-1.txt.x", Lines("abcd")}, {"list-2.txt.x", Lines("efgh")}, {"list-3.txt.x", Lines("ij")}}},
      // list-1.txt exists and is left alone: the command wrote elsewhere.
      {Args({"--files", "2", "--deal", "--out", "out", "list.txt"}),
       R"(cat > "$FILE")",
       "out/list-1.txt\nout/list-2.txt\n",
       {{"out/list-1.txt", Lines("acegi")}, {"out/list-2.txt", Lines("bdfhj")}, {"list-1.txt", "old"}}},
      {Args({"--name", "part.gz", "--files", "2", "-"}),
       R"(gzip -n > "$FILE"; gzip -dc "$FILE" > "$FILE.back")",
       "part-1.gz\npart-2.gz\n",
       {{"part-1.gz.back", Lines("abcde")}, {"part-2.gz.back", Lines("fghij")}},
       &kTen},
      {Args({"--lines", "20000", "many.txt"}),
       R"(head -n 1 > "$FILE.x")",
       "many-1.txt\nmany-2.txt\n",
       {{"many-1.txt.x", "1\n"}, {"many-2.txt.x", "20001\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    TempDir dir;
    dir.write("list.txt", kTen);
    dir.write("list-1.txt", "old");
    dir.write("many.txt", many);
    fs::create_directory(dir.path() / "out");
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--filter", record + c.command});
    const Result r = Invoke(dir.path(), args, {.input = c.input});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Dealt out, the commands run side by side: their names come in any order.
    const auto sorted = [](const std::string& text) {
      std::multiset<std::string> lines;
      std::istringstream in(text);
      for (std::string line; std::getline(in, line);) lines.insert(line);
      return lines;
    };
    EXPECT_EQ(sorted(dir.read("names")), sorted(c.names));
    std::set<std::string> expected{"list.txt", "list-1.txt", "many.txt", "out", "names"};
    for (const auto& [name, bytes] : c.files) {
      EXPECT_EQ(dir.read(name), bytes) << name;
      if (name.rfind("out/", 0) != 0) expected.insert(name);
    }
    for (const std::string& name : dir.names()) {
      if (name.size() > 3 && name.substr(name.size() - 3) == ".gz") expected.insert(name);
    }
    EXPECT_EQ(dir.names(), expected);
  }
}

// A command that fails (another status than 0, or a signal) stops the run
// with status 5, naming its file; the files before it stay, none after it
// is begun.
TEST(SplitCli, AFailingFilterStopsTheRunWithStatus5) {
  std::string many;
  for (int i = 1; i <= 30000; ++i) many += std::to_string(i) + "\n";
  struct Case {
    const char* command;
    const char* input;
    const char* message;
    std::set<std::string> made;
  };
  const Case cases[] = {
      {"exit 3", "list.txt", "varnopel-split: the command for list-1.txt exited with status 3\n", {}},
      {"cat > /dev/null; kill -9 $$",
       "list.txt",
       "varnopel-split: the command for list-1.txt was ended by signal 9 (Killed)\n",
       {}},
      // It stops reading, then fails: said without reading the rest.
      {"head -c 1 > /dev/null; exit 4",
       "many.txt",
       "varnopel-split: the command for many-1.txt exited with status 4\n",
       {}},
      {R"([ "$FILE" = list-2.txt ] && exit 1; cat > "$FILE.x")",
       "list.txt",
       "varnopel-split: the command for list-2.txt exited with status 1\n",
       {"list-1.txt.x"}},
      {R"(exec 0<&-; sleep 0.2; exit 2)", "many.txt", "the command for many-1.txt exited with status 2", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    TempDir dir;
    dir.write("list.txt", kTen);
    dir.write("many.txt", many);
    const Result r = Invoke(dir.path(), Args({"--files", "3", "--filter", c.command, c.input}));
    EXPECT_EQ(r.status, 5);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    std::set<std::string> expected = c.made;
    expected.insert({"list.txt", "many.txt"});
    EXPECT_EQ(dir.names(), expected);
  }
}

// Ctrl-C at a terminal, or a signal to the program alone, while a command
// runs: the program ends as by the signal, and the command and what its
// shell started end too; none finishes its file.
TEST(SplitCli, AnInterruptEndsTheFilterCommands) {
  // The inner shell notes its pid, then becomes the sleep.
  const char* command = R"(sh -c 'echo $$ > "$FILE.pid"; exec sleep 60'; cat > "$FILE.x")";
  struct Case {
    const char* how;
    int signal;
    bool terminal;
  };
  const Case cases[] = {
      {"Ctrl-C at the terminal", SIGINT, true},
      {"SIGINT to the program alone", SIGINT, false},
      {"SIGTERM to the program alone", SIGTERM, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TempDir dir;
    dir.write("list.txt", kTen);
    pid_t sleeper = 0;
    const auto interrupt = [&](pid_t program, int master) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (sleeper == 0 && std::chrono::steady_clock::now() < deadline) {
        std::istringstream(dir.read("list-1.txt.pid")) >> sleeper;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      ASSERT_NE(sleeper, 0) << "the command did not start";
      if (c.terminal) {
        ASSERT_EQ(::write(master, "\x03", 1), 1);  // the terminal sends SIGINT to its foreground
      } else {
        ::kill(program, c.signal);
      }
    };
    const Result r = Invoke(dir.path(), Args({"--files", "2", "--filter", command, "list.txt"}),
                            {.ttyStderr = c.terminal, .ownSession = true, .meanwhile = interrupt});
    EXPECT_EQ(r.status, 128 + c.signal) << r.err;
    EXPECT_NE(r.err.find("varnopel-split: interrupted; 0 files written"), std::string::npos) << r.err;
    EXPECT_FALSE(dir.has("list-1.txt.x"));
    EXPECT_FALSE(dir.has("list-2.txt.pid"));
    // Gone, or a zombie that is no one's concern here, within a limit.
    const auto running = [&] {
      std::ifstream stat("/proc/" + std::to_string(sleeper) + "/stat");
      std::string pid, name, state;
      return stat >> pid >> name >> state && state != "Z";
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (sleeper > 0 && running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(sleeper > 0 && running()) << "the command's sleep lingers";
  }
}

TEST(SplitCli, ProgressOnlyOnATerminal) {
  TempDir dir;
  dir.write("list.txt", kTen);
  Result r = Invoke(dir.path(), Args({"--files", "2", "list.txt"}), {.ttyStderr = true});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("2 files written, 10 lines from 1 file (ANSI)"), std::string::npos) << r.err;

  r = Invoke(dir.path(), Args({"--quiet", "--force", "--files", "2", "list.txt"}), {.ttyStderr = true});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

TEST(SplitCli, HelpAndVersion) {
  TempDir dir;
  Result r = Invoke(dir.path(), Args({"--help"}));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Usage: varnopel-split [OPTIONS] FILE..."), std::string::npos);
  EXPECT_NE(r.out.find("ヴァルノペル"), std::string::npos);
  EXPECT_NE(r.out.find("Exit status:"), std::string::npos);
  r = Invoke(dir.path(), Args({"--version"}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("varnopel-split V2.6 ", 0), 0u) << r.out;
}

// The temporary files of a reordering past memory go with the program on
// every way out: a signal in the middle of it, a temporary file that cannot
// be written. Nothing is written then.
TEST(SplitCli, ATemporaryFileNeverOutlivesTheRun) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 400000; ++i) text += std::to_string((int64_t{i} * 7919) % 100003) + " some words to sort\n";
  dir.write("big.txt", text);
  fs::create_directory(dir.path() / "temp");
  fs::create_directory(dir.path() / "out");
  const std::string temp = (dir.path() / "temp").string();
  const auto args = Args({"--memory", "1M", "--temp-dir", temp.c_str(), "--out", "out", "--sort", "asc", "big.txt"});

  // Interrupted once a temporary file is open.
  const auto interrupt = [&](pid_t program, int) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool open = false;
    while (!open && std::chrono::steady_clock::now() < deadline) {
      std::error_code ec;
      for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(program) + "/fd", ec)) {
        open |= fs::read_symlink(fd.path(), ec).string().rfind(temp, 0) == 0;
      }
    }
    ASSERT_TRUE(open) << "no temporary file was opened";
    ::kill(program, SIGINT);
  };
  Result r = Invoke(dir.path(), args, {.meanwhile = interrupt});
  EXPECT_EQ(r.status, 128 + SIGINT) << r.err;
  EXPECT_TRUE(fs::is_empty(dir.path() / "temp"));
  EXPECT_TRUE(fs::is_empty(dir.path() / "out"));

  // Files of at most 1 MiB: the runs pass that.
  r = Invoke(dir.path(), args, {.limit = RLIMIT_FSIZE, .limitValue = 1u << 20});
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.err, "varnopel-split: cannot write a temporary file in " + temp + ": File too large\n");
  EXPECT_TRUE(fs::is_empty(dir.path() / "temp"));
  EXPECT_TRUE(fs::is_empty(dir.path() / "out"));
}

// --by-column: one file per value of a field, NAME-VALUE.EXT, the lines in
// input order and byte for byte; names in UTF-8 whatever the input's code
// page, made fit for a file name. --plan lists them in the order of first
// lines, --only picks values; nothing is left in the folder besides.
TEST(SplitCli, ByColumnWritesOneFilePerValue) {
  const std::string cities = "id,city\r\n1,Tokyo\r\n2,\"To,kyo\"\r\n3,Osaka\r\n4,Tokyo\r\n5,\"Osaka\"\r\n";
  // 東京 大阪 ポ|表 (7C is a second byte of ポ), the last line without a break.
  const std::string sjis = "\x93\x8c\x8b\x9e,1\r\n\x91\xe5\x8d\xe3,2\r\n\x83\x7c|\x95\x5c,3\r\n\x93\x8c\x8b\x9e,4";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;                                       // data.csv
    std::vector<std::pair<std::string, std::string>> files;  // written
    std::string out{};                                       // standard output
    const char* warning = "";                                // in standard error
  };
  const Case cases[] = {
      {"quoted values, the delimiter inside one, a header",
       Args({"--header", "1", "--by-column", "2"}),
       cities,
       {{"data-Tokyo.csv", "id,city\r\n1,Tokyo\r\n4,Tokyo\r\n"},
        {"data-To,kyo.csv", "id,city\r\n2,\"To,kyo\"\r\n"},
        {"data-Osaka.csv", "id,city\r\n3,Osaka\r\n5,\"Osaka\"\r\n"}}},
      {"the plan: path and lines, in the order of first lines",
       Args({"--header", "1", "--by-column", "2", "--plan"}),
       cities,
       {},
       "data-Tokyo.csv\t2\ndata-To,kyo.csv\t1\ndata-Osaka.csv\t2\n"},
      {"only some values; one no line has is named",
       Args({"--header", "1", "--by-column", "2", "--only", "Osaka,Nagoya"}),
       cities,
       {{"data-Osaka.csv", "id,city\r\n3,Osaka\r\n5,\"Osaka\"\r\n"}},
       "",
       "warning: no line has the value \"Nagoya\" (--only)"},
      {"empty and missing values, a slash, a control character; two values of one name",
       Args({"--by-column", "2"}),
       "1,a/b\n2,\n3\n4,a_b\n5,a\tb\n6,..\n",
       {{"data-a_b.csv", "1,a/b\n"},
        {"data-(empty).csv", "2,\n3\n"},
        {"data-a_b~2.csv", "4,a_b\n"},
        {"data-a_b~3.csv", "5,a\tb\n"},
        {"data-__.csv", "6,..\n"}},
       "",
       "warning: \"a_b\" and \"a/b\" make the same name; the file of \"a_b\" is data-a_b~2.csv"},
      {"Shift_JIS: the bytes as read, the names in UTF-8",
       Args({"--by-column", "1"}),
       sjis,
       {{"data-東京.csv", "\x93\x8c\x8b\x9e,1\r\n\x93\x8c\x8b\x9e,4"},
        {"data-大阪.csv", "\x91\xe5\x8d\xe3,2\r\n"},
        {"data-ポ|表.csv", "\x83\x7c|\x95\x5c,3\r\n"}}},
      {"Shift_JIS, one value by its text: quoted or not, one file; the others passed over",
       Args({"--by-column", "1", "--only", "東京"}),
       "\x93\x8c\x8b\x9e,1\r\n\x91\xe5\x8d\xe3,2\r\n\"\x93\x8c\x8b\x9e\",3\r\n\x91\xe5\x8d\xe3,4\r\n",
       {{"data-東京.csv", "\x93\x8c\x8b\x9e,1\r\n\"\x93\x8c\x8b\x9e\",3\r\n"}}},
      {"a record holding a break, in a field and in its name",
       Args({"--csv", "--by-column", "1"}),
       "\"a\nb\",1\nc,2\n\"a\nb\",3\n",
       {{"data-a_b.csv", "\"a\nb\",1\n\"a\nb\",3\n"}, {"data-c.csv", "c,2\n"}}},
      {"after a sort, one break for all",
       Args({"--sort", "asc", "--eol", "lf", "--by-column", "2"}),
       "3,x\r\n1,y\r\n2,x\r\n",
       {{"data-x.csv", "2,x\n3,x\n"}, {"data-y.csv", "1,y\n"}}},
      {"after a sort by another field, the delimiter sniffed",
       Args({"--sort", "desc", "--key", "1", "--by-column", "2"}),
       "1;x\n3;y\n2;x\n",
       {{"data-x.csv", "2;x\n1;x\n"}, {"data-y.csv", "3;y\n"}}},
      {"each file to a command, with its header",
       Args({"--header", "1", "--by-column", "2", "--filter", R"(cat > "$FILE.x")"}),
       "h\n1,x\n2,y\n3,x\n",
       {{"data-x.csv.x", "h\n1,x\n3,x\n"}, {"data-y.csv.x", "h\n2,y\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("data.csv", c.input);
    std::vector<std::string> args = c.args;
    args.push_back("data.csv");
    const Result r = Invoke(dir.path(), args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
    std::set<std::string> expected{"data.csv"};
    for (const auto& [name, bytes] : c.files) {
      EXPECT_EQ(Hex(dir.read(name)), Hex(bytes)) << name;
      expected.insert(name);
    }
    EXPECT_EQ(dir.names(), expected);
  }
}

// More values than files can be open at once (ulimit -n 64): files are
// closed and appended to, every line in input order. A command per value
// cannot run for them all, which is said before any starts.
TEST(SplitCli, ByColumnPastTheOpenFileLimit) {
  std::string input;
  std::map<std::string, std::string> expected;
  for (int i = 0; i < 3000; ++i) {
    const std::string value = "v" + std::to_string(i * 7919 % 150);
    const std::string line = std::to_string(i) + "," + value + (i % 2 ? "\r\n" : "\n");
    input += line;
    expected["in-" + value + ".txt"] += line;
  }
  TempDir dir;
  dir.write("in.txt", input);
  const Start limited{.limit = RLIMIT_NOFILE, .limitValue = 64};
  Result r = Invoke(dir.path(), Args({"--by-column", "2", "in.txt"}), limited);
  ASSERT_EQ(r.status, 0) << r.err;
  std::set<std::string> names{"in.txt"};
  for (const auto& [name, bytes] : expected) {
    EXPECT_EQ(dir.read(name), bytes) << name;
    names.insert(name);
  }
  EXPECT_EQ(dir.names(), names);

  r = Invoke(dir.path(), Args({"--by-column", "2", "--filter", "touch ran; cat > /dev/null", "in.txt"}), limited);
  EXPECT_EQ(r.status, 5);
  EXPECT_NE(r.err.find("values: a command for each runs until the end"), std::string::npos) << r.err;
  EXPECT_FALSE(dir.has("ran"));
}

// Existing files are found as the run first makes theirs: then none is
// written, and all that exist are named (status 3); --force replaces them.
TEST(SplitCli, ByColumnExistingFilesStopTheRun) {
  TempDir dir;
  dir.write("in.txt", "1,a\n2,b\n3,c\n4,a\n");
  dir.write("in-b.txt", "old b");
  dir.write("in-c.txt", "old c");
  Result r = Invoke(dir.path(), Args({"--by-column", "2", "in.txt"}));
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("nothing was written (--force replaces them):\n  in-b.txt\n  in-c.txt\n"), std::string::npos)
      << r.err;
  EXPECT_EQ(dir.names(), (std::set<std::string>{"in.txt", "in-b.txt", "in-c.txt"}));
  EXPECT_EQ(dir.read("in-b.txt"), "old b");

  r = Invoke(dir.path(), Args({"--force", "--by-column", "2", "in.txt"}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.read("in-a.txt"), "1,a\n4,a\n");
  EXPECT_EQ(dir.read("in-b.txt"), "2,b\n");

  // What cannot go with it.
  for (const auto& args :
       {Args({"--by-column", "0", "in.txt"}), Args({"--by-column", "2", "--files", "2", "in.txt"}),
        Args({"--by-column", "2", "--deal", "in.txt"}), Args({"--by-column", "2", "--digits", "3", "in.txt"})}) {
    EXPECT_EQ(Invoke(dir.path(), args).status, 2) << args[2];
  }
}

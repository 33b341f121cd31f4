// The option table against the parser and --help: what the documents and
// completions offer must be what the command line takes.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/HelpText.h"
#include "cli/OptionTable.h"
#include "cli/Options.h"

using namespace varnopel::cli;

namespace {

// The arguments as given.
Options Raw(std::vector<std::string> args) {
  args.insert(args.begin(), "varnopel-split");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return ParseOptions(static_cast<int>(argv.size()), argv.data());
}

// The arguments and an input file.
Options Parse(std::vector<std::string> args) {
  args.push_back("in.txt");
  return Raw(args);
}

}  // namespace

// Each option of the table parses, as its own name and alias, with every
// choice the completions offer; a value given to a flag, or missing, is a
// usage error.
TEST(OptionTable, EveryOptionParses) {
  // A value of each name that the table uses.
  const std::map<std::string, std::string> samples = {
      {"N", "2"},        {"L", "2"},        {"H", "2"},   {"K", "1"},           {"S", "7"},         {"SIZE", "2M"},
      {"LIST", "1,3-4"}, {"FIELDS", "2,5"}, {"DIR", "."}, {"NAME", "data.csv"}, {"COMMAND", "cat"},
  };
  for (const OptionSpec& o : OptionTable()) {
    SCOPED_TRACE(o.name);
    std::vector<std::string> values;
    if (o.kind == ValueKind::Choice) {
      for (const Choice& c : o.choices) values.push_back(c.word);
    } else if (o.takesValue()) {
      ASSERT_TRUE(samples.count(o.value)) << "no sample value for " << o.value;
      values.push_back(samples.at(o.value));
    }
    // --delimiter needs --csv, --key a sort.
    const std::vector<std::string> before = o.name == "--delimiter" ? std::vector<std::string>{"--csv"}
                                            : o.name == "--key"     ? std::vector<std::string>{"--sort", "asc"}
                                                                    : std::vector<std::string>{};
    const auto parse = [&](std::vector<std::string> args) {
      args.insert(args.begin(), before.begin(), before.end());
      return Parse(args);
    };
    for (const std::string& name : {o.name, o.alias}) {
      if (name.empty()) continue;
      const bool isLong = name.rfind("--", 0) == 0;
      for (const std::string& v : values) {
        EXPECT_NO_THROW(parse({name, v})) << name << " " << v;
        if (isLong) {
          EXPECT_NO_THROW(parse({name + "=" + v})) << name << "=" << v;
        }
      }
      if (values.empty()) {
        EXPECT_NO_THROW(parse({name}));
        if (isLong) {
          EXPECT_THROW(parse({name + "=x"}), UsageError);
        }
      } else {
        EXPECT_THROW(Raw({name}), UsageError) << "no value";
      }
    }
  }
}

TEST(OptionTable, MemoryAndTempDir) {
  struct Case {
    const char* memory;
    int64_t bytes;  // 0: refused
  };
  const Case cases[] = {
      {"1M", 1 << 20},
      {"1048576", 1 << 20},
      {"3G", int64_t{3} << 30},
      {"2MB", 2000000},
      {"1T", int64_t{1} << 40},
      {"1023K", 0},
      {"1000KB", 0},
      {"0", 0},
      {"5X", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.memory);
    if (c.bytes == 0) {
      EXPECT_THROW(Parse({"--memory", c.memory}), UsageError);
    } else {
      EXPECT_EQ(Parse({"--memory", c.memory}).memory, c.bytes);
    }
  }
  EXPECT_FALSE(Parse({}).memory);
  EXPECT_EQ(Parse({"--temp-dir", "/var/tmp"}).tempDir, "/var/tmp");
  EXPECT_THROW(Parse({"--temp-dir="}), UsageError);
}

// Every line of --help fits 77 columns, and an option's text starts beside
// it or, when it is long, on the next line at the same column.
TEST(OptionTable, HelpIsWrapped) {
  std::istringstream help(HelpText());
  std::string line;
  while (std::getline(help, line)) {
    size_t columns = 0;
    for (const char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    // The Japanese line is of wide characters, and short.
    if (line.find("ヴァルノペル") == std::string::npos) {
      EXPECT_LE(columns, 77u) << line;
    }
  }
  EXPECT_EQ(Wrapped("  --files N", "N files, the lines", 19, 30),
            "  --files N        N files,\n"
            "                   the lines\n");
  EXPECT_EQ(Wrapped("  --order abc|defg", "x", 19), "  --order abc|defg\n                   x\n");
  EXPECT_EQ(Wrapped("  --sort asc|desc", "sort", 19), "  --sort asc|desc  sort\n");
}

#pragma once
// Temporary files for reader tests, and line lists made from text.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unistd.h>

#include <memory>
#include <vector>

#include "workspace/LineList.h"

namespace varnopel::test {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "varnopel-test-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

  std::string write(const std::string& name, const std::string& bytes) const {
    std::filesystem::path p = path_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }

 private:
  std::filesystem::path path_;
};

// UTF-16 code units as bytes, little- or big-endian.
template <class Units>
std::string Utf16Bytes(const Units& units, bool be) {
  std::string s;
  for (const auto u : units) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    s += be ? hi : lo;
    s += be ? lo : hi;
  }
  return s;
}
inline std::string Utf16(std::initializer_list<unsigned> units, bool be) { return Utf16Bytes(units, be); }
inline std::string Utf16(std::u16string_view text, bool be) { return Utf16Bytes(text, be); }

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of `text`, cut at its line ends, as the line list holds a file.
inline LineList HeldText(const std::string& text) {
  ByteBuffer bytes = AllocateBytes(text.size());
  std::memcpy(bytes.get(), text.data(), text.size());
  LineList list;
  list.appendText(std::make_shared<TextChunk>(std::move(bytes), 0, text.size()), "\n");
  return list;
}

// The lines, each followed by LF.
inline LineList LinesOf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return HeldText(text);
}

}  // namespace varnopel::test

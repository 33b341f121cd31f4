#pragma once
// Temporary files for reader tests.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unistd.h>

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

}  // namespace varnopel::test

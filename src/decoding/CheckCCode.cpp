/*
 * Detects the code page of a byte buffer and turns the buffer into UTF-8 text. ReadTextFile reads
 * a whole file into one growing buffer, and DecodeText then runs DetectCodePage over the first
 * kDetectWindow bytes. It lets CodePageRefiner check that guess against all the bytes and decodes
 * according to the result. A Shift_JIS or EUC-JP reading is decoded first and may be exchanged
 * through ChooseJapaneseReading before the code page is reported. ScanStep is the byte classifier
 * shared by DetectCodePage, NotTextOffset and FirstDecisiveJapanese, so their answers agree, and
 * long passes call KeepAlive between blocks of up to kBlock bytes.
 */
#include "decoding/CheckCCode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "decoding/CodePageRefiner.h"
#include "decoding/Codec.h"
#include "decoding/FileSystemCalls.h"
#include "decoding/PageFiller.h"
#include "decoding/PieceDecoder.h"
#include "decoding/TextEscapes.h"
#include "decoding/Utf8.h"
#include "decoding/Utf8Validation.h"

namespace varnopel {

namespace {

constexpr bool In(unsigned v, unsigned lo, unsigned hi) { return v >= lo && v <= hi; }

// Long passes over a file run in blocks of this size, with a keep-alive call
// between two blocks.
constexpr size_t kBlock = size_t{4} << 20;

// Fires once done reaches next, then moves next a full block past done: with next at 4 MiB, a call
// at done 4 MiB fires and sets next to 8 MiB, while calls at smaller values return at once.
void KeepAliveAt(size_t done, size_t& next, const KeepAlive& keepAlive) {
  if (done < next) return;
  next = done + kBlock;
  if (keepAlive) keepAlive();
}

// One step of the main scan at position i (the byte at i has two more after
// it). Returns the new result, or `result` unchanged, and sets the advance.
int32_t ScanStep(const unsigned char* p, int32_t result, int& advance) {
  const unsigned a = p[0];
  const unsigned b = p[1];
  advance = 1;
  // An escape byte followed by 0x24 consumes three bytes and returns Jis only when the third byte
  // is 0x42 or 0x40; any other escape pair is stepped over without changing the result.
  if (a == 0x1B) {
    if (b == 0x24) {
      advance = 3;
      return (p[2] == 0x42 || p[2] == 0x40) ? cp::Jis : result;
    }
    advance = 2;
    return result;
  }
  // Bytes 0x00 to 0x07 and 0xFF end the scan as NotText, each consuming only itself.
  if (a <= 0x07 || a == 0xFF) return cp::NotText;
  if (a <= 0x7F) return result;
  // Lead bytes in these ranges decide Shift_JIS at once; the ranges below also examine and consume
  // b, and return JapaneseUndecided when the pair fits both Japanese code pages.
  if (In(a, 0x81, 0x8D) || In(a, 0x8F, 0x9F)) return cp::ShiftJis;
  if (a == 0x8E) {
    advance = 2;
    if (In(b, 0x40, 0x7E) || In(b, 0x80, 0xA0) || In(b, 0xE0, 0xFC)) return cp::ShiftJis;
    if (In(b, 0xA1, 0xDF)) return cp::JapaneseUndecided;
    return result;
  }
  if (In(a, 0xA1, 0xDF)) {
    advance = 2;
    if (In(b, 0xF0, 0xFE) || In(b, 0xE0, 0xEF)) return cp::EucJp;
    if (In(b, 0xA1, 0xDF)) return cp::JapaneseUndecided;
    if (b <= 0x9F) return cp::ShiftJis;
    return result;  // A0 or FF
  }
  if (In(a, 0xF0, 0xFE)) return cp::EucJp;
  if (In(a, 0xE0, 0xEF)) {
    advance = 2;
    if (In(b, 0x40, 0x7E) || In(b, 0x80, 0xA0)) return cp::ShiftJis;
    if (In(b, 0xFD, 0xFE)) return cp::EucJp;
    if (In(b, 0xA1, 0xFC)) return cp::JapaneseUndecided;
    return result;
  }
  return result;  // 80 or A0
}

bool AllAscii(const unsigned char* p, size_t size, const KeepAlive& keepAlive) {
  size_t i = 0;
  size_t next = kBlock;
#if defined(__SSE2__)
  __m128i acc = _mm_setzero_si128();
  // Four 16-byte loads are ORed into acc, which is never cleared, so once any byte at or above
  // 0x80 has been seen the mask is nonzero; the scalar loop covers the tail of fewer than 64
  // bytes.
  for (; i + 64 <= size; i += 64) {
    // i steps by 64 and kBlock is a multiple of 64, so this test holds exactly at block starts.
    if ((i & (kBlock - 1)) == 0) KeepAliveAt(i, next, keepAlive);
    for (int k = 0; k < 64; k += 16)
      acc = _mm_or_si128(acc, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + k)));
    if (_mm_movemask_epi8(acc) != 0) return false;
  }
#endif
  for (; i < size; ++i) {
    if (p[i] >= 0x80) return false;
  }
  return true;
}

std::shared_ptr<const TextChunk> DecodeUtf16(const unsigned char* p, size_t size, bool bigEndian,
                                             const KeepAlive& keepAlive) {
  const size_t units = size / 2;
  ByteBuffer out = AllocateBytes(units * 3 + escapes::kSize);
  char* o = out.get();
  bool loneSurrogates = false;
  // In pieces, never cut between the two halves of a pair.
  for (size_t i = 0; i < units;) {
    // A piece covers kBlock / 2 code units, which is kBlock bytes; a piece whose last unit is a
    // high surrogate ends one unit earlier, so that unit is decoded together with its partner in
    // the next piece.
    size_t end = std::min(units, i + kBlock / 2);
    if (end < units) {
      const size_t u = end - 1;
      const unsigned v = bigEndian ? (p[2 * u] << 8 | p[2 * u + 1]) : (p[2 * u + 1] << 8 | p[2 * u]);
      if (In(v, 0xD800, 0xDBFF)) --end;  // it goes with what follows it
    }
    o = DecodeUtf16Units(p + 2 * i, end - i, bigEndian, o, loneSurrogates);
    i = end;
    if (keepAlive) keepAlive();
  }
  // When size is odd, the byte left over by size / 2 goes to PutOddByte after all the units.
  o = PutOddByte(p, size, o);
  const size_t length = static_cast<size_t>(o - out.get());
  ResizeBytes(out, length);
  return std::make_shared<TextChunk>(std::move(out), 0, length, loneSurrogates);
}

std::shared_ptr<const TextChunk> DecodeAnsi(ByteBuffer bytes, size_t size, const KeepAlive& keepAlive) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.get());
  // Pure ASCII is already UTF-8, so the buffer is moved into the chunk without a conversion pass.
  if (AllAscii(p, size, keepAlive)) return std::make_shared<TextChunk>(std::move(bytes), 0, size);
  const Utf8Char* table = Ansi1252Table();
  size_t length = 0;
  // A first pass sums the UTF-8 lengths from the table, so the output is allocated only once.
  for (size_t i = 0; i < size; ++i) length += table[p[i]].size;
  ByteBuffer out = AllocateBytes(length + 2);
  char* o = out.get();
  size_t next = kBlock;
  for (size_t i = 0; i < size; ++i) {
    KeepAliveAt(i, next, keepAlive);
    const Utf8Char& c = table[p[i]];
    std::memcpy(o, c.bytes, 3);  // fixed size: the buffer has two spare bytes
    o += c.size;
  }
  return std::make_shared<TextChunk>(std::move(out), 0, length);
}

// A buffer shorter than the mark never matches, so std::equal never reads past size.
bool StartsWith(const unsigned char* p, size_t size, std::initializer_list<unsigned char> mark) {
  return size >= mark.size() && std::equal(mark.begin(), mark.end(), p);
}

}  // namespace

int32_t DetectCodePage(const unsigned char* bytes, int32_t length) {
  const int32_t n = length;
  if (n <= 0) return cp::NotText;
  // A byte-order mark decides only when more bytes follow it; a buffer of exactly FF FE gets no
  // scan steps (the loop needs i < 0) and stays Ansi.
  if (n > 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return cp::Utf16LE;
  if (n > 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return cp::Utf16BE;
  if (n > 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return cp::Utf8Bom;

  int32_t result = cp::Ansi;
  // The scan goes on only while the result is Ansi or JapaneseUndecided, so the first NotText,
  // Jis, ShiftJis or EucJp ends it; it stops two bytes short of the end because ScanStep may read
  // p[1] and p[2].
  for (int32_t i = 0; (result == cp::Ansi || result == cp::JapaneseUndecided) && i < n - 2;) {
    int advance = 1;
    result = ScanStep(bytes + i, result, advance);
    i += advance;
  }

  // A Japanese result is tested once more, on the first byte at or above 0x80 only (the break),
  // and becomes Utf8 when that byte starts a three-byte UTF-8 form. For example, E3 81 82 followed
  // by two more bytes scans as ShiftJis (E3 with 81), but then matches E1 to EF with two
  // continuations and yields Utf8.
  if (result == cp::JapaneseUndecided || result == cp::ShiftJis || result == cp::EucJp) {
    for (int32_t k = 0; k < n - 4; ++k) {
      const unsigned c = bytes[k];
      if (c < 0x80) continue;
      const unsigned b1 = bytes[k + 1];
      const unsigned b2 = bytes[k + 2];
      if ((c == 0xE0 && In(b1, 0xA0, 0xBF) && In(b2, 0x80, 0xBF)) ||
          (In(c, 0xE1, 0xEF) && In(b1, 0x80, 0xBF) && In(b2, 0x80, 0xBF))) {
        result = cp::Utf8;
      }
      break;
    }
  }
  return result;
}

size_t NotTextOffset(const unsigned char* bytes, int32_t length) {
  // The main scan of DetectCodePage, up to its answer.
  const int32_t n = length;
  if (n <= 0) return 0;
  int32_t result = cp::Ansi;
  for (int32_t i = 0; (result == cp::Ansi || result == cp::JapaneseUndecided) && i < n - 2;) {
    int advance = 1;
    result = ScanStep(bytes + i, result, advance);
    // The step that returns NotText always consumes one byte, so i is the offending byte itself.
    if (result == cp::NotText) return static_cast<size_t>(i);
    i += advance;
  }
  // A scan that ended on any other result, or on none, reports the full length.
  return static_cast<size_t>(n);
}

int32_t FirstDecisiveJapanese(const unsigned char* bytes, size_t length, size_t& i, bool& undecided) {
  // Only Shift_JIS or EUC-JP can settle it now: control bytes and JIS escapes
  // past the detection window do not count.
  while (i + 2 < length) {
#if defined(__SSE2__)
    // Sixteen ASCII bytes without an escape each advance one.
    if (i + 18 <= length) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      // A lane is nonzero when its byte has the top bit set or equals 0x1B, so a zero mask means
      // sixteen ASCII bytes that ScanStep would pass one by one unchanged. The i + 18 bound keeps
      // two bytes after the sixteenth, as the loop condition requires.
      if (_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, _mm_set1_epi8(0x1B)))) == 0) {
        i += 16;
        continue;
      }
    }
#endif
    // From ANSI, a row that leaves the result as it was is told apart from
    // one that finds a pair both code pages read.
    int advance = 1;
    const int32_t r = ScanStep(bytes + i, cp::Ansi, advance);
    if (r == cp::JapaneseUndecided) undecided = true;
    i += static_cast<size_t>(advance);
    if (r == cp::ShiftJis || r == cp::EucJp) return r;
  }
  // Without a deciding pair, i is left at the first byte with fewer than two after it, where a
  // call over more bytes can resume.
  return cp::JapaneseUndecided;
}

bool IsValidUtf8(const unsigned char* p, size_t size, bool& hasNonAscii, const KeepAlive& keepAlive) {
  // The function-local static asks for the vector validator once, on the first call.
  static const bool vector = HasUtf8Vector();
  if (vector) {
    // In pieces that start at a character, so that each is valid exactly
    // when the whole is, with a breath between them.
    hasNonAscii = false;
    for (size_t at = 0; at < size;) {
      size_t end = std::min(size, at + kBlock);
      // The piece end backs off over at most three continuation bytes (10xxxxxx), so the next
      // piece starts at a lead byte; it never backs off to within one byte of at.
      for (int back = 0; back < 3 && end < size && end > at + 1 && (p[end] & 0xC0) == 0x80; ++back) --end;
      bool nonAscii = false;
      const bool valid = ValidUtf8Vector(p + at, end - at, nonAscii);
      hasNonAscii |= nonAscii;
      if (!valid) return false;
      at = end;
      if (at < size && keepAlive) keepAlive();
    }
    return true;
  }
  hasNonAscii = false;
  size_t i = 0;
  size_t next = kBlock;
  while (i < size) {
    KeepAliveAt(i, next, keepAlive);
#if defined(__SSE2__)
    // ASCII runs 64 bytes at a time, then 16: most text is mostly ASCII.
    const auto load = [p](size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)); };
    // Four ORed loads give a zero mask only when all 64 bytes are below 0x80.
    while (i + 64 <= size && _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(load(i), load(i + 16)),
                                                            _mm_or_si128(load(i + 32), load(i + 48)))) == 0) {
      i += 64;
    }
    while (i + 16 <= size && _mm_movemask_epi8(load(i)) == 0) i += 16;
    if (i >= size) break;
#endif
    const unsigned c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    hasNonAscii = true;
    // Both lookahead helpers check the bound, so a sequence cut off at the end fails instead of
    // reading past size.
    auto cont = [&](size_t k) { return i + k < size && In(p[i + k], 0x80, 0xBF); };
    auto second = [&](unsigned lo, unsigned hi) { return i + 1 < size && In(p[i + 1], lo, hi); };
    if (In(c, 0xC2, 0xDF)) {
      if (!cont(1)) return false;
      i += 2;
    } else if (In(c, 0xE0, 0xEF)) {
      // The second byte's range shuts out overlong and surrogate forms: after E0 it must be A0 to
      // BF, after ED 80 to 9F, after F0 90 to BF and after F4 80 to 8F.
      unsigned lo = c == 0xE0 ? 0xA0 : 0x80;
      unsigned hi = c == 0xED ? 0x9F : 0xBF;
      if (!second(lo, hi) || !cont(2)) return false;
      i += 3;
    } else if (In(c, 0xF0, 0xF4)) {
      unsigned lo = c == 0xF0 ? 0x90 : 0x80;
      unsigned hi = c == 0xF4 ? 0x8F : 0xBF;
      if (!second(lo, hi) || !cont(2) || !cont(3)) return false;
      i += 4;
    } else {
      // C0, C1, F5 to FF and stray continuation bytes are rejected as lead bytes.
      return false;
    }
  }
  return true;
}

std::string DetectLineBreak(const unsigned char* p, size_t length, size_t window, int32_t codePage) {
  window = std::min(window, length);
  if (cp::IsUtf16(codePage)) {
    const bool be = cp::IsUtf16BE(codePage);
    auto unit = [&](size_t i) -> unsigned { return be ? (p[i] << 8 | p[i + 1]) : (p[i + 1] << 8 | p[i]); };
    // UTF-16 steps two bytes at a time in the given byte order; a CR then checks the next unit for
    // LF, which may lie past the window as long as it lies within length.
    for (size_t i = 0; i + 1 < window; i += 2) {
      const unsigned u = unit(i);
      if (u == 0x0D) return (i + 3 < length && unit(i + 2) == 0x0A) ? "\r\n" : "\r";
      if (u == 0x0A) return "\n";
    }
    return "\r\n";
  }
  for (size_t i = 0; i < window; ++i) {
    if (p[i] == 0x0D) return (i + 1 < length && p[i + 1] == 0x0A) ? "\r\n" : "\r";
    if (p[i] == 0x0A) return "\n";
  }
  return "\r\n";
}

DecodedFile DecodeText(ByteBuffer bytes, size_t length, int32_t& codePage, std::string& lineBreak,
                       const KeepAlive& keepAlive) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.get());
  const size_t window = std::min<size_t>(length, kDetectWindow);
  // Detection sees only the first kDetectWindow bytes; the refiner is then fed the whole buffer
  // and gives the final answer.
  CodePageRefiner refiner(DetectCodePage(p, static_cast<int32_t>(window)), p, window);
  refiner.feed(p, length, keepAlive);
  int32_t code = refiner.finish();
  DecodedFile file;

  // A Japanese reading is decoded before the code page is reported: it may
  // give way to the other one, or to ANSI.
  ByteBuffer decoded;
  size_t decodedSize = 0;
  DecodeFlags flags;
  if (code == cp::ShiftJis || code == cp::EucJp) {
    decoded = DecodeToUtf8(code, bytes.get(), length, decodedSize, flags, keepAlive);
    const int32_t decided = code;
    ByteBuffer otherOut;
    size_t otherSize = 0;
    DecodeFlags otherFlags;
    // ChooseJapaneseReading gets the flags of the first decoding and a callback that decodes the
    // other reading only on demand; when its answer differs from the first reading, that other
    // decoding and its flags are taken over.
    code = ChooseJapaneseReading(decided, flags, [&] {
      otherOut = DecodeToUtf8(decided == cp::ShiftJis ? cp::EucJp : cp::ShiftJis, bytes.get(), length, otherSize,
                              otherFlags, keepAlive);
      return otherFlags;
    });
    if (code != decided) {
      decoded = std::move(otherOut);
      decodedSize = otherSize;
      flags = otherFlags;
    }
  }
  codePage = code;
  file.codePage = code;
  // A file that is not text returns here, with no text and with lineBreak left unwritten.
  if (code == cp::NotText) {
    file.notText = refiner.notTextReason();
    return file;
  }
  lineBreak = DetectLineBreak(p, length, window, code);
  file.lineBreak = lineBreak;

  switch (code) {
    case cp::Utf16LE:
    case cp::Utf16BE:
    case cp::Utf16LENoMark:
    case cp::Utf16BENoMark: {
      const bool be = cp::IsUtf16BE(code);
      const bool marked = code == cp::Utf16LE || code == cp::Utf16BE;
      // The mark is skipped only when the code page is a marked one and the bytes really begin
      // with it.
      const size_t skip =
          marked && (be ? StartsWith(p, length, {0xFE, 0xFF}) : StartsWith(p, length, {0xFF, 0xFE})) ? 2 : 0;
      file.text = DecodeUtf16(p + skip, length - skip, be, keepAlive);
      break;
    }
    case cp::Utf8Bom:
    case cp::Utf8: {
      const size_t skip = StartsWith(p, length, {0xEF, 0xBB, 0xBF}) ? 3 : 0;
      // Validity is checked only here, after codePage and lineBreak were written, so invalid UTF-8
      // throws with both outputs already set.
      if (!refiner.utf8Valid()) throw TextFileError("invalid UTF-8");
      // The chunk keeps the original buffer and starts past any mark, so no copy is made.
      file.text = std::make_shared<TextChunk>(std::move(bytes), skip, length);
      break;
    }
    case cp::Ansi: file.text = DecodeAnsi(std::move(bytes), length, keepAlive); break;
    default: {
      // Other code pages reuse a Japanese decoding already made, or decode now; the raw bytes are
      // released before the chunk is built.
      if (!decoded) decoded = DecodeToUtf8(code, bytes.get(), length, decodedSize, flags, keepAlive);
      file.invalidSequence = flags.invalid;
      bytes.reset();
      file.text = std::make_shared<TextChunk>(std::move(decoded), 0, decodedSize, true);  // escapes, markers
      break;
    }
  }
  return file;
}

namespace {

[[noreturn]] void ThrowErrno(const char* what, int error) {
  throw TextFileError(std::string(what) + ": " + std::generic_category().message(error));
}

// Closes fd on every way out of ReadTextFile, including the throws after a successful open.
struct FileCloser {
  int fd;
  ~FileCloser() { CurrentFileSystemCalls().close(fd); }
};

}  // namespace

DecodedFile ReadTextFile(const std::string& path, int32_t& codePage, std::string& lineBreak,
                         const KeepAlive& keepAlive) {
  const FileSystemCalls& calls = CurrentFileSystemCalls();
  const int fd = calls.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) ThrowErrno("cannot open", errno);
  FileCloser closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) ThrowErrno("cannot read", errno);
  if (S_ISDIR(st.st_mode)) ThrowErrno("cannot read", EISDIR);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

  // Read to the end even if the file grows or shrinks meanwhile: what is
  // decoded is one consistent read of it.
  size_t capacity = S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) + 1 : 65536;
  // A regular file gets its size plus one byte, so reading it to the end leaves room for the final
  // read that returns 0 without any regrowth; other files start at 64 KiB.
  ByteBuffer bytes = AllocateBytes(capacity);
  std::optional<PageFiller> filler(std::in_place, bytes.get(), capacity);
  size_t length = 0;
  for (;;) {
    if (length == capacity) {
      filler.reset();  // the block is about to move
      // Growth adds half the capacity plus 64 KiB: from 65536 the next capacity is 65536 + 32768 +
      // 65536 = 163840.
      capacity += capacity / 2 + 65536;
      ResizeBytes(bytes, capacity);
    }
    // Reads are capped at kBlock, so keepAlive runs at least once per kBlock bytes.
    const long got = calls.read(fd, bytes.get() + length, std::min<size_t>(capacity - length, kBlock));
    if (got < 0) {
      // A read interrupted by a signal is retried at the same length.
      if (errno == EINTR) continue;
      ThrowErrno("cannot read", errno);
    }
    if (got == 0) break;
    length += static_cast<size_t>(got);
    if (keepAlive) keepAlive();
  }
  // The filler is released before the buffer moves into DecodeText.
  filler.reset();
  return DecodeText(std::move(bytes), length, codePage, lineBreak, keepAlive);
}

std::vector<std::string> SplitByLineBreak(std::string_view text, std::string_view lineBreak) {
  if (lineBreak != "\r" && lineBreak != "\n") return SplitTextLines(text);
  const char brk = lineBreak[0];
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(brk, pos);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(pos, end - pos));
    // pos jumps past the break, so a text ending in a break adds no empty line, while two breaks
    // in a row do: "a\n\nb" yields a, an empty line, and b.
    pos = end + 1;
  }
  return lines;
}

std::string LoadTextFile(const std::string& path, int32_t& codePage, std::string& lineBreak) {
  DecodedFile file = ReadTextFile(path, codePage, lineBreak);
  std::string joined;
  // A file with no text, such as one that is not text, gives an empty string.
  if (!file.text) return joined;
  // Each line gets the detected break back, so the result ends with a break even when the file did
  // not.
  for (const std::string& line : SplitByLineBreak(file.text->view(), file.lineBreak)) {
    joined += line;
    joined += file.lineBreak;
  }
  return joined;
}

std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  ForEachLine(text, "\r\n", [&](size_t offset, size_t length) { lines.emplace_back(text.substr(offset, length)); });
  return lines;
}

}  // namespace varnopel

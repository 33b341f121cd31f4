#include "session/UnwritableText.h"

#include <algorithm>
#include <cstdio>

#include "decoding/CheckCCode.h"
#include "decoding/TextEscapes.h"
#include "decoding/Utf8.h"
#include "split/LineStream.h"
#include "split/OutputEncoder.h"

namespace varnopel {

namespace {

// Calls found(c) for each character of the text that the encoder does not
// write as itself.
template <class Found>
void Scan(std::string_view text, const OutputEncoder& encoder, Found&& found) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const char32_t c = NextCodePoint(p, end);
    if (!encoder.holds(c)) found(c);
  }
}

// The line (from 1) that starts at `offset` of an input's text.
int64_t LineAt(std::string_view text, size_t offset, std::string_view lineBreak) {
  int64_t before = 0;
  ForEachLine(text.substr(0, offset), lineBreak, [&before](size_t, size_t) { ++before; });
  return before + 1;
}

void Note(UnwritableText& result, const std::string& path, int32_t codePage, int64_t line, char32_t c) {
  if (result.count++ > 0) return;
  result.path = path;
  result.inputCodePage = codePage;
  result.line = line;
  result.character = c;
}

}  // namespace

bool SameCodePageFamily(int32_t input, int32_t output) {
  return input == output || (cp::IsUtf8(input) && cp::IsUtf8(output)) || (cp::IsUtf16(input) && cp::IsUtf16(output));
}

UnwritableText FindUnwritable(const LineList& lines, const std::vector<InputFile>& inputs, bool csv,
                              const std::vector<std::string_view>& header, int32_t outputCodePage,
                              const std::function<void()>& keepAlive) {
  UnwritableText result;
  // The text of each input that has lines lies in one chunk, in input order;
  // only those of another code page are looked at.
  std::vector<const InputFile*> foreign;
  for (const InputFile& input : inputs) {
    if ((csv ? input.records : input.lines) == 0) continue;
    foreign.push_back(SameCodePageFamily(input.codePage, outputCodePage) ? nullptr : &input);
  }
  if (std::none_of(foreign.begin(), foreign.end(), [](const InputFile* f) { return f != nullptr; })) return result;
  const OutputEncoder encoder(outputCodePage);
  auto scanLine = [&](std::string_view line) {
    const size_t k = lines.chunkOf(line.data());
    const InputFile* input = k < foreign.size() ? foreign[k] : nullptr;
    if (input == nullptr) return;
    Scan(line, encoder, [&](char32_t c) {
      // The line is counted for the first only: it takes a walk over the text before it.
      const std::string_view text = lines.chunkText(k);
      Note(result, input->path, input->codePage,
           result.count == 0 ? LineAt(text, static_cast<size_t>(line.data() - text.data()), input->lineBreak) : 0, c);
    });
  };
  for (std::string_view line : header) scanLine(line);
  for (size_t i = 0; i < lines.count(); ++i) {
    scanLine(lines[i]);
    if (keepAlive && (i & 0xFFFFF) == 0) keepAlive();
  }
  return result;
}

UnwritableText FindUnwritable(const std::vector<TextSurvey>& inputs, int32_t outputCodePage,
                              const std::function<void()>& keepAlive) {
  UnwritableText result;
  std::unique_ptr<OutputEncoder> encoder;
  for (const TextSurvey& input : inputs) {
    if (input.blocks.empty() || SameCodePageFamily(input.codePage, outputCodePage)) continue;
    if (!encoder) encoder = std::make_unique<OutputEncoder>(outputCodePage);
    // Read as the split reads it, decoded: output "not text" takes no bytes as they lie.
    const std::vector<TextSurvey> one{input};
    LineStream stream(one, cp::NotText, {});
    int64_t line = 0;
    while (stream.ready()) {
      bool raw = false;
      for (const std::string_view text : stream.take(stream.left(), raw)) {
        ++line;
        Scan(text, *encoder, [&](char32_t c) { Note(result, input.path, input.codePage, line, c); });
      }
      if (keepAlive) keepAlive();
    }
  }
  return result;
}

std::string DescribeCharacter(char32_t c, int32_t inputCodePage) {
  char code[32];
  if (escapes::IsByte(c)) {
    std::snprintf(code, sizeof code, "0x%02X", escapes::Low(c));
    return std::string("the byte ") + code + " that " + CodePageName(inputCodePage) + " does not decode";
  }
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  if (IsSurrogate(c)) return std::string("the lone surrogate ") + code;
  char bytes[4];
  const char* end = PutCodePoint(bytes, c);
  return std::string(code) + " '" + std::string(bytes, static_cast<size_t>(end - bytes)) + "'";
}

}  // namespace varnopel

#pragma once
// Characters of the text that the output's code page cannot hold (inputs of
// other code pages joined, or a conversion), found before anything is
// written: the output never substitutes a character unasked.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "decoding/TextSurvey.h"
#include "session/LoadEvents.h"
#include "workspace/LineList.h"

namespace varnopel {

struct UnwritableText {
  int64_t count = 0;
  // The first one met: its input, line (from 1) and character (an escaped
  // byte or a lone surrogate, see TextEscapes.h, or any other character).
  std::string path;
  int64_t line = 0;
  char32_t character = 0;
  int32_t inputCodePage = 0;
};

// Whether text read in `input` is written back as it is into `output`: the
// same code page, or two forms of UTF-8 or of UTF-16.
bool SameCodePageFamily(int32_t input, int32_t output);

// The lines in memory (each from the input its text chunk came from; the
// inputs listed in order, those without lines too) and the header lines.
UnwritableText FindUnwritable(const LineList& lines, const std::vector<InputFile>& inputs, bool csv,
                              const std::vector<std::string_view>& header, int32_t outputCodePage,
                              const std::function<void()>& keepAlive = {});
// The inputs read again from their files.
UnwritableText FindUnwritable(const std::vector<TextSurvey>& inputs, int32_t outputCodePage,
                              const std::function<void()>& keepAlive = {});

// "U+00E9 'é'", "the byte 0xE9 that SJIS does not decode", "the lone surrogate U+DC00".
std::string DescribeCharacter(char32_t c, int32_t inputCodePage);

}  // namespace varnopel

// Arbitrary bytes through detection and decoding. Every byte comes back:
// decoded in any code page (UTF-8 only when it is valid UTF-8) and encoded
// again in the same code page, the text gives the input bytes, and so does
// the text that detection chose.
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "decoding/CheckCCode.h"
#include "decoding/Codec.h"
#include "decoding/PieceDecoder.h"
#include "split/OutputEncoder.h"

using namespace varnopel;

namespace {

std::string Encode(int32_t codePage, std::string_view text) {
  OutputEncoder encoder(codePage);
  std::string out;
  encoder.begin(out);
  encoder.encode(text, out);
  encoder.end(out);
  return out;
}

// Every code page read losslessly, as a whole file; UTF-16 without a mark
// (the mark, if any, reads as U+FEFF and is written back as it).
void CheckEveryCodePage(std::string_view input) {
  for (const int32_t codePage : {cp::ShiftJis, cp::EucJp, cp::Jis, cp::Ansi, cp::Utf16LENoMark, cp::Utf16BENoMark}) {
    PieceDecoder decoder(codePage);
    const std::string text(decoder.decode(input));
    FUZZ_CHECK(Encode(codePage, text) == input);
  }
  bool nonAscii = false;
  if (IsValidUtf8(reinterpret_cast<const unsigned char*>(input.data()), input.size(), nonAscii)) {
    FUZZ_CHECK(Encode(cp::NotText, input) == input);  // UTF-8 without a mark is copied
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckEveryCodePage(input);

  ByteBuffer bytes = AllocateBytes(size);
  if (size > 0) std::memcpy(bytes.get(), data, size);
  int32_t codePage = -1;
  std::string lineBreak = "unset";
  DecodedFile file;
  try {
    file = DecodeText(std::move(bytes), size, codePage, lineBreak);
  } catch (const TextFileError&) {
    // Only a UTF-8 file that is not UTF-8.
    FUZZ_CHECK(cp::IsUtf8(codePage));
    return 0;
  }
  FUZZ_CHECK(file.codePage == codePage);
  if (codePage == cp::NotText) {
    FUZZ_CHECK(lineBreak == "unset");
    return 0;
  }
  FUZZ_CHECK(lineBreak == "\r\n" || lineBreak == "\r" || lineBreak == "\n");
  const std::string_view text = file.text ? file.text->view() : std::string_view();

  // Every line list built from the text stays inside it.
  ForEachLine(text, lineBreak, [&](size_t offset, size_t length) { FUZZ_CHECK(offset + length <= text.size()); });

  const std::string out = Encode(codePage, text);
  if (codePage == cp::Utf8) {  // written with the mark (a file of the mark alone already has it)
    FUZZ_CHECK(out == (input == "\xEF\xBB\xBF" ? std::string(input) : "\xEF\xBB\xBF" + std::string(input)));
  } else {
    FUZZ_CHECK(out == input);
  }
  return 0;
}

/*
 * Maps a code page number to its short display name, giving marked and unmarked UTF-16 or UTF-8
 * the same name.
 */
#include "decoding/CodePage.h"

namespace varnopel {

std::string CodePageName(int32_t codePage) {
  switch (codePage) {
    case cp::ShiftJis: return "SJIS";
    case cp::Utf16LE:
    case cp::Utf16LENoMark: return "UTF16LE";
    case cp::Utf16BE:
    case cp::Utf16BENoMark: return "UTF16BE";
    case cp::Ansi: return "ANSI";
    case cp::EucJp: return "EUCJP";
    case cp::Jis: return "JIS";
    case cp::Utf7: return "UTF7";
    case cp::Utf8Bom:
    case cp::Utf8: return "UTF8";
    // Any other number, 0 and 2 among them, gives "Unknown".
    default: return "Unknown";
  }
}

}  // namespace varnopel

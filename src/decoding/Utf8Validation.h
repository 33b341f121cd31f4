#pragma once
// UTF-8 validation sixteen bytes at a time (the lookup method of Keiser and
// Lemire), where the processor has SSSE3: detection validates every byte of
// a file, and a branch per character is most of the time of reading
// Japanese UTF-8.
#include <cstddef>

namespace varnopel {

// Whether this processor can run ValidUtf8Vector.
bool HasUtf8Vector();
// True when the bytes are valid UTF-8, as the scalar check decides it;
// hasNonAscii tells whether any byte is 80 or above. Needs HasUtf8Vector().
bool ValidUtf8Vector(const unsigned char* p, size_t size, bool& hasNonAscii);

}  // namespace varnopel

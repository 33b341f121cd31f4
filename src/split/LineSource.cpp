#include "split/LineSource.h"

#include <stdexcept>

namespace varnopel {

// Only sources that say they are copyable are asked for their blocks.
void LineSource::copyTo(LineWriter&) { throw std::logic_error("no block to copy"); }
std::string_view LineSource::takeBlock() { throw std::logic_error("no block to take"); }
void LineSource::changed() const { throw std::logic_error("no input to change"); }

}  // namespace varnopel

/*
 * Keeps the filter as a single atomic pointer, so that threads can set and read it without a data
 * race.
 */
#include "split/OutputFilter.h"

#include <atomic>

namespace varnopel {

namespace {

std::atomic<const OutputFilter*> current{nullptr};

}  // namespace

const OutputFilter* CurrentOutputFilter() { return current.load(); }
void SetOutputFilter(const OutputFilter* filter) { current.store(filter); }

}  // namespace varnopel

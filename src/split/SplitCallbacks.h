#pragma once
// A caller that answers the split run's questions and hears its events in
// one object (the window, the command line, the tests' recorders).
#include "split/SplitObserver.h"
#include "split/SplitOptions.h"

namespace varnopel {

class SplitCallbacks : public SplitOptions, public SplitObserver {};

}  // namespace varnopel

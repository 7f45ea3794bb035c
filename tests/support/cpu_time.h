// The processor time a thread has used, for bounds on how long work takes.
#pragma once

#include <chrono>

namespace qvtest {

// The processor time this thread has used. A bound on how long work takes (a
// reader that must not grow with the square of its input) is on this, never on
// the clock, which a loaded machine stretches while the work stays the same.
std::chrono::nanoseconds ThreadCpuTime();

}  // namespace qvtest

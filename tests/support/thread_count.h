// The threads of the test process, as the system lists them, so that a
// test can tell whether a reader started a thread of its own and whether
// it is gone again.
#pragma once

#include <cstddef>

namespace testing_support {

size_t threads_running();

// Waits, a bounded while, for the threads to be `n` again (a joined
// thread leaves the list just after its join returns); how many there are.
size_t threads_back_to(size_t n);

}  // namespace testing_support

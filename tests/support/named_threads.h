// The threads of this process that carry a name, read from /proc.
#pragma once

#include <cstddef>
#include <string>

namespace testing_support {

size_t threads_named(const std::string& name);
// The same once the threads that ended are gone: a joined thread's entry in
// /proc can outlive its join by a moment; one that still runs stays.
size_t threads_named_left(const std::string& name);

}  // namespace testing_support

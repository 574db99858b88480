// Counts every operator new and malloc in the test process (the module's
// and the host's included), so a test can assert that a stretch of code
// allocates nothing.
#pragma once

#include <cstddef>

namespace testing_support {

size_t allocations();

// Allocations made while the scope lives.
class AllocationCount {
 public:
  AllocationCount() : start_(allocations()) {}
  size_t count() const { return allocations() - start_; }

 private:
  size_t start_;
};

}  // namespace testing_support

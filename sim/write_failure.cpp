/*
 * Asks the host whether to fail, and touches errno only then.
 */
#include "sim/write_failure.h"

#include <cerrno>

#include "host/arrays/host_inspect.h"

namespace sim {

bool write_fails() {
  if (!host_fail_now(HOST_FAIL_FILE_WRITE)) return false;
  errno = ENOSPC;
  return true;
}

}  // namespace sim

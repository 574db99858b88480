/*
 * Collects the fuzz targets as they register, and reports what they find: a handler, if set, sees
 * the text first, then the process aborts. Leak checks compare two counts of host values and
 * report through the same path.
 */
#include "fuzz/target.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "host/arrays/host_inspect.h"
#include "tests/support/module_fixture.h"

namespace fuzz {

namespace {

// Built on first use, so registrations during static initialization work in whatever order source
// files start.
std::vector<Target>& target_list() {
  static std::vector<Target> list;
  return list;
}

[[noreturn]] void print_and_abort(const std::string& what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
  std::abort();
}

FindingHandler handler = nullptr;

}  // namespace

const std::vector<Target>& targets() { return target_list(); }

Registration::Registration(const char* name, Entry run) { target_list().push_back({name, run}); }

void set_finding_handler(FindingHandler h) { handler = h; }

void finding(const std::string& what) {
  if (handler) handler(what);
  print_and_abort(what);  // a handler that returns still ends here
}

LiveValues LiveValues::now() { return {host_live_arrays(), host_persistent_arrays()}; }

// Fewer values count as a finding too, so callers must release their own arrays first.
void expect_back_at(const LiveValues& before, const char* where) {
  LiveValues after = LiveValues::now();
  if (after.live != before.live || after.persistent != before.persistent)
    finding(std::string(where) + ": the host holds " + std::to_string(after.live) + " live values (" +
            std::to_string(after.persistent) + " persistent) after the input, " + std::to_string(before.live) +
            " (" + std::to_string(before.persistent) + ") before it");
}

// Run before the first count, so values the shared module keeps are not taken for leaks.
void set_up() { testing_support::shared_module(); }

}  // namespace fuzz

// A fuzz target is one function that runs one input through an entry point
// of the module or the host. Built as a fuzzer, the function becomes the
// program's LLVMFuzzerTestOneInput; built into the tests, it is listed by
// name so that its regression inputs are replayed.
//
// A check that fails is a finding: the fuzzer's handler prints it and
// aborts, so libFuzzer keeps the input; a test installs one that throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

using Entry = int (*)(const uint8_t* data, size_t size);

struct Target {
  const char* name;  // also the folder of its regression inputs and seeds
  Entry run;
};
const std::vector<Target>& targets();

struct Registration {
  Registration(const char* name, Entry run);
};

using FindingHandler = void (*)(const std::string& what);
void set_finding_handler(FindingHandler handler);
[[noreturn]] void finding(const std::string& what);

// The host's live values, which LeakSanitizer cannot see since the host
// still tracks them: after each input they must be back at what they were
// before it, once the input's own answers are destroyed.
struct LiveValues {
  size_t live, persistent;
  static LiveValues now();
};
void expect_back_at(const LiveValues& before, const char* where);

// Loads the module and keeps host faults fatal, once per process.
void set_up();

}  // namespace fuzz

#ifdef BRIMLOW_FUZZER
#define BRIMLOW_FUZZ_TARGET(name, function) \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return function(data, size); }
#else
#define BRIMLOW_FUZZ_TARGET(name, function) static const fuzz::Registration registration_##name(#name, function);
#endif

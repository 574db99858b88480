// The interrupt poll runs "drawnow" once 0.3 s of processor time have
// passed since the last one, however rarely it is called.
#include <gtest/gtest.h>

#include <ctime>

#include "host/functions/host_functions.h"
#include "sf_runtime.h"

namespace {

double processor_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Spends `seconds` of processor time without polling.
void burn(double seconds) {
  double start = processor_seconds();
  while (processor_seconds() - start < seconds) {
  }
}

TEST(InterruptPoll, APollAfterTheProcessorTimeRunsDrawnowOnce) {
  // Poll often until one "drawnow" runs, so that the next 0.3 s count from
  // a known point.
  long before = host::drawnow_count();
  double start = processor_seconds();
  while (host::drawnow_count() == before && processor_seconds() - start < 2.0) {
    sf_interrupt_poll(nullptr);
    burn(0.001);
  }
  ASSERT_EQ(host::drawnow_count(), before + 1) << "no drawnow within 2 s of processor time";

  burn(0.2);
  for (int k = 0; k < 1000; ++k) sf_interrupt_poll(nullptr);
  EXPECT_EQ(host::drawnow_count(), before + 1) << "0.2 s after the last drawnow";

  burn(0.3);  // 0.5 s after it, and not one poll in between
  sf_interrupt_poll(nullptr);
  EXPECT_EQ(host::drawnow_count(), before + 2) << "the first poll after 0.3 s";
  sf_interrupt_poll(nullptr);
  EXPECT_EQ(host::drawnow_count(), before + 2) << "once";
}

}  // namespace

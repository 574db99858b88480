// Ctrl-C stops a run with a clear message and keeps every step written.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "tests/support/telemetry.h"
#include "tests/support/run_process.h"

namespace {

// Starts a run with its pipes held open, sends it 20 records, waits until it blocks on input and
// then interrupts it. The pipes are then read to their end before the exit status is collected.
// Standard input is closed only after that, so the end of input cannot be what stopped the run.
TEST(Interrupt, CtrlCStopsTheRunAndKeepsWhatWasWritten) {
  testing_support::Spawned run = testing_support::spawn_process({testing_support::brimlow(), "block", "Brimlow", "5"});
  ASSERT_GT(run.pid, 0);
  std::string frames;
  for (int k = 0; k < 20; ++k) {
    testing_support::Payload p = testing_support::encode_payload(testing_support::telemetry(k));
    frames.append(reinterpret_cast<const char*>(p.data()), p.size());
  }
  ASSERT_EQ(write(run.in, frames.data(), frames.size()), static_cast<ssize_t>(frames.size()));
  // The run now waits for more input with its stdin still open.
  ASSERT_TRUE(testing_support::wait_until_reading_input(run.pid));
  kill(run.pid, SIGINT);
  std::string output, error;
  char buffer[4096];
  ssize_t k;
  while ((k = read(run.out, buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(k));
  while ((k = read(run.err, buffer, sizeof buffer)) > 0) error.append(buffer, static_cast<size_t>(k));
  int status = 0;
  waitpid(run.pid, &status, 0);
  close(run.in);
  close(run.out);
  close(run.err);
  // A process killed by the signal itself would fail here; the run has to catch it and exit with
  // 130, which is 128 plus SIGINT's number 2.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_EQ(error, "Simulation interrupted by the user.\n");
  EXPECT_EQ(output.size(), 20u * 80u) << "every step before the interrupt stays written";
}

}  // namespace

// Ctrl-C stops a run with a clear message and keeps every step written.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>

#include "tests/support/telemetry.h"
#include "tests/support/run_process.h"

namespace {

// Whether the process has its own handler for SIGINT yet, as /proc shows it.
bool catches_interrupt(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGINT - 1)) & 1;
  return false;
}

TEST(Interrupt, CtrlCStopsTheRunAndKeepsWhatWasWritten) {
  testing_support::Spawned run = testing_support::spawn_process({testing_support::brimlow(), "block", "Brimlow", "5"});
  ASSERT_GT(run.pid, 0);
  std::string frames;
  for (int k = 0; k < 20; ++k) {
    testing_support::Payload p = testing_support::encode_payload(testing_support::telemetry(k));
    frames.append(reinterpret_cast<const char*>(p.data()), p.size());
  }
  ASSERT_EQ(write(run.in, frames.data(), frames.size()), static_cast<ssize_t>(frames.size()));
  // The run now waits for more input with its stdin still open; a loaded
  // machine may take a while to get it there.
  for (int waited = 0; waited < 1000 && !catches_interrupt(run.pid); ++waited) usleep(10000);
  usleep(200000);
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
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(error, "Simulation interrupted by the user.\n");
  EXPECT_EQ(output.size(), 20u * 80u) << "every step before the interrupt stays written";
}

}  // namespace

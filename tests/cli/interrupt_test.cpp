// Ctrl-C stops a run with a clear message and keeps every step written.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "sim/link_stream.h"
#include "tests/support/run_process.h"

namespace {

TEST(Interrupt, CtrlCStopsTheRunAndKeepsWhatWasWritten) {
  int in[2], out[2], err[2];
  ASSERT_EQ(pipe(in) | pipe(out) | pipe(err), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    std::string bin = testing_support::brimlow();
    execl(bin.c_str(), bin.c_str(), "block", "Brimlow", "5", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  std::string frames;
  for (int k = 0; k < 20; ++k) {
    sim::Payload p = sim::encode_payload(sim::telemetry(k));
    frames.append(reinterpret_cast<const char*>(p.data()), p.size());
  }
  ASSERT_EQ(write(in[1], frames.data(), frames.size()), static_cast<ssize_t>(frames.size()));
  // The run now waits for more input with its stdin still open.
  usleep(200000);
  kill(pid, SIGINT);
  std::string output, error;
  char buffer[4096];
  ssize_t k;
  while ((k = read(out[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(k));
  while ((k = read(err[0], buffer, sizeof buffer)) > 0) error.append(buffer, static_cast<size_t>(k));
  int status = 0;
  waitpid(pid, &status, 0);
  close(in[1]);
  close(out[0]);
  close(err[0]);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(error, "Simulation interrupted by the user.\n");
  EXPECT_EQ(output.size(), 20u * 80u) << "every step before the interrupt stays written";
}

}  // namespace

// Ctrl-C in two stages: the first asks the run to end after its step; a
// second, or a step still running a second after the first, raises the
// host's user interrupt, which stops the chart at its next poll.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include "host/runtime/runtime_state.h"
#include "sim/interrupt_request.h"
#include "sim/interrupts.h"

namespace {

class Interrupts : public ::testing::Test {
 protected:
  void SetUp() override {
    sigaction(SIGINT, nullptr, &interrupt_);
    sigaction(SIGALRM, nullptr, &alarm_);
    sim::install_interrupt_handler();
    sim::clear_interrupt();
  }
  void TearDown() override {
    sim::clear_interrupt();
    sigaction(SIGINT, &interrupt_, nullptr);
    sigaction(SIGALRM, &alarm_, nullptr);
  }
  struct sigaction interrupt_ {}, alarm_ {};
};

TEST_F(Interrupts, TheFirstAsksTheRunToEndAndTheSecondInterruptsTheChart) {
  EXPECT_FALSE(sim::interrupt_requested());
  raise(SIGINT);
  EXPECT_TRUE(sim::interrupt_requested());
  EXPECT_FALSE(host::user_interrupt_pending()) << "the step in progress runs to its end";
  raise(SIGINT);
  EXPECT_TRUE(host::user_interrupt_pending());
  sim::clear_interrupt();
  EXPECT_FALSE(sim::interrupt_requested());
  EXPECT_FALSE(host::user_interrupt_pending());
}

// The host's user interrupt waiting (raised by the alarm, or by a host of
// its own) ends the run as a Ctrl-C does, until it is cleared.
TEST_F(Interrupts, TheHostsWaitingInterruptAloneAsksTheRunToEnd) {
  host::request_user_interrupt();
  EXPECT_TRUE(sim::interrupt_requested());
  sim::clear_interrupt();
  EXPECT_FALSE(sim::interrupt_requested());
  EXPECT_FALSE(host::user_interrupt_pending());
}

TEST_F(Interrupts, AStepStillRunningAfterTheFirstIsInterruptedByTheAlarm) {
  sim::StepRunning running;
  raise(SIGINT);
  EXPECT_FALSE(host::user_interrupt_pending());
  for (int k = 0; k < 500 && !host::user_interrupt_pending(); ++k) usleep(10000);  // the alarm is a second away
  EXPECT_TRUE(host::user_interrupt_pending());
}

}  // namespace

// How a run ends: its steps until the model's end, a stop or an interrupt;
// the saved states and output files put in place; terminate in every case.
#include <algorithm>

#include "sim/chart_catalog.h"
#include "sim/interrupt_request.h"
#include "sim/interrupts.h"
#include "sim/run.h"

namespace sim {

namespace {

// The first error alone sets the outcome's failure: an error at terminate after an interrupt joins
// the list, and the run still counts as interrupted.
void add_error(RunOutcome& outcome, RunFailure kind, const std::string& text, const std::string& where = {},
               const std::string& block = {}, long step = -1) {
  if (outcome.failure == RunFailure::none) outcome.failure = kind;
  outcome.errors.push_back({kind, text, where, block, step});
}

bool holds_unknown_chart(const Model& model) {
  return std::any_of(model.blocks.begin(), model.blocks.end(),
                     [](const ModelBlock& b) { return !find_chart(b.machine, b.chart); });
}

// With an unknown chart in the model, a failed start counts as a usage error, whichever block
// raised it.
void start_failed(const Run& run, RunOutcome& outcome, const SimulationError& e) {
  if (!holds_unknown_chart(run.model())) {
    add_error(outcome, RunFailure::stopped, e.what(), "at the start of block " + e.where, e.where);
    return;
  }
  add_error(outcome, RunFailure::usage, e.what());
  outcome.warnings.push_back("the charts the module holds are " + chart_list());
}

// Steps until the model's end; whether the input ended the run.
bool run_steps(Run& run, RunOutcome& outcome) {
  const std::optional<long>& limit = run.model().steps;
  bool input_ended = false;
  try {
    // The limit is tested before a step reads its input: with a limit of 3, steps run at counts 0,
    // 1 and 2, no fourth record is read, and input_ended stays false.
    while ((!limit || run.steps() < *limit) && !interrupt_requested()) {
      if ((input_ended = !run.step())) break;
    }
  } catch (const SimulationError& e) {
    // The saved blocks go back to their state before this step, because run_to_end() still calls
    // finish(), which writes their snapshot files.
    run.undo_step();
    // An error raised while an interrupt is pending counts as the interrupt, so finish() also
    // keeps what waits in a pipe.
    add_error(outcome, interrupt_requested() ? RunFailure::interrupted : RunFailure::stopped, e.what(),
              run.step_place(e.where), e.where, run.steps() + 1);
    return false;
  } catch (const OutputClosed&) {
    run.undo_step();
    outcome.reader_gone = true;
    return false;
  }
  // An interrupt seen between steps needs no undo, since the last step is complete.
  if (interrupt_requested()) {
    add_error(outcome, RunFailure::interrupted, "Simulation interrupted by the user.");
    return false;
  }
  if (input_ended && limit)
    outcome.warnings.push_back("the input ended after " + std::to_string(run.steps()) + " of " +
                               std::to_string(*limit) + " steps");
  return input_ended;
}

}  // namespace

RunOutcome run_to_end(Run& run) {
  RunOutcome outcome;
  try {
    run.start();
  } catch (const SimulationError& e) {
    start_failed(run, outcome, e);
  } catch (const std::runtime_error& e) {
    add_error(outcome, RunFailure::data, e.what());
  }
  // A failed start skips finish(), which is what replaces the output files.
  if (outcome.errors.empty()) {
    try {
      bool input_ended = run_steps(run, outcome);
      for (const std::string& w : run.warnings()) outcome.warnings.push_back(w);
      for (const std::string& note : run.finish(outcome.failure == RunFailure::interrupted, !input_ended))
        outcome.warnings.push_back(note);
    } catch (const std::runtime_error& e) {
      add_error(outcome, RunFailure::data, e.what());
    }
  }
  // Runs after a failure too, so that records of the steps already done reach standard output.
  try {
    run.flush();
  } catch (const OutputClosed&) {
    outcome.reader_gone = true;
  } catch (const std::runtime_error& e) {
    add_error(outcome, RunFailure::data, e.what());
  }
  // The handlers above let control get here after a failed start, stop or flush.
  try {
    run.terminate();
  } catch (const SimulationError& e) {
    add_error(outcome, RunFailure::stopped, e.what(), "at the end of block " + e.where, e.where);
  }
  outcome.steps = run.steps();
  outcome.interrupted = outcome.failure == RunFailure::interrupted;
  return outcome;
}

}  // namespace sim

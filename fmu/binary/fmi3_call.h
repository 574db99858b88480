// How every fmi3 function of the binary runs its work: under one lock, since
// all instances share the host, which serves one caller at a time; with the
// instance's phase checked; and with every refusal, chart stop or failure
// turned into fmi3Error and its text given to the importer's logger.
#pragma once

#include <initializer_list>
#include <mutex>
#include <string>

#include "fmu/binary/instance.h"
#include "sim/engine.h"

namespace fmu {

std::mutex& host_lock();

// Refuses the call unless the instance is in one of `phases`.
void require_phase(const Instance& instance, std::initializer_list<Phase> phases);

template <class Body>
fmi3Status guarded(fmi3Instance handle, const char* function, Body&& body) {
  std::lock_guard<std::mutex> lock(host_lock());
  Instance* in = nullptr;
  try {
    in = &instance_of(handle, function);
    return body(*in);
  } catch (const sim::SimulationError& e) {
    // A chart's stop or the module's error: its own text, and the instance
    // can go on only from a saved state or after a reset.
    if (in) {
      in->phase = Phase::failed;
      log_error(*in, e.what());
    }
  } catch (const std::exception& e) {
    if (in) log_error(*in, std::string(function) + ": " + e.what());
  }
  return fmi3Error;
}

// A function the binary does not support: fmi3Error, and why in the log.
fmi3Status unsupported(fmi3Instance handle, const char* function, const char* why);

}  // namespace fmu

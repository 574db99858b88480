// The life of an instance: instantiation (set work widths and start of its
// blocks), initialisation mode (initialise), step mode, terminate, reset
// and free; and the logging switch.
#include <cmath>

#include "fmu/binary/fmi3_call.h"
#include "fmu/binary/fmu_state.h"
#include "fmu/binary/unit_files.h"
#include "fmu/fmi3_functions.h"
#include "sim/fmu/log_categories.h"

using fmu::Instance;
using fmu::Phase;

namespace {

// A failed instantiation has no instance to log through, so it tells the
// importer's callback directly.
void tell(fmi3LogMessageCallback log, fmi3InstanceEnvironment env, const std::string& text) {
  // With no callback given, the null instance the callers return is the only sign of the refusal.
  if (log) log(env, fmi3Error, fmu::kLogError, text.c_str());
}

}  // namespace

extern "C" {

// Needs neither an instance nor the host's lock: it returns a constant of the FMI headers.
const char* fmi3GetVersion(void) { return fmi3Version; }

// The names are gathered in a set of their own and stored once the whole list has passed, so a
// refused call leaves both the switch and the old categories as they were. A list of the error
// category followed by an unknown name throws at the second entry and changes nothing. An empty
// list stores an empty set.
fmi3Status fmi3SetDebugLogging(fmi3Instance instance, fmi3Boolean loggingOn, size_t nCategories,
                               const fmi3String categories[]) {
  return fmu::guarded(instance, "fmi3SetDebugLogging", [&](Instance& in) {
    std::set<std::string> chosen;
    for (size_t i = 0; i < nCategories; ++i) {
      // A null list or a null entry is read as an empty name, since a std::string must not be
      // built from a null pointer.
      std::string c = categories && categories[i] ? categories[i] : "";
      if (c != fmu::kLogError && c != fmu::kLogWarning)
        throw fmu::CallError("no log category '" + c + "'; the unit has " + fmu::kLogError + " and " + fmu::kLogWarning);
      chosen.insert(c);
    }
    in.logger.debug_on = loggingOn;
    in.logger.categories = chosen;
    return fmi3OK;
  });
}

// Takes the lock and catches exceptions itself, because guarded needs a handle and there is none
// yet. An exception must not leave through the C interface, so a failure comes back as a null
// instance with its text sent to the callback.
fmi3Instance fmi3InstantiateCoSimulation(fmi3String instanceName, fmi3String instantiationToken,
                                         fmi3String resourcePath, fmi3Boolean, fmi3Boolean loggingOn,
                                         fmi3Boolean eventModeUsed, fmi3Boolean,
                                         const fmi3ValueReference[], size_t nRequiredIntermediateVariables,
                                         fmi3InstanceEnvironment instanceEnvironment,
                                         fmi3LogMessageCallback logMessage, fmi3IntermediateUpdateCallback) {
  std::lock_guard<std::mutex> lock(fmu::host_lock());
  if (eventModeUsed) {
    tell(logMessage, instanceEnvironment,
         "fmi3InstantiateCoSimulation: event mode is not supported (the unit declares no event mode); instantiate with eventModeUsed false");
    return nullptr;
  }
  try {
    fmu::Logger logger{logMessage, instanceEnvironment, loggingOn, {}};
    // The unique_ptr holds the instance until the function is done with it, so an exception from
    // the warning below would still free it.
    std::unique_ptr<Instance> in = fmu::create_instance(instanceName ? instanceName : "", instantiationToken ? instantiationToken : "",
                                                        fmu::resource_folder(resourcePath), logger);
    if (nRequiredIntermediateVariables)
      fmu::log_warning(*in, "fmi3InstantiateCoSimulation: the unit makes no intermediate updates, so the required intermediate variables are ignored");
    // From here the importer owns the instance and gives it back through fmi3FreeInstance.
    return in.release();
  } catch (const std::exception& e) {
    tell(logMessage, instanceEnvironment, std::string("fmi3InstantiateCoSimulation: ") + e.what());
    return nullptr;
  }
}

// Takes no lock, as it touches nothing but the importer's own callback.
fmi3Instance fmi3InstantiateModelExchange(fmi3String, fmi3String, fmi3String, fmi3Boolean, fmi3Boolean,
                                          fmi3InstanceEnvironment instanceEnvironment,
                                          fmi3LogMessageCallback logMessage) {
  tell(logMessage, instanceEnvironment, "fmi3InstantiateModelExchange: not supported: the unit is for Co-Simulation only");
  return nullptr;
}

fmi3Instance fmi3InstantiateScheduledExecution(fmi3String, fmi3String, fmi3String, fmi3Boolean, fmi3Boolean,
                                               fmi3InstanceEnvironment instanceEnvironment,
                                               fmi3LogMessageCallback logMessage, fmi3ClockUpdateCallback,
                                               fmi3LockPreemptionCallback, fmi3UnlockPreemptionCallback) {
  tell(logMessage, instanceEnvironment, "fmi3InstantiateScheduledExecution: not supported: the unit is for Co-Simulation only");
  return nullptr;
}

// Returns no status, so it takes the lock directly instead of going through guarded.
void fmi3FreeInstance(fmi3Instance instance) {
  std::lock_guard<std::mutex> lock(fmu::host_lock());
  fmu::free_instance(static_cast<Instance*>(instance));
}

// The tolerance and the stop time are unnamed and play no part. If a chart stops inside
// initialise_run, guarded replaces the phase set here with failed.
fmi3Status fmi3EnterInitializationMode(fmi3Instance instance, fmi3Boolean, fmi3Float64, fmi3Float64 startTime,
                                       fmi3Boolean, fmi3Float64) {
  return fmu::guarded(instance, "fmi3EnterInitializationMode", [&](Instance& in) {
    fmu::require_phase(in, {Phase::instantiated});
    // Refuses NaN and both infinities before anything is stored, so the instance stays in its
    // phase and can be given another start time.
    if (!std::isfinite(startTime)) throw fmu::CallError("the start time is not a finite number");
    in.start_time = startTime;
    in.phase = Phase::initialisation;
    fmu::initialise_run(in);
    return fmi3OK;
  });
}

// Runs no block; it moves the phase to the one fmi3DoStep asks for.
fmi3Status fmi3ExitInitializationMode(fmi3Instance instance) {
  return fmu::guarded(instance, "fmi3ExitInitializationMode", [&](Instance& in) {
    fmu::require_phase(in, {Phase::initialisation});
    in.phase = Phase::stepping;
    return fmi3OK;
  });
}

fmi3Status fmi3Terminate(fmi3Instance instance) {
  return fmu::guarded(instance, "fmi3Terminate", [&](Instance& in) {
    fmu::require_phase(in, {Phase::initialisation, Phase::stepping});
    // Must come before the two lines below: a state can be captured only while the blocks run and
    // under a phase that has a mode name, which terminated has not. fmi3GetFMUState hands out
    // these bytes afterwards.
    in.final_state = fmu::capture_state(in);
    in.phase = Phase::terminated;
    fmu::terminate_blocks(in);
    return fmi3OK;
  });
}

// Checks no phase, so a failed or terminated instance can be reset too.
fmi3Status fmi3Reset(fmi3Instance instance) {
  return fmu::guarded(instance, "fmi3Reset", [&](Instance& in) {
    in.phase = Phase::failed;  // until the new blocks have started
    in.final_state.clear();
    in.start_time = 0;
    // Nothing after this sets a phase, so leaving failed is up to restart_run; if it throws, the
    // instance is not taken for a usable one.
    fmu::restart_run(in);
    return fmi3OK;
  });
}

}  // extern "C"

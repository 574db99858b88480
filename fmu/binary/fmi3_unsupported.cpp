// What the unit does not offer: each function is there, returns fmi3Error
// and says why in the log. The unit has no event mode, clocks,
// configuration mode, derivatives or continuous states, and never returns
// early from a step; its variables' dependencies are not declared, so
// importers take every output as depending on every input.
#include "fmu/binary/fmi3_call.h"
#include "fmu/fmi3_functions.h"

namespace {

// The reasons are shared so that the functions of one group give the same text; unsupported gets
// the reason along with the function's own name.
constexpr const char* kNoEventMode = "the unit has no event mode";
// For the interval and shift functions. fmi3GetClock and fmi3SetClock are answered with the
// variable values instead, where any value reference is refused.
constexpr const char* kNoClocks = "the unit has no clocks";
// For the directional, adjoint and output derivatives; the derivatives of continuous states are
// refused as a matter of Model Exchange.
constexpr const char* kNoDerivatives = "the unit's outputs are discrete and have no derivatives";
constexpr const char* kCoSimulationOnly = "the unit is for Co-Simulation only; this belongs to Model Exchange";
constexpr const char* kNoDependencies = "the unit declares no dependencies: every output may depend on every input";
constexpr const char* kNoConfiguration = "the unit has no structural parameters";

}  // namespace

extern "C" {

// Its counterpart fmi3EnterStepMode is refused among the step functions, for the same lack of an
// event mode.
fmi3Status fmi3EnterEventMode(fmi3Instance instance) { return fmu::unsupported(instance, "fmi3EnterEventMode", kNoEventMode); }

fmi3Status fmi3EvaluateDiscreteStates(fmi3Instance instance) {
  return fmu::unsupported(instance, "fmi3EvaluateDiscreteStates", kNoEventMode);
}

// The five flags and the next event time are left unwritten, so the importer must look at the
// status before it reads any of them.
fmi3Status fmi3UpdateDiscreteStates(fmi3Instance instance, fmi3Boolean*, fmi3Boolean*, fmi3Boolean*, fmi3Boolean*,
                                    fmi3Boolean*, fmi3Float64*) {
  return fmu::unsupported(instance, "fmi3UpdateDiscreteStates", kNoEventMode);
}

// The count is not written, not even as zero: a zero would say that the variable depends on
// nothing, the opposite of what the reason says.
fmi3Status fmi3GetNumberOfVariableDependencies(fmi3Instance instance, fmi3ValueReference, size_t*) {
  return fmu::unsupported(instance, "fmi3GetNumberOfVariableDependencies", kNoDependencies);
}

fmi3Status fmi3GetVariableDependencies(fmi3Instance instance, fmi3ValueReference, size_t[], fmi3ValueReference[],
                                       size_t[], fmi3DependencyKind[], size_t) {
  return fmu::unsupported(instance, "fmi3GetVariableDependencies", kNoDependencies);
}

// None of the arrays or sizes is looked at, so the answer is the same for null arrays and unknown
// value references.
fmi3Status fmi3GetDirectionalDerivative(fmi3Instance instance, const fmi3ValueReference[], size_t,
                                        const fmi3ValueReference[], size_t, const fmi3Float64[], size_t,
                                        fmi3Float64[], size_t) {
  return fmu::unsupported(instance, "fmi3GetDirectionalDerivative", kNoDerivatives);
}

// The adjoint direction gets the same answer as the directional one, again without a look at the
// seeds.
fmi3Status fmi3GetAdjointDerivative(fmi3Instance instance, const fmi3ValueReference[], size_t,
                                    const fmi3ValueReference[], size_t, const fmi3Float64[], size_t, fmi3Float64[],
                                    size_t) {
  return fmu::unsupported(instance, "fmi3GetAdjointDerivative", kNoDerivatives);
}

// Refused whatever orders are asked for, the first included.
fmi3Status fmi3GetOutputDerivatives(fmi3Instance instance, const fmi3ValueReference[], size_t, const fmi3Int32[],
                                    fmi3Float64[], size_t) {
  return fmu::unsupported(instance, "fmi3GetOutputDerivatives", kNoDerivatives);
}

// Does not touch the phase itself, so an instantiated instance goes straight on to
// fmi3EnterInitializationMode.
fmi3Status fmi3EnterConfigurationMode(fmi3Instance instance) {
  return fmu::unsupported(instance, "fmi3EnterConfigurationMode", kNoConfiguration);
}

// Refused like the entry, so an importer that ignored the first error gets the same reason here.
fmi3Status fmi3ExitConfigurationMode(fmi3Instance instance) {
  return fmu::unsupported(instance, "fmi3ExitConfigurationMode", kNoConfiguration);
}

// Intervals and qualifiers stay unwritten; an importer must not take what its arrays held before
// as an answer.
fmi3Status fmi3GetIntervalDecimal(fmi3Instance instance, const fmi3ValueReference[], size_t, fmi3Float64[],
                                  fmi3IntervalQualifier[]) {
  return fmu::unsupported(instance, "fmi3GetIntervalDecimal", kNoClocks);
}

// The fraction form differs from the decimal one in giving two whole numbers for each interval;
// the refusal is the same.
fmi3Status fmi3GetIntervalFraction(fmi3Instance instance, const fmi3ValueReference[], size_t, fmi3UInt64[],
                                   fmi3UInt64[], fmi3IntervalQualifier[]) {
  return fmu::unsupported(instance, "fmi3GetIntervalFraction", kNoClocks);
}

// Shifts have no qualifier array, so the error status is the only sign that nothing was filled in.
fmi3Status fmi3GetShiftDecimal(fmi3Instance instance, const fmi3ValueReference[], size_t, fmi3Float64[]) {
  return fmu::unsupported(instance, "fmi3GetShiftDecimal", kNoClocks);
}

fmi3Status fmi3GetShiftFraction(fmi3Instance instance, const fmi3ValueReference[], size_t, fmi3UInt64[],
                                fmi3UInt64[]) {
  return fmu::unsupported(instance, "fmi3GetShiftFraction", kNoClocks);
}

// The setters drop the values they are given; nothing is kept for later.
fmi3Status fmi3SetIntervalDecimal(fmi3Instance instance, const fmi3ValueReference[], size_t, const fmi3Float64[]) {
  return fmu::unsupported(instance, "fmi3SetIntervalDecimal", kNoClocks);
}

fmi3Status fmi3SetIntervalFraction(fmi3Instance instance, const fmi3ValueReference[], size_t, const fmi3UInt64[],
                                   const fmi3UInt64[]) {
  return fmu::unsupported(instance, "fmi3SetIntervalFraction", kNoClocks);
}

// Refused for the same reason as the intervals, so no clock setting of either kind has any effect.
fmi3Status fmi3SetShiftDecimal(fmi3Instance instance, const fmi3ValueReference[], size_t, const fmi3Float64[]) {
  return fmu::unsupported(instance, "fmi3SetShiftDecimal", kNoClocks);
}

fmi3Status fmi3SetShiftFraction(fmi3Instance instance, const fmi3ValueReference[], size_t, const fmi3UInt64[],
                                const fmi3UInt64[]) {
  return fmu::unsupported(instance, "fmi3SetShiftFraction", kNoClocks);
}

// The reason is written out here because no other function in this group belongs to Scheduled
// Execution; fmi3InstantiateScheduledExecution refuses that kind of unit from the start.
fmi3Status fmi3ActivateModelPartition(fmi3Instance instance, fmi3ValueReference, fmi3Float64) {
  return fmu::unsupported(instance, "fmi3ActivateModelPartition", "the unit is for Co-Simulation only; this belongs to Scheduled Execution");
}

// From here on the functions belong to Model Exchange, which fmi3InstantiateModelExchange already
// refuses; they still answer for a Co-Simulation instance.
fmi3Status fmi3EnterContinuousTimeMode(fmi3Instance instance) {
  return fmu::unsupported(instance, "fmi3EnterContinuousTimeMode", kCoSimulationOnly);
}

// Neither output flag is written, so they cannot be read as a wish for an event or for the end of
// the run.
fmi3Status fmi3CompletedIntegratorStep(fmi3Instance instance, fmi3Boolean, fmi3Boolean*, fmi3Boolean*) {
  return fmu::unsupported(instance, "fmi3CompletedIntegratorStep", kCoSimulationOnly);
}

// Time cannot be set by its value reference either: set_values refuses it.
fmi3Status fmi3SetTime(fmi3Instance instance, fmi3Float64) { return fmu::unsupported(instance, "fmi3SetTime", kCoSimulationOnly); }

// To put the blocks back to an earlier point, an importer uses fmi3SetFMUState, which carries
// their snapshots.
fmi3Status fmi3SetContinuousStates(fmi3Instance instance, const fmi3Float64[], size_t) {
  return fmu::unsupported(instance, "fmi3SetContinuousStates", kCoSimulationOnly);
}

// Gives the Model Exchange reason, not the one about discrete outputs.
fmi3Status fmi3GetContinuousStateDerivatives(fmi3Instance instance, fmi3Float64[], size_t) {
  return fmu::unsupported(instance, "fmi3GetContinuousStateDerivatives", kCoSimulationOnly);
}

fmi3Status fmi3GetEventIndicators(fmi3Instance instance, fmi3Float64[], size_t) {
  return fmu::unsupported(instance, "fmi3GetEventIndicators", kCoSimulationOnly);
}

// Reading the states is refused as setting them is; fmi3GetFMUState gives the whole state as bytes
// instead.
fmi3Status fmi3GetContinuousStates(fmi3Instance instance, fmi3Float64[], size_t) {
  return fmu::unsupported(instance, "fmi3GetContinuousStates", kCoSimulationOnly);
}

fmi3Status fmi3GetNominalsOfContinuousStates(fmi3Instance instance, fmi3Float64[], size_t) {
  return fmu::unsupported(instance, "fmi3GetNominalsOfContinuousStates", kCoSimulationOnly);
}

// Fails rather than reporting zero indicators, and leaves the count unwritten.
fmi3Status fmi3GetNumberOfEventIndicators(fmi3Instance instance, size_t*) {
  return fmu::unsupported(instance, "fmi3GetNumberOfEventIndicators", kCoSimulationOnly);
}

// As with the indicators, the count is not set to zero.
fmi3Status fmi3GetNumberOfContinuousStates(fmi3Instance instance, size_t*) {
  return fmu::unsupported(instance, "fmi3GetNumberOfContinuousStates", kCoSimulationOnly);
}

}  // extern "C"

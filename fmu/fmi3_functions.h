/* The functions of the Functional Mock-up Interface 3.0 with their
 * published signatures: those every interface type shares, then those of
 * Model Exchange, Co-Simulation and Scheduled Execution. A unit's binary
 * exports them under these names; an importer looks them up by name and
 * can take each one's type from here (decltype(&fmi3DoStep)). */
#ifndef BRIMLOW_FMU_FMI3_FUNCTIONS_H
#define BRIMLOW_FMU_FMI3_FUNCTIONS_H

#include "fmu/fmi3_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Inquiry and logging. */
const char* fmi3GetVersion(void);
/* With logging on and no categories given, every category is meant, which is why an empty set in
   Logger stands for all of them. */
fmi3Status fmi3SetDebugLogging(fmi3Instance instance, fmi3Boolean loggingOn, size_t nCategories,
                               const fmi3String categories[]);

/* Creation and destruction of instances. */
fmi3Instance fmi3InstantiateModelExchange(fmi3String instanceName, fmi3String instantiationToken,
                                          fmi3String resourcePath, fmi3Boolean visible, fmi3Boolean loggingOn,
                                          fmi3InstanceEnvironment instanceEnvironment,
                                          fmi3LogMessageCallback logMessage);
/* There is no status to return, so a null instance is the sign of failure and the reason goes
   through `logMessage`. `eventModeUsed` and `earlyReturnAllowed` settle for the instance's whole
   life what fmi3DoStep may ask of the importer: without the second, a step may not stop short of
   its end. */
fmi3Instance fmi3InstantiateCoSimulation(fmi3String instanceName, fmi3String instantiationToken,
                                         fmi3String resourcePath, fmi3Boolean visible, fmi3Boolean loggingOn,
                                         fmi3Boolean eventModeUsed, fmi3Boolean earlyReturnAllowed,
                                         const fmi3ValueReference requiredIntermediateVariables[],
                                         size_t nRequiredIntermediateVariables,
                                         fmi3InstanceEnvironment instanceEnvironment,
                                         fmi3LogMessageCallback logMessage,
                                         fmi3IntermediateUpdateCallback intermediateUpdate);
/* Model partitions may interrupt one another here, so the unit calls the lock and unlock callbacks
   around sections that must run undivided. */
fmi3Instance fmi3InstantiateScheduledExecution(fmi3String instanceName, fmi3String instantiationToken,
                                               fmi3String resourcePath, fmi3Boolean visible, fmi3Boolean loggingOn,
                                               fmi3InstanceEnvironment instanceEnvironment,
                                               fmi3LogMessageCallback logMessage,
                                               fmi3ClockUpdateCallback clockUpdate,
                                               fmi3LockPreemptionCallback lockPreemption,
                                               fmi3UnlockPreemptionCallback unlockPreemption);
/* Returns nothing, so an error while the blocks end reaches only the logger. States not yet freed
   go with the instance, and their handles must not be used afterwards. */
void fmi3FreeInstance(fmi3Instance instance);

/* Initialisation, events, end and reset. */
fmi3Status fmi3EnterInitializationMode(fmi3Instance instance, fmi3Boolean toleranceDefined, fmi3Float64 tolerance,
                                       fmi3Float64 startTime, fmi3Boolean stopTimeDefined, fmi3Float64 stopTime);
/* The mode that follows depends on the interface type: a Co-Simulation instance enters Step Mode
   directly, or Event Mode first if it was created with `eventModeUsed`. */
fmi3Status fmi3ExitInitializationMode(fmi3Instance instance);
fmi3Status fmi3EnterEventMode(fmi3Instance instance);
/* Ends the simulation but not the instance: final values can still be read, and the handle still
   has to be freed or reset. */
fmi3Status fmi3Terminate(fmi3Instance instance);
/* Takes the instance back to where instantiation left it, under the same handle, so a new
   simulation can start without loading the unit again. */
fmi3Status fmi3Reset(fmi3Instance instance);

/* Getting and setting variable values, one function pair per type. */
#define BRIMLOW_FMI3_GET_SET(Type)                                                                         \
  fmi3Status fmi3Get##Type(fmi3Instance instance, const fmi3ValueReference valueReferences[],               \
                           size_t nValueReferences, fmi3##Type values[], size_t nValues);                  \
  fmi3Status fmi3Set##Type(fmi3Instance instance, const fmi3ValueReference valueReferences[],               \
                           size_t nValueReferences, const fmi3##Type values[], size_t nValues);
/* Each line declares a pair, here fmi3GetFloat32 and fmi3SetFloat32. `nValues` counts elements,
   not variables: a scalar and a three-element array are two references but four values. Binary and
   Clock stay outside the macro because their parameters differ. */
BRIMLOW_FMI3_GET_SET(Float32)
BRIMLOW_FMI3_GET_SET(Float64)
BRIMLOW_FMI3_GET_SET(Int8)
BRIMLOW_FMI3_GET_SET(UInt8)
BRIMLOW_FMI3_GET_SET(Int16)
BRIMLOW_FMI3_GET_SET(UInt16)
BRIMLOW_FMI3_GET_SET(Int32)
BRIMLOW_FMI3_GET_SET(UInt32)
BRIMLOW_FMI3_GET_SET(Int64)
BRIMLOW_FMI3_GET_SET(UInt64)
BRIMLOW_FMI3_GET_SET(Boolean)
BRIMLOW_FMI3_GET_SET(String)
#undef BRIMLOW_FMI3_GET_SET
fmi3Status fmi3GetBinary(fmi3Instance instance, const fmi3ValueReference valueReferences[], size_t nValueReferences,
                         size_t valueSizes[], fmi3Binary values[], size_t nValues);
/* A binary value is a bare pointer and may contain zero bytes, so its length has to travel in
   `valueSizes` at the same index. */
fmi3Status fmi3SetBinary(fmi3Instance instance, const fmi3ValueReference valueReferences[], size_t nValueReferences,
                         const size_t valueSizes[], const fmi3Binary values[], size_t nValues);
/* No `nValues` here: `values` holds one entry for each reference. */
fmi3Status fmi3GetClock(fmi3Instance instance, const fmi3ValueReference valueReferences[], size_t nValueReferences,
                        fmi3Clock values[]);
fmi3Status fmi3SetClock(fmi3Instance instance, const fmi3ValueReference valueReferences[], size_t nValueReferences,
                        const fmi3Clock values[]);

/* Variable dependencies. */
fmi3Status fmi3GetNumberOfVariableDependencies(fmi3Instance instance, fmi3ValueReference valueReference,
                                               size_t* nDependencies);
/* Ask fmi3GetNumberOfVariableDependencies first to size the four arrays. Entry i of each describes
   the same dependency; element indices count from 1, and 0 stands for the whole variable. */
fmi3Status fmi3GetVariableDependencies(fmi3Instance instance, fmi3ValueReference dependent,
                                       size_t elementIndicesOfDependent[], fmi3ValueReference independents[],
                                       size_t elementIndicesOfIndependents[], fmi3DependencyKind dependencyKinds[],
                                       size_t nDependencies);

/* The instance's whole state, kept, restored and turned into bytes. */
fmi3Status fmi3GetFMUState(fmi3Instance instance, fmi3FMUState* FMUState);
/* The state is not used up: the importer still owns it, may set it again, and must free it. */
fmi3Status fmi3SetFMUState(fmi3Instance instance, fmi3FMUState FMUState);
/* Takes the handle's address so that it can be set to null once the state is gone. */
fmi3Status fmi3FreeFMUState(fmi3Instance instance, fmi3FMUState* FMUState);
/* To be asked before fmi3SerializeFMUState, since the importer allocates the buffer that call
   fills. */
fmi3Status fmi3SerializedFMUStateSize(fmi3Instance instance, fmi3FMUState FMUState, size_t* size);
fmi3Status fmi3SerializeFMUState(fmi3Instance instance, fmi3FMUState FMUState, fmi3Byte serializedState[],
                                 size_t size);
/* Makes a new state for the importer to free. The instance does not move to it until
   fmi3SetFMUState is called. */
fmi3Status fmi3DeserializeFMUState(fmi3Instance instance, const fmi3Byte serializedState[], size_t size,
                                   fmi3FMUState* FMUState);

/* Partial derivatives. */
fmi3Status fmi3GetDirectionalDerivative(fmi3Instance instance, const fmi3ValueReference unknowns[], size_t nUnknowns,
                                        const fmi3ValueReference knowns[], size_t nKnowns, const fmi3Float64 seed[],
                                        size_t nSeed, fmi3Float64 sensitivity[], size_t nSensitivity);
/* The roles of the arrays swap against the directional derivative. With two scalar unknowns and
   three scalar knowns, the seed has two entries and the sensitivity three; there, three and two. */
fmi3Status fmi3GetAdjointDerivative(fmi3Instance instance, const fmi3ValueReference unknowns[], size_t nUnknowns,
                                    const fmi3ValueReference knowns[], size_t nKnowns, const fmi3Float64 seed[],
                                    size_t nSeed, fmi3Float64 sensitivity[], size_t nSensitivity);

/* Configuration of structural parameters. */
fmi3Status fmi3EnterConfigurationMode(fmi3Instance instance);
fmi3Status fmi3ExitConfigurationMode(fmi3Instance instance);

/* Clocks. */
fmi3Status fmi3GetIntervalDecimal(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                  size_t nValueReferences, fmi3Float64 intervals[],
                                  fmi3IntervalQualifier qualifiers[]);
/* The interval in seconds is counter divided by resolution, so counter 1 with resolution 3 is
   exactly a third of a second, which a double cannot hold. The qualifier tells whether the
   interval is known yet and whether it has changed. */
fmi3Status fmi3GetIntervalFraction(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                   size_t nValueReferences, fmi3UInt64 counters[], fmi3UInt64 resolutions[],
                                   fmi3IntervalQualifier qualifiers[]);
/* The shift delays the first tick: with start time 0, shift 0.5 and interval 2, the clock ticks at
   0.5, 2.5 and 4.5. */
fmi3Status fmi3GetShiftDecimal(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                               size_t nValueReferences, fmi3Float64 shifts[]);
fmi3Status fmi3GetShiftFraction(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                size_t nValueReferences, fmi3UInt64 counters[], fmi3UInt64 resolutions[]);
/* For clocks whose interval the importer determines; the getters serve those where the unit does. */
fmi3Status fmi3SetIntervalDecimal(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                  size_t nValueReferences, const fmi3Float64 intervals[]);
fmi3Status fmi3SetIntervalFraction(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                   size_t nValueReferences, const fmi3UInt64 counters[],
                                   const fmi3UInt64 resolutions[]);
fmi3Status fmi3SetShiftDecimal(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                               size_t nValueReferences, const fmi3Float64 shifts[]);
fmi3Status fmi3SetShiftFraction(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                size_t nValueReferences, const fmi3UInt64 counters[],
                                const fmi3UInt64 resolutions[]);
/* Computes the discrete states without ending the event iteration, so an importer can solve a loop
   across units before fmi3UpdateDiscreteStates moves on. */
fmi3Status fmi3EvaluateDiscreteStates(fmi3Instance instance);
/* Repeated while `discreteStatesNeedUpdate` comes back true. `nextEventTime` has a meaning only
   when `nextEventTimeDefined` is true. */
fmi3Status fmi3UpdateDiscreteStates(fmi3Instance instance, fmi3Boolean* discreteStatesNeedUpdate,
                                    fmi3Boolean* terminateSimulation, fmi3Boolean* nominalsOfContinuousStatesChanged,
                                    fmi3Boolean* valuesOfContinuousStatesChanged, fmi3Boolean* nextEventTimeDefined,
                                    fmi3Float64* nextEventTime);

/* Model Exchange. */
fmi3Status fmi3EnterContinuousTimeMode(fmi3Instance instance);
/* Called after a step the integrator has accepted, not for trial points. A true first flag
   promises no return to an earlier time, so the unit may drop what it kept for one. */
fmi3Status fmi3CompletedIntegratorStep(fmi3Instance instance, fmi3Boolean noSetFMUStatePriorToCurrentPoint,
                                       fmi3Boolean* enterEventMode, fmi3Boolean* terminateSimulation);
/* In Model Exchange the importer owns the time, and sets it before it reads derivatives for that
   point. */
fmi3Status fmi3SetTime(fmi3Instance instance, fmi3Float64 time);
fmi3Status fmi3SetContinuousStates(fmi3Instance instance, const fmi3Float64 continuousStates[],
                                   size_t nContinuousStates);
/* Entry i is the derivative of entry i in fmi3GetContinuousStates, so both arrays have the same
   length and order. */
fmi3Status fmi3GetContinuousStateDerivatives(fmi3Instance instance, fmi3Float64 derivatives[],
                                             size_t nContinuousStates);
/* An indicator that changes sign between two points tells the importer that an event lies between
   them. */
fmi3Status fmi3GetEventIndicators(fmi3Instance instance, fmi3Float64 eventIndicators[], size_t nEventIndicators);
fmi3Status fmi3GetContinuousStates(fmi3Instance instance, fmi3Float64 continuousStates[], size_t nContinuousStates);
fmi3Status fmi3GetNominalsOfContinuousStates(fmi3Instance instance, fmi3Float64 nominals[],
                                             size_t nContinuousStates);
fmi3Status fmi3GetNumberOfEventIndicators(fmi3Instance instance, size_t* nEventIndicators);
/* Asked at run time because a change of structural parameters can change the count, and with it
   the arrays' sizes. */
fmi3Status fmi3GetNumberOfContinuousStates(fmi3Instance instance, size_t* nContinuousStates);

/* Co-Simulation. */
fmi3Status fmi3EnterStepMode(fmi3Instance instance);
/* `orders` pairs with `valueReferences` by index; order 1 is the first derivative. */
fmi3Status fmi3GetOutputDerivatives(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                    size_t nValueReferences, const fmi3Int32 orders[], fmi3Float64 values[],
                                    size_t nValues);
/* After an early return the next step starts at `lastSuccessfulTime`: a step of 0.5 from 1.0 that
   stops at 1.2 reports 1.2, and the importer goes on from there, not from 1.5. */
fmi3Status fmi3DoStep(fmi3Instance instance, fmi3Float64 currentCommunicationPoint,
                      fmi3Float64 communicationStepSize, fmi3Boolean noSetFMUStatePriorToCurrentPoint,
                      fmi3Boolean* eventHandlingNeeded, fmi3Boolean* terminateSimulation, fmi3Boolean* earlyReturn,
                      fmi3Float64* lastSuccessfulTime);

/* Scheduled Execution. */
fmi3Status fmi3ActivateModelPartition(fmi3Instance instance, fmi3ValueReference clockReference,
                                      fmi3Float64 activationTime);

#ifdef __cplusplus
}
#endif

#endif

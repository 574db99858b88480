// Getting and setting variable values. The unit's variables are Float64
// (time and the double ports) and UInt8 (the byte ports); inputs are read
// from and written to the blocks' input buffers, outputs read from their
// output buffers. A call is checked whole before any value moves.
#include <cstring>

#include "fmu/binary/fmi3_call.h"
#include "fmu/fmi3_functions.h"

using fmu::Instance;
using fmu::Phase;
using fmu::Variable;

namespace {

// The name is what a variable's type is compared by and what a refusal prints.
struct TypeOf {
  const char* name;
  bool bytes;  // UInt8, else Float64
};
// The types that have variables; the others reach variable_of through no_variables with a bare
// name that matches neither.
constexpr TypeOf kFloat64{"Float64", false}, kUInt8{"UInt8", true};

const char* type_name(const Variable& v) { return v.is_bytes() ? kUInt8.name : kFloat64.name; }

// The variable of a value reference (null for time), refused unless it has the type.
const Variable* variable_of(const Instance& in, fmi3ValueReference vr, const char* type) {
  // Held as a std::string so that the comparisons below are of text; two const char pointers would
  // be compared by address.
  std::string wanted = type;
  // Time has no Variable entry, so null stands for it and callers must test for null before they
  // use the result.
  if (vr == fmu::kTimeReference) {
    if (wanted != kFloat64.name) throw fmu::CallError("value reference 0 is time, a Float64 variable, not " + wanted);
    return nullptr;
  }
  const Variable* v = in.unit.find(vr);
  if (!v) throw fmu::CallError("the unit has no variable with value reference " + std::to_string(vr));
  if (wanted != type_name(*v))
    throw fmu::CallError("variable " + v->name + " (value reference " + std::to_string(vr) + ") is " + type_name(*v) +
                         ", not " + wanted);
  return v;
}

// The number of values the value references name, checked against nValues.
void check_count(const Instance& in, const fmi3ValueReference vrs[], size_t nvr, const void* values, size_t n_values,
                 const TypeOf& type) {
  // A null list is accepted when it is said to hold nothing.
  if (nvr && !vrs) throw fmu::CallError("the value references are null");
  size_t total = 0;
  for (size_t i = 0; i < nvr; ++i) {
    const Variable* v = variable_of(in, vrs[i], type.name);
    // An array port counts with all its elements: time and a double port of 3 elements make 1 + 3
    // = 4 values. A reference listed twice counts twice.
    total += v ? v->elements() : 1;
  }
  // The match must be exact. The copy loops rely on it, as they do not check the end of the array
  // again.
  if (total != n_values)
    throw fmu::CallError("the value references name " + std::to_string(total) + " values, not " + std::to_string(n_values));
  if (n_values && !values) throw fmu::CallError("the values are null");
}

// Asks for no phase, so values can still be read after a failure or terminate as long as the
// instance has its places. The caller must pair T with the matching type, since the copies go by
// bytes.
template <class T>
fmi3Status get_values(fmi3Instance instance, const char* function, const TypeOf& type, const fmi3ValueReference vrs[],
                      size_t nvr, T values[], size_t n_values) {
  return fmu::guarded(instance, function, [&](Instance& in) {
    check_count(in, vrs, nvr, values, n_values, type);
    // Also stops a call that asks for time alone; a call with no references passes.
    if (nvr && in.places.empty()) throw fmu::CallError("the instance has no blocks; call fmi3Reset");
    size_t at = 0;
    for (size_t i = 0; i < nvr; ++i) {
      const Variable* v = variable_of(in, vrs[i], type.name);
      if (!v) {
        double t = fmu::time_of(in);
        // Copied by bytes because this line is compiled for UInt8 too, where it is not reached:
        // variable_of has refused time for that type. For Float64 it fills one element.
        std::memcpy(values + at++, &t, sizeof t);
        continue;
      }
      // References run on from time's, and places are in the same order: with time at 0, reference
      // 1 is place 0 and reference 4 is place 3.
      const fmu::Place& p = in.places[v->value_reference - fmu::kTimeReference - 1];
      // A place without an output buffer is an input, and reading it gives the value it now holds.
      // The copy counts bytes but the position counts elements: 3 doubles copy 24 bytes and move
      // on by 3.
      std::memcpy(values + at, p.output ? p.output : p.input, p.bytes);
      at += v->elements();
    }
    return fmi3OK;
  });
}

template <class T>
fmi3Status set_values(fmi3Instance instance, const char* function, const TypeOf& type, const fmi3ValueReference vrs[],
                      size_t nvr, const T values[], size_t n_values) {
  return fmu::guarded(instance, function, [&](Instance& in) {
    // A failed or terminated instance takes no inputs.
    fmu::require_phase(in, {Phase::instantiated, Phase::initialisation, Phase::stepping});
    check_count(in, vrs, nvr, values, n_values, type);
    // A pass of its own before the first write: if the second reference is an output, the input
    // named first keeps its old value.
    for (size_t i = 0; i < nvr; ++i) {
      const Variable* v = variable_of(in, vrs[i], type.name);
      if (!v) throw fmu::CallError("time is the unit's independent variable; it cannot be set");
      if (v->causality != fmu::Causality::input) throw fmu::CallError(v->name + " is an output; only inputs can be set");
    }
    size_t at = 0;
    for (size_t i = 0; i < nvr; ++i) {
      const Variable* v = variable_of(in, vrs[i], type.name);
      const fmu::Place& p = in.places[v->value_reference - fmu::kTimeReference - 1];
      // Goes straight into the block's input buffer, and stays there for the steps that follow.
      // With a reference listed twice, the later value wins.
      std::memcpy(p.input, values + at, p.bytes);
      at += v->elements();
    }
    return fmi3OK;
  });
}

// A type no variable of the unit has: any value reference is refused.
fmi3Status no_variables(fmi3Instance instance, const char* function, const char* type, const fmi3ValueReference vrs[],
                        size_t nvr) {
  return fmu::guarded(instance, function, [&](Instance& in) {
    if (nvr && !vrs) throw fmu::CallError("the value references are null");
    // Called for its refusal alone. The type name is neither Float64 nor UInt8, so time, an
    // unknown reference and a known variable each throw, and the first reference ends the call.
    for (size_t i = 0; i < nvr; ++i) variable_of(in, vrs[i], type);
    return fmi3OK;  // no value references: nothing to do
  });
}

}  // namespace

extern "C" {

// fmi3Float64 is a double, the element type of the double ports and of time.
fmi3Status fmi3GetFloat64(fmi3Instance instance, const fmi3ValueReference valueReferences[], size_t nValueReferences,
                          fmi3Float64 values[], size_t nValues) {
  return get_values(instance, "fmi3GetFloat64", kFloat64, valueReferences, nValueReferences, values, nValues);
}

fmi3Status fmi3SetFloat64(fmi3Instance instance, const fmi3ValueReference valueReferences[], size_t nValueReferences,
                          const fmi3Float64 values[], size_t nValues) {
  return set_values(instance, "fmi3SetFloat64", kFloat64, valueReferences, nValueReferences, values, nValues);
}

// Time cannot be read here; its reference is refused as a Float64 variable.
fmi3Status fmi3GetUInt8(fmi3Instance instance, const fmi3ValueReference valueReferences[], size_t nValueReferences,
                        fmi3UInt8 values[], size_t nValues) {
  return get_values(instance, "fmi3GetUInt8", kUInt8, valueReferences, nValueReferences, values, nValues);
}

fmi3Status fmi3SetUInt8(fmi3Instance instance, const fmi3ValueReference valueReferences[], size_t nValueReferences,
                        const fmi3UInt8 values[], size_t nValues) {
  return set_values(instance, "fmi3SetUInt8", kUInt8, valueReferences, nValueReferences, values, nValues);
}

// Makes the getter and the setter of one type, whose name serves both as part of the function
// names and as text: Int8 gives fmi3GetInt8 and fmi3SetInt8, which report the type as "Int8".
#define BRIMLOW_NO_VARIABLES(Type)                                                                             \
  fmi3Status fmi3Get##Type(fmi3Instance instance, const fmi3ValueReference valueReferences[],                  \
                           size_t nValueReferences, fmi3##Type[], size_t) {                                    \
    return no_variables(instance, "fmi3Get" #Type, #Type, valueReferences, nValueReferences);                  \
  }                                                                                                            \
  fmi3Status fmi3Set##Type(fmi3Instance instance, const fmi3ValueReference valueReferences[],                  \
                           size_t nValueReferences, const fmi3##Type[], size_t) {                              \
    return no_variables(instance, "fmi3Set" #Type, #Type, valueReferences, nValueReferences);                  \
  }
// The types listed share one signature; Binary, with its sizes, and Clock, without a count of
// values, are written out below.
BRIMLOW_NO_VARIABLES(Float32)
BRIMLOW_NO_VARIABLES(Int8)
BRIMLOW_NO_VARIABLES(Int16)
BRIMLOW_NO_VARIABLES(UInt16)
BRIMLOW_NO_VARIABLES(Int32)
BRIMLOW_NO_VARIABLES(UInt32)
BRIMLOW_NO_VARIABLES(Int64)
BRIMLOW_NO_VARIABLES(UInt64)
BRIMLOW_NO_VARIABLES(Boolean)
BRIMLOW_NO_VARIABLES(String)
#undef BRIMLOW_NO_VARIABLES

fmi3Status fmi3GetBinary(fmi3Instance instance, const fmi3ValueReference valueReferences[], size_t nValueReferences,
                         size_t[], fmi3Binary[], size_t) {
  // The sizes and values are not looked at, as no reference gets past the type check.
  return no_variables(instance, "fmi3GetBinary", "Binary", valueReferences, nValueReferences);
}

fmi3Status fmi3SetBinary(fmi3Instance instance, const fmi3ValueReference valueReferences[], size_t nValueReferences,
                         const size_t[], const fmi3Binary[], size_t) {
  return no_variables(instance, "fmi3SetBinary", "Binary", valueReferences, nValueReferences);
}

fmi3Status fmi3GetClock(fmi3Instance instance, const fmi3ValueReference valueReferences[], size_t nValueReferences,
                        fmi3Clock[]) {
  return no_variables(instance, "fmi3GetClock", "Clock", valueReferences, nValueReferences);
}

fmi3Status fmi3SetClock(fmi3Instance instance, const fmi3ValueReference valueReferences[], size_t nValueReferences,
                        const fmi3Clock[]) {
  // With no references this returns fmi3OK, unlike the interval and shift functions, which fail
  // whatever they are given.
  return no_variables(instance, "fmi3SetClock", "Clock", valueReferences, nValueReferences);
}

}  // extern "C"

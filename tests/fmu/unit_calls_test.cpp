// Calls the unit refuses: each unsupported function of the interface, the
// interface types other than Co-Simulation, event mode, and values of a
// type, a count or a causality that does not fit. Each is fmi3Error (or no
// instance) with a message that names the function.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/fmu_unit.h"

using namespace testing_support;

namespace {

// Exports and unpacks an encoder unit for each test, loads its binary and initialises one
// instance. The tests then call the binary's functions directly through FMI and judge a refusal by
// the returned status and the message that reached the logger. A checked call on the shared
// instance starts from a cleared log, so a line left by an earlier call cannot be taken for its
// own. Two of the tests end with ordinary calls on the same instance, to show that the refusals
// before them did it no harm.
class UnitCalls : public ::testing::Test {
 protected:
  // Each object is built from the one before it, so this order is fixed: the binary needs the
  // unpacked unit, and the instance needs the binary.
  void SetUp() override {
    unit_ = std::make_unique<UnpackedUnit>(export_unit(folder_, "encoder", {"Brimlow", "7"}));
    binary_ = std::make_unique<UnitBinary>(*unit_);
    instance_ = std::make_unique<UnitInstance>(*binary_);
    // A step is refused before initialisation, so without this the closing step of the first test
    // would fail for a reason that has nothing to do with the refused calls.
    instance_->initialise();
  }
  // The call's status, and the one message it logged.
  std::pair<fmi3Status, std::string> refusal(const std::function<fmi3Status(fmi3Instance)>& call) {
    // Drops what initialisation or an earlier call logged, so that a count of one below means one
    // message from this call.
    instance_->log.clear();
    fmi3Status s = call(instance_->handle());
    // With no message or several, the text becomes a count such as "<0 lines>". It can match no
    // expected prefix, so the test fails and its output says how many lines came.
    return {s, instance_->log.size() == 1 ? instance_->log[0].message : "<" + std::to_string(instance_->log.size()) + " lines>"};
  }
  // Members are destroyed in reverse order: the instance goes before the binary whose functions it
  // uses, and the folder goes last. Keep the declarations in this order.
  ScratchFolder folder_;
  std::unique_ptr<UnpackedUnit> unit_;
  std::unique_ptr<UnitBinary> binary_;
  std::unique_ptr<UnitInstance> instance_;
};

TEST_F(UnitCalls, UnsupportedFunctionsAreErrorsThatSayWhy) {
  const UnitBinary& b = *binary_;
  // Value reference 1 is a variable the unit has (frameIn in the last test), so a refusal cannot
  // be put down to an unknown reference.
  fmi3ValueReference vr = 1;
  // These arrays give the pointer arguments real storage, large enough for the furthest element
  // passed, such as f + 4 or u + 1.
  double d[4] = {};
  uint64_t u[4] = {};
  size_t n = 0;
  fmi3Boolean f[6] = {};
  fmi3IntervalQualifier q[2] = {};
  fmi3DependencyKind kind[2] = {};
  int32_t order = 1;
  struct Case {
    const char* name;
    // The lambdas capture the locals above by reference, so the table can be used only while this
    // test body runs.
    std::function<fmi3Status(fmi3Instance)> call;
  } cases[] = {
      {"fmi3EnterEventMode", [&](fmi3Instance i) { return FMI(b, fmi3EnterEventMode)(i); }},
      {"fmi3EnterStepMode", [&](fmi3Instance i) { return FMI(b, fmi3EnterStepMode)(i); }},
      {"fmi3EvaluateDiscreteStates", [&](fmi3Instance i) { return FMI(b, fmi3EvaluateDiscreteStates)(i); }},
      {"fmi3UpdateDiscreteStates", [&](fmi3Instance i) { return FMI(b, fmi3UpdateDiscreteStates)(i, f, f + 1, f + 2, f + 3, f + 4, d); }},
      {"fmi3GetNumberOfVariableDependencies", [&](fmi3Instance i) { return FMI(b, fmi3GetNumberOfVariableDependencies)(i, vr, &n); }},
      {"fmi3GetVariableDependencies", [&](fmi3Instance i) { return FMI(b, fmi3GetVariableDependencies)(i, vr, &n, &vr, &n, kind, 0); }},
      {"fmi3GetDirectionalDerivative", [&](fmi3Instance i) { return FMI(b, fmi3GetDirectionalDerivative)(i, &vr, 1, &vr, 1, d, 1, d, 1); }},
      {"fmi3GetAdjointDerivative", [&](fmi3Instance i) { return FMI(b, fmi3GetAdjointDerivative)(i, &vr, 1, &vr, 1, d, 1, d, 1); }},
      {"fmi3GetOutputDerivatives", [&](fmi3Instance i) { return FMI(b, fmi3GetOutputDerivatives)(i, &vr, 1, &order, d, 1); }},
      {"fmi3EnterConfigurationMode", [&](fmi3Instance i) { return FMI(b, fmi3EnterConfigurationMode)(i); }},
      {"fmi3ExitConfigurationMode", [&](fmi3Instance i) { return FMI(b, fmi3ExitConfigurationMode)(i); }},
      {"fmi3GetIntervalDecimal", [&](fmi3Instance i) { return FMI(b, fmi3GetIntervalDecimal)(i, &vr, 1, d, q); }},
      {"fmi3GetIntervalFraction", [&](fmi3Instance i) { return FMI(b, fmi3GetIntervalFraction)(i, &vr, 1, u, u + 1, q); }},
      {"fmi3GetShiftDecimal", [&](fmi3Instance i) { return FMI(b, fmi3GetShiftDecimal)(i, &vr, 1, d); }},
      {"fmi3GetShiftFraction", [&](fmi3Instance i) { return FMI(b, fmi3GetShiftFraction)(i, &vr, 1, u, u + 1); }},
      {"fmi3SetIntervalDecimal", [&](fmi3Instance i) { return FMI(b, fmi3SetIntervalDecimal)(i, &vr, 1, d); }},
      {"fmi3SetIntervalFraction", [&](fmi3Instance i) { return FMI(b, fmi3SetIntervalFraction)(i, &vr, 1, u, u + 1); }},
      {"fmi3SetShiftDecimal", [&](fmi3Instance i) { return FMI(b, fmi3SetShiftDecimal)(i, &vr, 1, d); }},
      {"fmi3SetShiftFraction", [&](fmi3Instance i) { return FMI(b, fmi3SetShiftFraction)(i, &vr, 1, u, u + 1); }},
      {"fmi3SetTime", [&](fmi3Instance i) { return FMI(b, fmi3SetTime)(i, 1.0); }},
      {"fmi3GetNumberOfContinuousStates", [&](fmi3Instance i) { return FMI(b, fmi3GetNumberOfContinuousStates)(i, &n); }},
      {"fmi3ActivateModelPartition", [&](fmi3Instance i) { return FMI(b, fmi3ActivateModelPartition)(i, vr, 0.0); }},
  };
  // All the calls go to one instance in turn. If one of them put it in an error state, the step
  // after the loop would be refused.
  for (const Case& c : cases) {
    auto [status, message] = refusal(c.call);
    EXPECT_EQ(status, fmi3Error) << c.name;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test: 0
    // on a match, npos otherwise. The reason that follows the prefix is left open.
    EXPECT_EQ(message.rfind(std::string(c.name) + ": not supported: ", 0), 0u) << c.name << ": " << message;
  }
  EXPECT_EQ(instance_->step(0, 1), fmi3OK) << "a refused call leaves the instance as it was";
}

TEST_F(UnitCalls, OnlyCoSimulationWithoutEventModeIsInstantiated) {
  // A refused instantiation returns no instance that could keep a log, so this test collects the
  // messages itself and passes the vector as the environment.
  std::vector<LogLine> log;
  // The lambda captures nothing, which lets it convert to the plain function pointer the interface
  // takes. The vector therefore has to come back through env.
  auto keep = [](fmi3InstanceEnvironment env, fmi3Status s, fmi3String c, fmi3String m) {
    static_cast<std::vector<LogLine>*>(env)->push_back({s, c, m});
  };
  // FMI 3.0 expects the resource path to end with its separator, hence the last slash.
  std::string resources = unit_->dir + "/resources/";
  // The name, token and path are the unit's own, which leaves the third boolean, eventModeUsed, as
  // the ground for refusal. The boolean before it, loggingOn, is false in all three
  // instantiations, yet each one's message is still expected.
  EXPECT_EQ(FMI(*binary_, fmi3InstantiateCoSimulation)("x", unit_->token.c_str(), resources.c_str(), false, false, true,
                                                       false, nullptr, 0, &log, keep, nullptr),
            nullptr);
  EXPECT_EQ(FMI(*binary_, fmi3InstantiateModelExchange)("x", unit_->token.c_str(), resources.c_str(), false, false, &log, keep),
            nullptr);
  EXPECT_EQ(FMI(*binary_, fmi3InstantiateScheduledExecution)("x", unit_->token.c_str(), resources.c_str(), false, false,
                                                             &log, keep, nullptr, nullptr, nullptr),
            nullptr);
  // One message for each call, in call order. The assertion ends the test before the indexing
  // below could run past the end of the log.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_NE(log[0].message.find("event mode is not supported"), std::string::npos) << log[0].message;
  EXPECT_NE(log[1].message.find("fmi3InstantiateModelExchange: not supported"), std::string::npos) << log[1].message;
  EXPECT_NE(log[2].message.find("fmi3InstantiateScheduledExecution: not supported"), std::string::npos) << log[2].message;
  // The version is asked without any instance, so it has to work even after three failed
  // instantiations.
  EXPECT_STREQ(FMI(*binary_, fmi3GetVersion)(), "3.0");
}

TEST_F(UnitCalls, ValuesOfAnotherTypeCountOrCausalityAreRefusedWhole) {
  const UnitBinary& b = *binary_;
  // Time holds one value and frameIn 33, so 34 is the right count for both together. The first
  // case passes 32 for frameIn alone and is refused for its count.
  double values[34] = {};
  uint8_t bytes[33] = {};
  int32_t ints[1] = {};
  // Reference 0 is time, which may be read but not set. In both it stands beside the settable
  // frameIn, so a set of the pair must be refused as a whole.
  fmi3ValueReference input = 1, output = 2, none = 9, both[2] = {0, 1};
  struct Case {
    std::function<fmi3Status(fmi3Instance)> call;
    const char* message;
  } cases[] = {
      {[&](fmi3Instance i) { return FMI(b, fmi3SetFloat64)(i, &input, 1, values, 32); },
       "fmi3SetFloat64: the value references name 33 values, not 32"},
      {[&](fmi3Instance i) { return FMI(b, fmi3SetFloat64)(i, &output, 1, values, 33); },
       "fmi3SetFloat64: frameOut is an output; only inputs can be set"},
      {[&](fmi3Instance i) { return FMI(b, fmi3SetFloat64)(i, both, 2, values, 34); },
       "fmi3SetFloat64: time is the unit's independent variable; it cannot be set"},
      {[&](fmi3Instance i) { return FMI(b, fmi3GetUInt8)(i, &input, 1, bytes, 33); },
       "fmi3GetUInt8: variable frameIn (value reference 1) is Float64, not UInt8"},
      {[&](fmi3Instance i) { return FMI(b, fmi3GetFloat64)(i, &none, 1, values, 1); },
       "fmi3GetFloat64: the unit has no variable with value reference 9"},
      {[&](fmi3Instance i) { return FMI(b, fmi3GetInt32)(i, &input, 1, ints, 1); },
       "fmi3GetInt32: variable frameIn (value reference 1) is Float64, not Int32"},
      {[&](fmi3Instance i) {
         fmi3String c = "logEverything";
         return FMI(b, fmi3SetDebugLogging)(i, true, 1, &c);
       },
       "fmi3SetDebugLogging: no log category 'logEverything'; the unit has logStatusError and logStatusWarning"},
  };
  for (const Case& c : cases) {
    instance_->log.clear();
    EXPECT_EQ(c.call(instance_->handle()), fmi3Error) << c.message;
    // The message is read by index on the next line, so a log of any other length has to end the
    // test here.
    ASSERT_EQ(instance_->log.size(), 1u) << c.message;
    EXPECT_EQ(instance_->log[0].message, c.message);
  }
  // Time and an input together, read back as they were set: none of the refused sets wrote anything.
  double got[34] = {-1};
  // The same pair and count that fmi3SetFloat64 refused is accepted here, because reading time is
  // allowed.
  ASSERT_EQ(FMI(b, fmi3GetFloat64)(instance_->handle(), both, 2, got, 34), fmi3OK);
  for (double v : got) EXPECT_EQ(v, 0);
  // The same function refused frameIn above for its type. With a count of zero there is no
  // variable to compare, and the null pointer is accepted.
  EXPECT_EQ(FMI(b, fmi3GetInt32)(instance_->handle(), nullptr, 0, ints, 0), fmi3OK) << "no value references, nothing to refuse";
}

}  // namespace

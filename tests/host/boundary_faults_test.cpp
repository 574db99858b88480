// Every misuse that the host catches at its boundary, one row each: the
// misuse is made, the host refuses it with a fault that names the call,
// and nothing is left alive. The rows run alike in the optimised and the
// sanitizer builds; a destroyed value or block record is caught by the
// host itself, not only by the sanitizer.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/arrays/host_inspect.h"
#include "host/block/block_record.h"
#include "host/mex/mex_call.h"
#include "mex_services.h"
#include "mx_array.h"
#include "tests/support/module_fixture.h"

namespace {

// What a row made, destroyed after the row whether or not it faulted.
struct Made {
  // Values the row itself has to destroy. A value already stored in a struct or cell stays out of
  // this list, since its holder destroys it.
  std::vector<mxArray*> arrays;
  std::vector<SimStruct*> blocks;
  // Lists the value before handing it back, so a row can create its argument inside the call that
  // faults and the value is still destroyed afterwards.
  mxArray* array(mxArray* a) {
    arrays.push_back(a);
    return a;
  }
  // With no arguments the record has one input port and two output ports. The port rows below
  // count on this: output port 2 is the first one past the end, and their fault texts say "of 2"
  // and "of 1".
  SimStruct* block(std::vector<host::PortSpec> inputs = {{SS_UINT8, 4, true}},
                   std::vector<host::PortSpec> outputs = {{SS_DOUBLE, 1, true}, {SS_DOUBLE, 2, true}}) {
    blocks.push_back(host::create_block("M/S/C", "Brimlow", 5, std::move(inputs), std::move(outputs)));
    return blocks.back();
  }
  // Destructors are noexcept by default, so a fault thrown in here would end the whole test
  // program. Both lists may therefore hold just live values that no holder owns, and live block
  // records.
  ~Made() {
    for (mxArray* a : arrays) mxDestroyArray(a);
    for (SimStruct* S : blocks) host::destroy_block(S);
  }
};

// A value destroyed at once: its pointer is stale from then on.
mxArray* destroyed_value() {
  mxArray* a = mxCreateDoubleScalar(1);
  mxDestroyArray(a);
  // The address is good for one thing, being handed to a host call that has to refuse it. It must
  // not go into Made, whose destructor would destroy it a second time.
  return a;
}

// The block counterpart of destroyed_value: a record without ports, destroyed before its address
// is returned, so it must stay out of Made::blocks as well.
SimStruct* destroyed_block() {
  SimStruct* S = host::create_block("M/S/Gone", "Brimlow", 5, {}, {});
  host::destroy_block(S);
  return S;
}

// One row of the table. The name also becomes part of the test's name, so it has to stay distinct
// after its punctuation is replaced.
struct FaultCase {
  const char* name;
  // Does the misuse. Whatever must outlive the fault is registered with the Made it receives; rows
  // that leave nothing behind ignore the argument.
  std::function<void(Made&)> misuse;
  const char* fault;  // a part of the fault's text
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name where it
// would otherwise dump the bytes of the struct.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// Two field names, so a struct made from them has fields 0 and 1. The rows use number 2 and the
// name "c" as the nearest ones it lacks.
const char* kNames[] = {"a", "b"};
double not_a_value[4] = {};  // memory the host never made a value of

// The expected texts are fragments. Where a message goes on with an address, the fragment stops at
// "0x", because the digits differ from run to run. Several index rows use the count itself as the
// index, so a check written with <= where < is meant would show up.
const FaultCase kFaults[] = {
    // array values that are not live
    {"no value", [](Made&) { mxGetM(nullptr); }, "mxGetM: no array value"},
    {"a destroyed value read", [](Made&) { mxGetPr(destroyed_value()); }, "mxGetPr: 0x"},
    {"a value destroyed twice", [](Made&) { mxDestroyArray(destroyed_value()); }, "is not a live array value"},
    {"a value used after many others came and went",
     [](Made&) {
       // The stale pointer is taken first, and then a thousand values are made and destroyed one
       // at a time. The allocator may hand the old address out again meanwhile, but none of those
       // values is alive when the stale one is read, so the read still has to fault.
       mxArray* stale = destroyed_value();
       for (int i = 0; i < 1000; ++i) mxDestroyArray(mxCreateDoubleMatrix_730(1, 3, mxREAL));
       mxGetScalar(stale);
     },
     "mxGetScalar: 0x"},
    {"an element of a destroyed struct",
     [](Made&) {
       // Not registered with Made, because the row destroys the struct itself. Its value v goes
       // with it, and the later read of v shows that destroying a holder ends the values inside.
       mxArray* s = mxCreateStructMatrix_730(1, 1, 2, kNames);
       mxArray* v = mxCreateDoubleScalar(2);
       mxSetField_730(s, 0, "a", v);
       mxDestroyArray(s);
       mxGetScalar(v);
     },
     "is not a live array value"},
    {"memory that never was a value", [](Made&) { mxGetN(reinterpret_cast<mxArray*>(not_a_value)); },
     "is not a live array value"},
    {"a value one word into a live one",
     [](Made& m) { mxIsChar(reinterpret_cast<mxArray*>(reinterpret_cast<char*>(m.array(mxCreateString("x"))) + 8)); },
     "is not a live array value"},
    {"a block record taken for a value", [](Made& m) { mxGetClassID(reinterpret_cast<mxArray*>(m.block())); },
     "is not a live array value"},
    // ownership
    {"a value destroyed while a struct owns it",
     [](Made& m) {
       mxArray* s = m.array(mxCreateStructMatrix_730(1, 1, 2, kNames));
       // Left unregistered on purpose: once stored, v is destroyed through s. If Made listed it
       // too, its destructor would destroy v twice and throw.
       mxArray* v = mxCreateDoubleScalar(2);
       mxSetField_730(s, 0, "b", v);
       mxDestroyArray(v);
     },
     "belongs to a struct or cell; destroy its holder instead"},
    {"a value given to a second holder",
     [](Made& m) {
       // The first holder keeps v when the second store is refused, so v is still destroyed
       // exactly once, together with c. Both cells are registered because both outlive the fault.
       mxArray* c = m.array(mxCreateCellMatrix_700(1, 2));
       mxArray* v = mxCreateDoubleScalar(2);
       mxSetCell_700(c, 0, v);
       mxSetCell_700(m.array(mxCreateCellMatrix_700(1, 1)), 0, v);
     },
     "belongs to another struct or cell already"},
    {"a cell holding itself",
     [](Made& m) {
       // The cell is live, has no holder and index 0 exists, so nothing but the attempt to hold
       // itself is left to refuse.
       mxArray* c = m.array(mxCreateCellMatrix_700(1, 1));
       mxSetCell_700(c, 0, c);
     },
     "cannot hold itself"},
    {"an owned value made persistent",
     [](Made& m) {
       // The value already has a holder whose destruction ends it, and the persistence request is
       // refused on that ground. It stays in c and is destroyed with it.
       mxArray* c = m.array(mxCreateCellMatrix_700(1, 1));
       mxArray* v = mxCreateDoubleScalar(2);
       mxSetCell_700(c, 0, v);
       mexMakeArrayPersistent(v);
     },
     "mexMakeArrayPersistent: the value belongs to a struct or cell"},
    // array indices and kinds
    {"a cell element past the end", [](Made& m) { mxGetCell_700(m.array(mxCreateCellMatrix_700(1, 2)), 2); },
     "mxGetCell: element 2 of a cell array of 2"},
    {"a cell element set past the end",
     [](Made& m) { mxSetCell_700(m.array(mxCreateCellMatrix_700(2, 1)), 5, nullptr); },
     "mxSetCell: element 5 of a cell array of 2"},
    {"a struct element past the end",
     [](Made& m) { mxGetFieldByNumber_730(m.array(mxCreateStructMatrix_730(1, 2, 2, kNames)), 2, 0); },
     "mxGetFieldByNumber: element 2 of a struct array of 2"},
    {"a field number the struct lacks",
     [](Made& m) { mxSetFieldByNumber_730(m.array(mxCreateStructMatrix_730(1, 1, 2, kNames)), 0, 2, nullptr); },
     "mxSetFieldByNumber: no field 2"},
    {"a field name the struct lacks",
     [](Made& m) { mxSetField_730(m.array(mxCreateStructMatrix_730(1, 1, 2, kNames)), 0, "c", nullptr); },
     "mxSetField: the struct has no field \"c\""},
    {"a cell element of a number", [](Made& m) { mxGetCell_700(m.array(mxCreateDoubleScalar(1)), 0); },
     "mxGetCell: the value is not a cell array"},
    {"a field of a number", [](Made& m) { mxGetFieldByNumber_730(m.array(mxCreateDoubleScalar(1)), 0, 0); },
     "mxGetFieldByNumber: the value is not a struct"},
    {"a numeric matrix of cells", [](Made&) { mxCreateNumericMatrix_730(1, 1, mxCELL_CLASS, mxREAL); },
     "mxCreateNumericMatrix: class 1 is not numeric"},
    // block records that are not live
    {"a destroyed block record", [](Made&) { ssGetPath(destroyed_block()); }, "ssGetPath: 0x"},
    {"a block record destroyed twice", [](Made&) { host::destroy_block(destroyed_block()); },
     "destroy_block: 0x"},
    {"a value taken for a block record",
     [](Made& m) { ssGetNumInputPorts(reinterpret_cast<SimStruct*>(m.array(mxCreateDoubleScalar(1)))); },
     "ssGetNumInputPorts: 0x"},
    {"no block record", [](Made&) { ssGetT(nullptr); }, "ssGetT: no block record"},
    // block record indices
    {"an output port past the last", [](Made& m) { ssGetOutputPortSignal(m.block(), 2); },
     "ssGetOutputPortSignal: output port 2 of 2"},
    {"a negative input port", [](Made& m) { ssGetInputPortWidth(m.block(), -1); },
     "ssGetInputPortWidth: input port -1 of 1"},
    {"a work vector past the last",
     [](Made& m) {
       // A count of 2 makes indices 0 and 1 valid, so 2 is the first index past the end.
       SimStruct* S = m.block();
       ssSetNumDWork(S, 2);
       ssGetDWorkWidth(S, 2);
     },
     "ssGetDWorkWidth: work vector 2 of 2"},
    {"a work vector before the block starts",
     [](Made& m) {
       // The count is set so that index 0 passes the range check. The fault then comes from the
       // storage, which nothing in this row has allocated.
       SimStruct* S = m.block();
       ssSetNumDWork(S, 1);
       ssGetDWork(S, 0);
     },
     "ssGetDWork: work vector 0 is not allocated before the block starts"},
    {"a work vector of no type",
     [](Made& m) {
       // The cast gets the type count through as if it were a type. The fault text shows its
       // value, 9, so the valid types end at 8.
       SimStruct* S = m.block();
       ssSetNumDWork(S, 1);
       ssSetDWorkDataType(S, 0, static_cast<DTypeId>(SS_TYPE_COUNT));
     },
     "ssSetDWorkDataType: type 9"},
    {"a work vector of no width",
     [](Made& m) {
       // The vector has to exist first, or the index would be refused before the width was looked
       // at.
       SimStruct* S = m.block();
       ssSetNumDWork(S, 1);
       ssSetDWorkWidth(S, 0, 0);
     },
     "ssSetDWorkWidth: width 0"},
    {"a negative work vector count", [](Made& m) { ssSetNumDWork(m.block(), -1); }, "ssSetNumDWork: -1 work vectors"},
    {"a method slot past the last", [](Made& m) { ssSetMethod(m.block(), SS_METHOD_LAST_SLOT + 1, nullptr); },
     "ssSetMethod: method slot 46 of 46"},
    {"a checksum past the fourth", [](Made& m) { ssSetChecksumVal(m.block(), 4, 1); },
     "ssSetChecksumVal: checksum 4 of 4"},
    {"a run-time parameter the block lacks", [](Made& m) { ssGetRunTimeParamFlags(m.block(), 0); },
     "ssGetRunTimeParamFlags: parameter 0 of 0"},
};

class BoundaryFault : public ::testing::TestWithParam<FaultCase> {
 protected:
  // The test body catches std::logic_error, so faults have to arrive as exceptions before any row
  // runs.
  void SetUp() override { testing_support::install_throwing_fault_handler(); }
};

TEST_P(BoundaryFault, IsCaughtAndNamesTheCall) {
  // Taken before the row makes anything, and compared at the end once Made has cleaned up.
  size_t live = host_live_arrays();
  std::string fault;
  {
    // Declared outside the try block, so it survives the unwinding. The fault's text is copied
    // first, and the row's values are destroyed when the enclosing scope closes.
    Made made;
    try {
      // A misuse that goes through leaves the fault text empty. The search below then finds
      // nothing and the row fails, so no separate check for a missing fault is needed.
      GetParam().misuse(made);
    } catch (const std::logic_error& e) {
      fault = e.what();
    }
  }
  EXPECT_NE(fault.find(GetParam().fault), std::string::npos) << "fault: \"" << fault << "\"";
  // Fails if the refused call left a value behind, or if the row and the host disagree about who
  // had to destroy one.
  EXPECT_EQ(host_live_arrays(), live);
}

// Turns the row's name into a legal test name by replacing each character that is not a letter or
// digit: "a destroyed value read" becomes "a_destroyed_value_read". The cast matters because
// isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Host, BoundaryFault, ::testing::ValuesIn(kFaults), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
});

// The block road refuses a call whose block record is not live, with the
// call's own error rather than a fault, since the caller is outside.
TEST(BoundaryFaultRoad, ABlockMethodCallWithoutALiveBlockRecordEnds) {
  testing_support::install_throwing_fault_handler();
  sim::Module& m = testing_support::shared_module();
  size_t live = host_live_arrays();
  mxArray* flag = mxCreateDoubleScalar(SS_METHOD_OUTPUTS);
  mxArray* empty = mxCreateDoubleMatrix_730(0, 0, mxREAL);
  const mxArray* prhs[4] = {empty, empty, empty, flag};
  mxArray* stale = reinterpret_cast<mxArray*>(destroyed_block());
  // Three kinds of wrong record: a block already destroyed, a live value that is no block, and
  // memory the host did not make. Each has to end in the same error text.
  for (mxArray* record : {stale, empty, reinterpret_cast<mxArray*>(not_a_value)}) {
    mxArray* plhs[1] = {record};
    EXPECT_EQ(host::call_mex_function(m.entry(), -1, plhs, 4, prhs).error(),
              "A block method call needs the block record in plhs[0].");
  }
  mxArray* plhs[1] = {reinterpret_cast<mxArray*>(destroyed_block())};
  // Here the flag is stale as well as the record. The expected result is a fault about the value
  // rather than the plhs[0] error, so the flag has to be read before the record is refused.
  const mxArray* stale_flag[4] = {empty, empty, empty, destroyed_value()};
  try {
    // The fault leaves the call as an exception and is not folded into the outcome's error text,
    // unlike the refusals in the loop above.
    host::call_mex_function(m.entry(), -1, plhs, 4, stale_flag);
    ADD_FAILURE() << "a destroyed flag value was read";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("is not a live array value"), std::string::npos) << e.what();
  }
  mxDestroyArray(flag);
  // This value was also passed as plhs[0] in the loop. It has to be still alive here, as a refused
  // call must not destroy what it was given.
  mxDestroyArray(empty);
  EXPECT_EQ(host_live_arrays(), live);
}

// A block whose work vectors are not those its chart declares: the step
// stops before the chart reads or writes any of them.
class BoundaryFaultStep : public testing_support::ModuleTest {};

TEST_F(BoundaryFaultStep, AWorkVectorOfAnotherWidthStopsTheStep) {
  sim::Block& block = engine().add_block(testing_support::chart_block("Brimlow", 6));
  engine().start();
  SimStruct* S = block.record();
  // Changed after the engine has started, so the start still works with the declared widths.
  // Allocating again afterwards makes the storage agree with the new width, which leaves the
  // mismatch with the chart as the one thing wrong.
  ssSetDWorkWidth(S, 4, 79);  // the partial frame, one byte short
  host::allocate_work_vectors(S);
  std::string error = testing_support::simulation_error_of([&] { engine().step(); });
  // The message has to name the vector, the block's path and the chart. The second search pins the
  // width that was found, and the text between the two fragments is left open.
  EXPECT_NE(error.find("Work vector 4 of block 'Model/Subsystem/Chart' (chart 6 of Brimlow)"), std::string::npos)
      << error;
  EXPECT_NE(error.find("of width 79; the chart expects"), std::string::npos) << error;
}

}  // namespace

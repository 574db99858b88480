// An importer of FMI 3.0 co-simulation units, written for the tests and
// knowing nothing of this project but the interface's functions: it reads
// an unpacked unit's modelDescription.xml, loads its binary, and steps it
// over input records, as any importer would.
//
//   fmu_importer DIR --in FILE --out FILE [--restart-at N]
//
// A record holds every input variable's values in value-reference order
// (Float64 as 8 little-endian bytes, UInt8 as bytes); after each step the
// outputs are written the same way. With --restart-at N the importer saves
// the state after N steps, serializes it, frees the instance, and resumes
// in a new instance from the deserialized state. Once instantiated it lists
// the shared objects the process has loaded, one "loaded: PATH" line each on
// standard error. Exit status 0, 1 when a call fails, 2 for a usage error.
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "fmu/fmi3_functions.h"

namespace {

// Drives one co-simulation unit from its description to an output file. The description supplies
// the binary's name, the token, the step size and the variable lists, and those lists fix the
// layout of input and output records. Functions resolves the interface from the loaded binary, and
// Session makes the calls on one instance at a time: instantiate, initialise, then inputs, step
// and outputs for a record, and finally end. A restart swaps in a second instance that is restored
// instead of initialised. A failing call becomes an exception that main turns into exit status 1.
struct Variable {
  fmi3ValueReference vr;
  bool bytes;  // UInt8, else Float64
  size_t elements;
};

struct Description {
  std::string identifier, token;
  double step_size = 1;
  std::vector<Variable> inputs, outputs;
};

Description read_description(const std::string& dir) {
  pugi::xml_document doc;
  // The pugixml result is false both for a file that cannot be opened and for one that does not
  // parse.
  if (!doc.load_file((dir + "/modelDescription.xml").c_str())) throw std::runtime_error("no modelDescription.xml");
  pugi::xml_node root = doc.child("fmiModelDescription");
  Description d;
  // Missing nodes and attributes in pugixml are empty handles, so this chain gives an empty string
  // instead of crashing.
  d.identifier = root.child("CoSimulation").attribute("modelIdentifier").value();
  d.token = root.attribute("instantiationToken").value();
  d.step_size = root.child("DefaultExperiment").attribute("stepSize").as_double(1);
  for (pugi::xml_node v : root.child("ModelVariables").children()) {
    std::string type = v.name(), causality = v.attribute("causality").value();
    // A variable without Dimension children is a scalar of one element; dimensions 3 and 2 give 6.
    size_t n = 1;
    for (pugi::xml_node dim : v.children("Dimension")) n *= dim.attribute("start").as_ullong();
    Variable var{v.attribute("valueReference").as_uint(), type == "UInt8", n};
    // Both lists keep document order, which is the order set_inputs and write_outputs walk a
    // record. Variables of other causalities are dropped.
    if (causality == "input") d.inputs.push_back(var);
    if (causality == "output") d.outputs.push_back(var);
  }
  return d;
}

// The interface's functions, looked up by name in the unit's binary.
struct Binary {
  void* handle = nullptr;
  template <class F>
  F get(const char* name) {
    // A missing symbol throws during construction, so a unit must export the state functions even
    // when no restart is asked for.
    void* f = dlsym(handle, name);
    if (!f) throw std::runtime_error(std::string("the binary has no ") + name);
    return reinterpret_cast<F>(f);
  }
// FMI_FUNCTION(fmi3DoStep) declares a member fmi3DoStep_ with the header's function type and looks
// up "fmi3DoStep". The decltype operand is not evaluated, so the importer needs no such function
// at link time.
#define FMI_FUNCTION(name) decltype(&name) name##_ = get<decltype(&name)>(#name)
  // RTLD_NOW makes unresolved symbols fail here rather than in the middle of a step. RTLD_LOCAL
  // keeps the unit's symbols out of global lookup, while dlsym still finds them through the
  // handle.
  explicit Binary(const std::string& path) : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!handle) throw std::runtime_error(std::string("cannot load ") + path + ": " + dlerror());
  }
};

// The members' initialisers run after the Binary base is constructed, so the handle is already
// open when they call get.
struct Functions : Binary {
  using Binary::Binary;
  FMI_FUNCTION(fmi3InstantiateCoSimulation);
  FMI_FUNCTION(fmi3EnterInitializationMode);
  FMI_FUNCTION(fmi3ExitInitializationMode);
  FMI_FUNCTION(fmi3SetFloat64);
  FMI_FUNCTION(fmi3GetFloat64);
  FMI_FUNCTION(fmi3SetUInt8);
  FMI_FUNCTION(fmi3GetUInt8);
  FMI_FUNCTION(fmi3DoStep);
  FMI_FUNCTION(fmi3GetFMUState);
  FMI_FUNCTION(fmi3SetFMUState);
  FMI_FUNCTION(fmi3FreeFMUState);
  FMI_FUNCTION(fmi3SerializedFMUStateSize);
  FMI_FUNCTION(fmi3SerializeFMUState);
  FMI_FUNCTION(fmi3DeserializeFMUState);
  FMI_FUNCTION(fmi3Terminate);
  FMI_FUNCTION(fmi3FreeInstance);
};
#undef FMI_FUNCTION

void log_message(fmi3InstanceEnvironment, fmi3Status status, fmi3String category, fmi3String message) {
  std::fprintf(stderr, "[%s %d] %s\n", category, static_cast<int>(status), message);
}

// Anything but fmi3OK throws, a warning included.
void check(fmi3Status status, const char* what) {
  if (status != fmi3OK) throw std::runtime_error(std::string(what) + " returned " + std::to_string(status));
}

// One Float64 scalar and four UInt8 elements make 8 + 4 = 12 bytes.
size_t record_bytes(const std::vector<Variable>& vars) {
  size_t n = 0;
  for (const Variable& v : vars) n += v.elements * (v.bytes ? 1 : 8);
  return n;
}

// Functions and Description are held by reference and must outlive the session. The instance is
// released by end(), not by a destructor, and time_ carries over from one instance to the next.
class Session {
 public:
  Session(const std::string& dir, Functions& f, const Description& d) : dir_(dir), f_(f), d_(d) {}
  void instantiate() {
    std::string resources = dir_ + "/resources/";
    // The four false values turn off visibility, debug logging, event mode and early return, which
    // is why step() has no events or shortened steps to handle.
    instance_ = f_.fmi3InstantiateCoSimulation_("importer", d_.token.c_str(), resources.c_str(), false, false, false,
                                                false, nullptr, 0, nullptr, log_message, nullptr);
    if (!instance_) throw std::runtime_error("fmi3InstantiateCoSimulation returned null");
  }
  void initialise() {
    // No tolerance and no stop time are given; the start time 0 matches the initial time_.
    check(f_.fmi3EnterInitializationMode_(instance_, false, 0, 0, false, 0), "fmi3EnterInitializationMode");
    check(f_.fmi3ExitInitializationMode_(instance_), "fmi3ExitInitializationMode");
  }
  void set_inputs(const unsigned char* record) {
    for (const Variable& v : d_.inputs) {
      if (v.bytes) check(f_.fmi3SetUInt8_(instance_, &v.vr, 1, record, v.elements), "fmi3SetUInt8");
      else {
        // A Float64 may begin at an unaligned offset, for instance after three UInt8 bytes, so its
        // bytes are copied into real doubles first.
        std::vector<double> values(v.elements);
        std::memcpy(values.data(), record, v.elements * 8);
        check(f_.fmi3SetFloat64_(instance_, &v.vr, 1, values.data(), v.elements), "fmi3SetFloat64");
      }
      record += v.elements * (v.bytes ? 1 : 8);
    }
  }
  void step() {
    fmi3Boolean event = false, stop = false, early = false;
    fmi3Float64 last = 0;
    // The true argument promises not to go back before the current point. A restart keeps to that,
    // since it restores the state saved at that very point.
    check(f_.fmi3DoStep_(instance_, time_, d_.step_size, true, &event, &stop, &early, &last), "fmi3DoStep");
    time_ += d_.step_size;
  }
  void write_outputs(std::string& out) {
    for (const Variable& v : d_.outputs) {
      std::vector<unsigned char> bytes(v.elements * (v.bytes ? 1 : 8));
      if (v.bytes) check(f_.fmi3GetUInt8_(instance_, &v.vr, 1, bytes.data(), v.elements), "fmi3GetUInt8");
      else {
        std::vector<double> values(v.elements);
        check(f_.fmi3GetFloat64_(instance_, &v.vr, 1, values.data(), v.elements), "fmi3GetFloat64");
        std::memcpy(bytes.data(), values.data(), bytes.size());
      }
      out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
  }
  // The state handle belongs to the instance and is freed before that instance goes; the returned
  // bytes are the importer's own and outlive it.
  std::vector<fmi3Byte> save() {
    fmi3FMUState state = nullptr;
    check(f_.fmi3GetFMUState_(instance_, &state), "fmi3GetFMUState");
    size_t size = 0;
    check(f_.fmi3SerializedFMUStateSize_(instance_, state, &size), "fmi3SerializedFMUStateSize");
    std::vector<fmi3Byte> bytes(size);
    check(f_.fmi3SerializeFMUState_(instance_, state, bytes.data(), size), "fmi3SerializeFMUState");
    check(f_.fmi3FreeFMUState_(instance_, &state), "fmi3FreeFMUState");
    return bytes;
  }
  // Works on an instance that was instantiated but not initialised, as the state replaces
  // initialisation. Setting a state does not release it, hence the free.
  void restore(const std::vector<fmi3Byte>& bytes) {
    fmi3FMUState state = nullptr;
    check(f_.fmi3DeserializeFMUState_(instance_, bytes.data(), bytes.size(), &state), "fmi3DeserializeFMUState");
    check(f_.fmi3SetFMUState_(instance_, state), "fmi3SetFMUState");
    check(f_.fmi3FreeFMUState_(instance_, &state), "fmi3FreeFMUState");
  }
  void end(bool terminate) {
    if (terminate) check(f_.fmi3Terminate_(instance_), "fmi3Terminate");
    f_.fmi3FreeInstance_(instance_);
    instance_ = nullptr;
  }
  double time_ = 0;

 private:
  std::string dir_;
  Functions& f_;
  const Description& d_;
  fmi3Instance instance_ = nullptr;
};

int list_loaded(dl_phdr_info* info, size_t, void*) {
  // The main program is listed with an empty name and is skipped. Returning 0 keeps the iteration
  // going.
  if (info->dlpi_name && *info->dlpi_name) std::fprintf(stderr, "loaded: %s\n", info->dlpi_name);
  return 0;
}

int run(const std::string& dir, const std::string& in_path, const std::string& out_path, long restart_at) {
  Description d = read_description(dir);
  Functions f(dir + "/binaries/x86_64-linux/" + d.identifier + ".so");
  std::ifstream in(in_path, std::ios::binary);
  std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), output;
  size_t bytes = record_bytes(d.inputs);
  Session s(dir, f, d);
  s.instantiate();
  dl_iterate_phdr(list_loaded, nullptr);
  s.initialise();
  long steps = 0;
  // Takes whole records and ignores a shorter tail: 25 bytes of 12-byte records make two steps.
  // With no inputs the size test would hold forever, so the steps == 0 condition limits the run to
  // one step.
  for (size_t at = 0; at + bytes <= input.size() && (bytes || steps == 0); at += bytes, ++steps) {
    // The default -1 matches no step, and 0 restarts right after initialisation. A number at or
    // beyond the record count causes no restart.
    if (steps == restart_at) {
      std::vector<fmi3Byte> state = s.save();
      double time = s.time_;
      s.end(false);
      s.instantiate();
      s.restore(state);
      s.time_ = time;
    }
    s.set_inputs(reinterpret_cast<const unsigned char*>(input.data()) + at);
    s.step();
    s.write_outputs(output);
  }
  s.end(true);
  // Opened after the last call has succeeded, so a failed run does not touch the output file.
  std::ofstream(out_path, std::ios::binary) << output;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir, in, out;
  long restart_at = -1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--in" && i + 1 < argc) in = argv[++i];
    else if (a == "--out" && i + 1 < argc) out = argv[++i];
    else if (a == "--restart-at" && i + 1 < argc) restart_at = std::stol(argv[++i]);
    else if (dir.empty()) dir = a;
    else return 2;
  }
  if (dir.empty() || in.empty() || out.empty()) {
    std::fprintf(stderr, "usage: fmu_importer DIR --in FILE --out FILE [--restart-at N]\n");
    return 2;
  }
  try {
    return run(dir, in, out, restart_at);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fmu_importer: %s\n", e.what());
    return 1;
  }
}

/*
 * Takes a co-simulation unit from export to stepping. The command line writes the archive, Python
 * unpacks it, and the XML description gives the identifier, token and variables that later calls
 * rely on. The identifier leads to the shared library, and an instance made from it is
 * initialised, fed raw input records, stepped and read out. Calls that must succeed throw with the
 * last logged message, while a step or a restore hands its status back for the test to judge.
 */
#include "tests/support/fmu_unit.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "tests/support/run_process.h"

namespace testing_support {

namespace {

namespace fs = std::filesystem;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void keep_line(fmi3InstanceEnvironment env, fmi3Status status, fmi3String category, fmi3String message) {
  // The environment is the address of the instance's log, given at instantiation. A null category
  // or message becomes an empty string, because std::string cannot be built from null.
  static_cast<std::vector<LogLine>*>(env)->push_back({status, category ? category : "", message ? message : ""});
}

// Everything but UInt8 is handled as 8-byte doubles: three elements take 3 bytes as UInt8, 24
// otherwise.
size_t value_bytes(const UnitVariable& v) { return v.elements * (v.type == "UInt8" ? 1 : 8); }

void expect_ok(fmi3Status status, const char* what, const std::vector<LogLine>& log) {
  // Anything but fmi3OK throws, a warning included.
  if (status == fmi3OK) return;
  std::string text = std::string(what) + " returned " + std::to_string(status);
  if (!log.empty()) text += ": " + log.back().message;
  throw std::runtime_error(text);
}

}  // namespace

ScratchFolder::ScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "brimlow-fmu-XXXXXX").string();
  // mkdtemp writes the real name over the X's in place, so pattern holds the folder's path
  // afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
  path = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  // The error_code form reports a failed removal without throwing, which a destructor must not do.
  fs::remove_all(path, ec);
}

std::string UnpackedUnit::description() const { return read_file(dir + "/modelDescription.xml"); }

UnpackedUnit export_unit(const ScratchFolder& folder, const std::string& name, const std::vector<std::string>& args) {
  UnpackedUnit u;
  u.archive = folder.path + "/" + name + ".fmu";
  u.dir = folder.path + "/" + name;
  std::vector<std::string> argv = {brimlow(), "export-fmu"};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.insert(argv.end(), {"-o", u.archive});
  ProcessResult e = run_process(argv);
  if (e.status != 0) throw std::runtime_error("export-fmu failed: " + e.err);
  ProcessResult x = run_process({"/usr/bin/python3", "-m", "zipfile", "-e", u.archive, u.dir});
  if (x.status != 0) throw std::runtime_error("the archive does not unpack: " + x.err);
  pugi::xml_document doc;
  doc.load_string(u.description().c_str());
  pugi::xml_node root = doc.child("fmiModelDescription");
  // pugixml gives an empty string or 0 for a missing node or attribute, so an incomplete
  // description does not fail here.
  u.identifier = root.child("CoSimulation").attribute("modelIdentifier").value();
  u.token = root.attribute("instantiationToken").value();
  u.step_size = root.child("DefaultExperiment").attribute("stepSize").as_double();
  return u;
}

std::vector<UnitVariable> unit_variables(const UnpackedUnit& unit) {
  pugi::xml_document doc;
  doc.load_string(unit.description().c_str());
  std::vector<UnitVariable> vars;
  for (pugi::xml_node v : doc.child("fmiModelDescription").child("ModelVariables").children()) {
    size_t n = 1;
    // The sizes multiply: dimensions of 2 and 3 give 6 elements, and a variable without dimensions
    // keeps 1.
    for (pugi::xml_node d : v.children("Dimension")) n *= d.attribute("start").as_ullong();
    vars.push_back({v.attribute("name").value(), v.name(), v.attribute("causality").value(),
                    v.attribute("valueReference").as_uint(), n});
  }
  return vars;
}

UnitBinary::UnitBinary(const UnpackedUnit& unit) : unit_(unit) {
  std::string path = unit.dir + "/binaries/x86_64-linux/" + unit.identifier + ".so";
  // RTLD_NOW makes an unresolved symbol fail here instead of in a later call. RTLD_LOCAL keeps the
  // names out of the global scope, as different units export the same fmi3 functions.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw std::runtime_error(std::string("cannot load the unit's binary: ") + dlerror());
}

UnitBinary::~UnitBinary() { dlclose(handle_); }

// Keeps a reference to the binary, which must outlive the instance. An empty token stands for the
// unit's own; another value lets a test try a token of its choice. A refused instantiation leaves
// a null handle without throwing, and initialise() reports it. The log's address goes to the unit,
// which is one reason the class cannot be copied.
UnitInstance::UnitInstance(const UnitBinary& binary, const std::string& token)
    : binary_(binary), variables_(unit_variables(binary.unit())) {
  std::string resources = binary.unit().dir + "/resources/";
  handle_ = FMI(binary, fmi3InstantiateCoSimulation)("test", (token.empty() ? binary.unit().token : token).c_str(),
                                                     resources.c_str(), false, false, false, false, nullptr, 0, &log,
                                                     keep_line, nullptr);
}

UnitInstance::~UnitInstance() { free(); }

void UnitInstance::free() {
  if (handle_) FMI(binary_, fmi3FreeInstance)(handle_);
  // Cleared so that the destructor, or a second call, does not free the instance again.
  handle_ = nullptr;
}

void UnitInstance::initialise(double start) {
  if (!handle_) throw std::runtime_error("instantiation failed: " + (log.empty() ? std::string() : log.back().message));
  // No tolerance and no stop time are given: each false marks the 0 beside it as unused.
  expect_ok(FMI(binary_, fmi3EnterInitializationMode)(handle_, false, 0, start, false, 0), "fmi3EnterInitializationMode", log);
  expect_ok(FMI(binary_, fmi3ExitInitializationMode)(handle_), "fmi3ExitInitializationMode", log);
}

fmi3Status UnitInstance::step(double point, double size) {
  fmi3Boolean event = true, stop = true, early = true;
  fmi3Float64 last = -1;
  // The four results of the step are dropped; only the status goes back.
  return FMI(binary_, fmi3DoStep)(handle_, point, size, false, &event, &stop, &early, &last);
}

// Inputs lie in the record without padding, and `at` moves on only for inputs. The record must
// hold all their bytes from `at` on.
void UnitInstance::set_inputs(const std::string& record, size_t at) {
  for (const UnitVariable& v : variables_) {
    if (v.causality != "input") continue;
    if (v.type == "UInt8") {
      expect_ok(FMI(binary_, fmi3SetUInt8)(handle_, &v.vr, 1, reinterpret_cast<const uint8_t*>(record.data() + at), v.elements),
                "fmi3SetUInt8", log);
    } else {
      // Copied into real doubles because the record's bytes need not be aligned: after a 3-byte
      // UInt8 input the next double starts at offset 3.
      std::vector<double> values(v.elements);
      std::memcpy(values.data(), record.data() + at, value_bytes(v));
      expect_ok(FMI(binary_, fmi3SetFloat64)(handle_, &v.vr, 1, values.data(), v.elements), "fmi3SetFloat64", log);
    }
    at += value_bytes(v);
  }
}

void UnitInstance::append_outputs(std::string& out) const {
  for (const UnitVariable& v : variables_) {
    if (v.causality != "output") continue;
    std::string bytes(value_bytes(v), '\0');
    if (v.type == "UInt8") {
      expect_ok(FMI(binary_, fmi3GetUInt8)(handle_, &v.vr, 1, reinterpret_cast<uint8_t*>(bytes.data()), v.elements),
                "fmi3GetUInt8", log);
    } else {
      std::vector<double> values(v.elements);
      expect_ok(FMI(binary_, fmi3GetFloat64)(handle_, &v.vr, 1, values.data(), v.elements), "fmi3GetFloat64", log);
      std::memcpy(bytes.data(), values.data(), bytes.size());
    }
    // Reached only when the get succeeded, so a failure adds nothing for its variable, though
    // earlier outputs stay in `out`.
    out += bytes;
  }
}

// The state is taken, measured, serialised into a buffer of that size and then freed, since the
// bytes no longer need it.
std::vector<uint8_t> UnitInstance::saved_state() {
  fmi3FMUState state = nullptr;
  expect_ok(FMI(binary_, fmi3GetFMUState)(handle_, &state), "fmi3GetFMUState", log);
  size_t size = 0;
  expect_ok(FMI(binary_, fmi3SerializedFMUStateSize)(handle_, state, &size), "fmi3SerializedFMUStateSize", log);
  std::vector<uint8_t> bytes(size);
  expect_ok(FMI(binary_, fmi3SerializeFMUState)(handle_, state, bytes.data(), size), "fmi3SerializeFMUState", log);
  expect_ok(FMI(binary_, fmi3FreeFMUState)(handle_, &state), "fmi3FreeFMUState", log);
  return bytes;
}

fmi3Status UnitInstance::restore(const std::vector<uint8_t>& bytes) {
  fmi3FMUState state = nullptr;
  fmi3Status s = FMI(binary_, fmi3DeserializeFMUState)(handle_, bytes.data(), bytes.size(), &state);
  // A refused deserialisation is an answer for the test, returned before any state is set.
  if (s != fmi3OK) return s;
  s = FMI(binary_, fmi3SetFMUState)(handle_, state);
  // Freed whether or not the unit accepted the state; the status returned is still that of
  // fmi3SetFMUState.
  expect_ok(FMI(binary_, fmi3FreeFMUState)(handle_, &state), "fmi3FreeFMUState", log);
  return s;
}

std::string block_output(const std::string& machine, const std::string& chart, const std::string& input) {
  ProcessResult r = run_process({brimlow(), "block", machine, chart}, input);
  if (r.status != 0) throw std::runtime_error("brimlow block failed: " + r.err);
  return r.out;
}

}  // namespace testing_support

// Co-simulation units as an importer meets them: exported by the command
// line into a folder of the test's own, unpacked by Python's zipfile, the
// binary loaded with dlopen and its functions called with a logger that
// keeps every line.
#pragma once

#include <dlfcn.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fmu/fmi3_functions.h"

namespace testing_support {

// A folder of its own, removed with everything in it at the end.
struct ScratchFolder {
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::string path;
};

// `brimlow export-fmu ARGS -o FOLDER/NAME.fmu`, unpacked into FOLDER/NAME.
struct UnpackedUnit {
  std::string archive, dir, identifier, token;
  double step_size = 0;
  std::string description() const;  // modelDescription.xml
};
UnpackedUnit export_unit(const ScratchFolder& folder, const std::string& name, const std::vector<std::string>& args);

struct LogLine {
  fmi3Status status;
  std::string category, message;
};

// The unit's binary, loaded as an importer loads it.
class UnitBinary {
 public:
  explicit UnitBinary(const UnpackedUnit& unit);
  ~UnitBinary();
  UnitBinary(const UnitBinary&) = delete;
  UnitBinary& operator=(const UnitBinary&) = delete;

  // The function by its name, with its type from the interface's header.
  template <class F>
  F* fn(const char* name) const {
    void* f = dlsym(handle_, name);
    if (!f) throw std::runtime_error(std::string("the binary exports no ") + name);
    return reinterpret_cast<F*>(f);
  }
  const UnpackedUnit& unit() const { return unit_; }

 private:
  UnpackedUnit unit_;
  void* handle_ = nullptr;
};
#define FMI(binary, name) (binary).fn<decltype(name)>(#name)

// The variables a unit's description lists, in value-reference order.
struct UnitVariable {
  std::string name, type, causality;
  fmi3ValueReference vr;
  size_t elements;
};
std::vector<UnitVariable> unit_variables(const UnpackedUnit& unit);

// One instance, instantiated with the unit's token and resource folder.
class UnitInstance {
 public:
  explicit UnitInstance(const UnitBinary& binary, const std::string& token = {});
  ~UnitInstance();
  UnitInstance(const UnitInstance&) = delete;
  UnitInstance& operator=(const UnitInstance&) = delete;

  fmi3Instance handle() const { return handle_; }
  const UnitBinary& binary() const { return binary_; }
  // Instantiation, then enter and exit of initialisation mode at `start`.
  void initialise(double start = 0);
  fmi3Status step(double point, double size);
  // The inputs in value-reference order, from one raw record; the outputs
  // appended as one raw record.
  void set_inputs(const std::string& record, size_t at = 0);
  void append_outputs(std::string& out) const;
  std::vector<uint8_t> saved_state();
  fmi3Status restore(const std::vector<uint8_t>& bytes);
  void free();  // the instance freed now rather than at the end of the scope
  std::vector<LogLine> log;

 private:
  const UnitBinary& binary_;
  std::vector<UnitVariable> variables_;
  fmi3Instance handle_ = nullptr;
};


// `brimlow block MACHINE CHART` over the raw input, its raw output.
std::string block_output(const std::string& machine, const std::string& chart, const std::string& input);

}  // namespace testing_support

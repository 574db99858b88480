// The entry of libbrimlow_fmu_export.so.
#include "sim/fmu/export_library.h"

// C linkage keeps the name unmangled; the static table outlives the call.
extern "C" const void* brimlow_fmu_export_library() {
  static constexpr fmu::ExportLibrary table{&fmu::model_description_xml, &fmu::write_archive};
  return &table;
}

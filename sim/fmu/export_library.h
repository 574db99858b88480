// The table of libbrimlow_fmu_export.so (sim/shipped_library.h): what of an
// export uses libzip and pugixml, the archive and modelDescription.xml. The
// library holds sim/fmu/archive.cpp and sim/fmu/model_description.cpp; a
// binary that loads it links sim/fmu/export_library_loader.cpp, one that
// does not links those two.
#pragma once

#include <string>
#include <vector>

#include "sim/fmu/archive.h"
#include "sim/fmu/model_description.h"

namespace fmu {

struct ExportLibrary {
  std::string (*description_xml)(const Unit& unit, const DescriptionNames& names);
  void (*write_archive)(const std::string& path, const std::vector<ArchiveEntry>& entries);
};

constexpr const char* kExportLibraryFile = "libbrimlow_fmu_export.so";
constexpr const char* kExportLibraryEntry = "brimlow_fmu_export_library";

}  // namespace fmu

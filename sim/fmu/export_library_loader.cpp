// The archive and modelDescription.xml in a binary that loads them from
// libbrimlow_fmu_export.so at its first export, so that a run that exports
// nothing never maps libzip, pugixml and what they pull in.
#include "sim/fmu/export_library.h"
#include "sim/shipped_library.h"

namespace fmu {

namespace {

const ExportLibrary& library() {
  static const ExportLibrary& table = sim::shipped_library<ExportLibrary>(
      kExportLibraryFile, kExportLibraryEntry, "writes the archive of a co-simulation unit");
  return table;
}

}  // namespace

std::string model_description_xml(const Unit& unit, const DescriptionNames& names) {
  return library().description_xml(unit, names);
}

void write_archive(const std::string& path, const std::vector<ArchiveEntry>& entries) {
  library().write_archive(path, entries);
}

}  // namespace fmu

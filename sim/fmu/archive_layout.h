// Where a unit's archive keeps what it holds; the exporter writes these
// names and the unit's binary finds its files by them.
#pragma once

namespace fmu {

constexpr const char* kModelDescriptionEntry = "modelDescription.xml";
// The binary and the host library it links, found beside it.
constexpr const char* kBinaryFolder = "binaries/x86_64-linux";
constexpr const char* kHostLibraryFile = "libbrimlow_host.so";
// What the binary loads at instantiation, from the resource folder.
constexpr const char* kResourcesFolder = "resources";
constexpr const char* kModuleFile = "Brimlow_sfun.mexa64";
constexpr const char* kModelFile = "model.json";
constexpr const char* kStatesFolder = "states";
// The unit's binary as the build makes it, beside the host library.
constexpr const char* kBuiltBinaryFile = "libbrimlow_fmu.so";

}  // namespace fmu

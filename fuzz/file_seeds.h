// Seeds of the fuzz targets that read files: snapshot files, model files,
// step records and serialized states of co-simulation units, each made by
// the product from real blocks of every chart.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzz {

void write_seed(const std::filesystem::path& folder, const std::string& name, const std::vector<uint8_t>& bytes);

void snapshot_file_seeds(const std::filesystem::path& folder);
void model_file_seeds(const std::filesystem::path& folder);
void record_seeds(const std::filesystem::path& folder);
void fmu_state_seeds(const std::filesystem::path& folder);

}  // namespace fuzz

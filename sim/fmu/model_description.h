// modelDescription.xml of a unit: the interface's version 3.0, the unit's
// names and token, what its Co-Simulation binary can do, the time between
// its steps, and one variable per port with the outputs' structure.
#pragma once

#include <string>

#include "sim/fmu/log_categories.h"
#include "sim/fmu/unit.h"

namespace fmu {

struct DescriptionNames {
  std::string model_name;        // "Brimlow 6"
  std::string description;       // what the unit does, in a few words
  std::string model_identifier;  // the binary's name, a C identifier
  std::string token;             // instantiation_token()
};

std::string model_description_xml(const Unit& unit, const DescriptionNames& names);

}  // namespace fmu

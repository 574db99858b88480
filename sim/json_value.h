// Array values as JSON that keeps class, size and every value exactly:
// doubles in their shortest exact form, NaN and infinities as the strings
// "NaN", "Inf" and "-Inf", texts as strings, structs and cells element by
// element.
#pragma once

#include <nlohmann/json.hpp>

#include "mx_array.h"

namespace sim {

nlohmann::ordered_json to_json(const mxArray* value);

}  // namespace sim

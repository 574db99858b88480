// Array values as JSON that keeps class, size and every value exactly:
// doubles in their shortest exact form, NaN and infinities as the strings
// "NaN", "Inf" and "-Inf", texts as strings, structs and cells element by
// element.
#pragma once

#include <nlohmann/json.hpp>

#include "mx_array.h"
#include "sim/array_value.h"

namespace sim {

nlohmann::ordered_json to_json(const ArrayValue& value);
// The same of a host value read as plain data (sim/array_value.h); null
// for no value.
nlohmann::ordered_json to_json(const mxArray* value);

}  // namespace sim

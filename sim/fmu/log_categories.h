// The log categories a unit's binary reports under, as its
// modelDescription.xml declares them.
#pragma once

namespace fmu {

constexpr const char* kLogError = "logStatusError";
constexpr const char* kLogWarning = "logStatusWarning";

}  // namespace fmu

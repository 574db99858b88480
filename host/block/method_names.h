// The block methods by name, as the S-function layer's flag table names
// them: "mdlOutputs" for flag 104.
#pragma once

namespace host {

// The method's name, or null for a flag that names no method.
const char* method_name(int flag);

}  // namespace host

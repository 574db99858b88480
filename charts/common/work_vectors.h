#pragma once

#include "charts/common/chart_spec.h"

namespace chart {

// Registers the chart's data work vectors from its encoded list: one work
// vector per element, of the element's "type" and the product of its "size".
void register_work_vectors(const ChartSpec& def, SimStruct* S);

// Stops when code generation registered other persistent variables than
// simulation does; acts only under code generation or external mode.
void check_persistent_variables(const ChartSpec& def, SimStruct* S);

}  // namespace chart

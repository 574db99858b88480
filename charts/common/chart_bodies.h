// The chart bodies: one per chart, each the chart's own script as a
// sequence of statements.
#pragma once

#include "charts/common/chart_step.h"

namespace chart {

void c5_Brimlow_body(const Step& step);  // frame decoder
void c6_Brimlow_body(const Step& step);  // stream frame assembler
void c7_Brimlow_body(const Step& step);  // value byte-order encoder
void c2_Marrowfield_body(const Step& step);  // cell measurement kernel

}  // namespace chart

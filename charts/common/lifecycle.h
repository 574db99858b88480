// The life of one chart instance, the same for every chart: the steps the
// dispatcher runs and the callbacks it puts in the chart info record.
#pragma once

#include "charts/common/chart_spec.h"

namespace chart {

void set_work_widths(const ChartSpec& chart_spec, SimStruct* S);
void start(const ChartSpec& chart_spec, SimStruct* S);
void process_parameters(const ChartSpec& chart_spec, SimStruct* S);

// Callbacks of the chart info record.
void on_initialize(void* instance);
void on_terminate(void* instance);
void on_enable(void* instance);
void on_disable(void* instance);
void on_ext_mode_exec(void* instance);
void on_write_rtw(SimStruct* S);
void gateway(void* instance, const ssStepTables* tables);

// The step record of one output step of the instance.
Step step_of(ChartInstance* chart);

}  // namespace chart

namespace chart {
template <const ChartSpec& Entry>
void set_work_widths_of(SimStruct* S) { set_work_widths(Entry, S); }
template <const ChartSpec& Entry>
void start_of(SimStruct* S) { start(Entry, S); }
}  // namespace chart

// The module's table of the four charts: each chart's definition with its
// machine, its body, the debugger's converters of its ports (of each
// port's type and width), its resolved functions and its own steps.
#include <array>
#include <utility>

#include "charts/common/chart_bodies.h"
#include "charts/common/chart_definitions.h"
#include "charts/common/chart_spec.h"
#include "charts/common/descriptions.h"
#include "charts/common/dispatchers.h"
#include "charts/common/lifecycle.h"
#include "charts/common/snapshot.h"
#include "charts/common/symbol_converters.h"
#include "charts/sensor/tower_points.h"

namespace chart {
namespace {

// Turns a port's host element type into its C++ element and picks the matching getter and setter
// while compiling. Only the types that element_of lists (double, uint8, uint32, int32 and boolean)
// work here; a port of another type, such as SS_SINGLE, does not compile until element_of gains
// it.
template <DTypeId Type, int Width>
constexpr PortCode port_code() {
  using T = typename element_of<Type>::type;
  return {get_value<T, Width, 1>, set_value<T, Width, 1>};
}
// Ports is a template argument, so each entry's type and width are constants that can choose a
// converter in their turn. The indices expand in ascending order, so entry i serves port i: a list
// of three ports yields the entries for ports 0, 1 and 2.
template <const auto& Ports, size_t... I>
constexpr std::array<PortCode, sizeof...(I)> port_codes(std::index_sequence<I...>) {
  return {port_code<Ports[I].type, Ports[I].width>()...};
}
// The converters of every port of the list, in its order.
template <const auto& Ports>
constexpr auto kPortCode = port_codes<Ports>(std::make_index_sequence<std::size(Ports)>{});

}  // namespace

// The initialiser may name kChart5 itself because chart_spec.h has already declared it; that
// extern declaration also gives the const object external linkage. constinit has the compiler
// build the whole entry, so no other static initialiser can see it half filled.
constinit const ChartSpec kChart5{
    .def = &c5::kDefinition,
    .machine = &kBrimlowMachine,
    .body = c5_Brimlow_body,
    .input_code = kPortCode<c5::kInputs>,
    .output_code = kPortCode<c5::kOutputs>,
    .resolved_functions = &kC5ResolvedFunctions,
    .dispatcher = c5_Brimlow_method_dispatcher,
    .set_work_widths = set_work_widths_of<kChart5>,
    .start = start_of<kChart5>,
    .sim_state_info = sim_state_info_of<c5::kDefinition>,
};

constinit const ChartSpec kChart6{
    .def = &c6::kDefinition,
    .machine = &kBrimlowMachine,
    .body = c6_Brimlow_body,
    .input_code = kPortCode<c6::kInputs>,
    .output_code = kPortCode<c6::kOutputs>,
    .resolved_functions = &kC6ResolvedFunctions,
    .dispatcher = c6_Brimlow_method_dispatcher,
    .set_work_widths = set_work_widths_of<kChart6>,
    .start = start_of<kChart6>,
    .sim_state_info = sim_state_info_of<c6::kDefinition>,
};

constinit const ChartSpec kChart7{
    .def = &c7::kDefinition,
    .machine = &kBrimlowMachine,
    .body = c7_Brimlow_body,
    .input_code = kPortCode<c7::kInputs>,
    .output_code = kPortCode<c7::kOutputs>,
    .resolved_functions = &kC7ResolvedFunctions,
    .dispatcher = c7_Brimlow_method_dispatcher,
    .set_work_widths = set_work_widths_of<kChart7>,
    .start = start_of<kChart7>,
    .sim_state_info = sim_state_info_of<c7::kDefinition>,
};

// The one entry that sets derived; the other three keep the null default.
constinit const ChartSpec kChart2{
    .def = &c2::kDefinition,
    .machine = &kMarrowfieldMachine,
    .body = c2_Marrowfield_body,
    .input_code = kPortCode<c2::kInputs>,
    .output_code = kPortCode<c2::kOutputs>,
    .resolved_functions = &kC2ResolvedFunctions,
    .dispatcher = c2_Marrowfield_method_dispatcher,
    .set_work_widths = set_work_widths_of<kChart2>,
    .start = start_of<kChart2>,
    .sim_state_info = sim_state_info_of<c2::kDefinition>,
    .derived = &sensor::kTowerPoints,
};

}  // namespace chart

// The machines' global start (debugger registration of both machines, once
// per simulation) and global end, and each machine's cached optimisation
// info.
#include "registry/machines.h"

#include "mex_services.h"
#include "registry/machine_charts.h"
#include "sf_runtime.h"

namespace {

// Starts at 1, drops to 0 at the first machines_initialize and returns to 1 in machines_terminate,
// so further block starts in between do not register the debugger again.
int machines_init_pending = 1;
int machines_active = 0;
// Owned here; null means not loaded.
mxArray* Brimlow_optimization_info = nullptr;
mxArray* Marrowfield_optimization_info = nullptr;

// What the shared helpers below need to serve either machine. The last two members point at the
// globals that the helpers fill in.
struct MachineRow {
  const registry::MachineCharts* machine;  // its name and charts
  int is_library;
  const registry::MachineCharts* main_machine;
  uint32_t* machine_number;
  mxArray** optimization_info;
};

const MachineRow kBrimlowRow{&registry::kBrimlowCharts, 0, &registry::kBrimlowCharts, &Brimlow_machine_number,
                             &Brimlow_optimization_info};
// The library machine: its main machine is Brimlow, whose name goes last in the preload call,
// while Brimlow's own row names itself there.
const MachineRow kMarrowfieldRow{&registry::kMarrowfieldCharts, 1, &registry::kBrimlowCharts,
                                 &Marrowfield_machine_number, &Marrowfield_optimization_info};

void debug_initialize(const MachineRow& m) {
  int chart_count = static_cast<int>(m.machine->charts.size());
  *m.machine_number = sf_debug_initialize_machine(m.machine->name, "sfun", m.is_library, chart_count, 0, 0, 0);
  // Both threshold calls use the number that registration has just stored, so they must follow it.
  sf_debug_set_machine_event_thresholds(*m.machine_number, 0, 0);
  sf_debug_set_machine_data_thresholds(*m.machine_number, 0);
}

// Later calls get the cached array, which the cache still owns; a caller must not destroy it.
mxArray* load_optimization_info(const MachineRow& m) {
  if (*m.optimization_info) return *m.optimization_info;
  mxArray* args[] = {mxCreateString("Private"), mxCreateString("preload_infomatman_for_rtw_optimization_info"),
                     mxCreateString(m.machine->name), mxCreateString(m.main_machine->name)};
  mxArray* info = nullptr;
  int failed = sf_mex_call("sf", 1, &info, 4, args);
  // The arguments go before the result is checked, so they are freed on failure as well.
  for (mxArray* a : args) mxDestroyArray(a);
  // A call can report success and still give no array, so both are tested. The cache is still null
  // at this point.
  if (failed || !info) {
    mxDestroyArray(info);
    sf_error_stop("%s", "Stateflow Internal Error: \nError calling preload_infomatman_for_rtw_optimization_info.\n");
  }
  // MATLAB frees a MEX call's temporary arrays when the call returns; without this the cached
  // pointer would dangle at the next one.
  mexMakeArrayPersistent(info);
  *m.optimization_info = info;
  return info;
}

// Can run repeatedly, from a chart's release and again from machines_terminate: the pointer is
// cleared after the first, and mxDestroyArray does nothing with null.
void unload_optimization_info(const MachineRow& m) {
  mxDestroyArray(*m.optimization_info);
  *m.optimization_info = nullptr;
}

}  // namespace

uint32_t Brimlow_machine_number = 0;
uint32_t Marrowfield_machine_number = 0;

void machines_initialize(SimStruct* S) {
  bool generating_code = sf_is_generating_code(S);
  if (machines_init_pending == 0) return;
  machines_init_pending = 0;
  machines_active = 1;
  // Code generation skips only the debugger registration; the flags above have changed by then, so
  // machines_initialized gives 1 either way.
  if (!generating_code) {
    Brimlow_debug_initialize();
    Marrowfield_debug_initialize();
  }
}

// Runs at every block terminate. The cached optimisation info goes first,
// whether or not the block's start made a chart instance whose terminate
// would release it, so the next simulation asks for it again.
void machines_terminate() {
  Brimlow_unload_optimization_info();
  Marrowfield_unload_optimization_info();
  // With several blocks, the first terminate ends the debugger and the later ones stop here.
  if (machines_active == 0) return;
  machines_active = 0;
  machines_init_pending = 1;
  sf_debug_terminate();
}

int machines_initialized() { return machines_init_pending == 0 ? 1 : 0; }

void Brimlow_debug_initialize() { debug_initialize(kBrimlowRow); }
void Marrowfield_debug_initialize() { debug_initialize(kMarrowfieldRow); }

mxArray* Brimlow_load_optimization_info() { return load_optimization_info(kBrimlowRow); }
mxArray* Marrowfield_load_optimization_info() { return load_optimization_info(kMarrowfieldRow); }
void Brimlow_unload_optimization_info() { unload_optimization_info(kBrimlowRow); }
void Marrowfield_unload_optimization_info() { unload_optimization_info(kMarrowfieldRow); }

namespace chart {
// Charts get the address of the machine number, not its value, because the number is 0 until
// registration stores it.
const MachineServices kBrimlowMachine{&Brimlow_machine_number, Brimlow_load_optimization_info,
                                      Brimlow_unload_optimization_info};
const MachineServices kMarrowfieldMachine{&Marrowfield_machine_number, Marrowfield_load_optimization_info,
                                          Marrowfield_unload_optimization_info};
}  // namespace chart

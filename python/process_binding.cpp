/*
 * Lets Python ask about the state of the process; the live values are read under the host lock so
 * that no other call changes them meanwhile.
 */
#include "python/process_binding.h"

#include "python/host_lock.h"
#include "python/loaded_module.h"
#include "sim/interrupt_scope.h"
#include "sim/live_values.h"

namespace brimlow_python {

void bind_process(pybind11::module_& m) {
  m.def("_live_values", [] {
    HostLock lock;
    return sim::live_array_values();
  });
  m.def("_module_path", [] { return loaded_module().path(); });
  m.def("_interrupts_installed", &sim::interrupt_scope_active);
}

}  // namespace brimlow_python

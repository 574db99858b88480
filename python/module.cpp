// The extension brimlow._brimlow: sim's blocks, models, commands, charts and
// decoders for the pure-Python package beside it, each area bound by its
// own file.
#include <pybind11/pybind11.h>

#include "python/block_binding.h"
#include "python/capture_binding.h"
#include "python/catalog_binding.h"
#include "python/errors.h"
#include "python/model_binding.h"
#include "python/process_binding.h"
#include "python/sensor_binding.h"

PYBIND11_MODULE(_brimlow, m) {
  using namespace brimlow_python;
  m.doc() = "The compiled charts, their engine and their decoders (the pure-Python package brimlow is the API)";
  register_errors();
  bind_block(m);
  bind_models(m);
  bind_capture(m);
  bind_catalog(m);
  bind_sensor(m);
  bind_process(m);
}
